#include "ledger/ledger_gates.hpp"

#include <string>

#include "language/translations.hpp"
#include "ledger/purchase_ledger.hpp"
#include "lib/activity_board.hpp"

namespace marrowick {

Result<bool> is_purchase_ledger_clear() {
    // The board's answer is the purchase's own here: the settings page saves on the script
    // thread, where the purchase runs and publishes.
    if (is_purchase_under_way()) return false;
    auto open = read_purchase_ledger();
    if (!open) return fail(open.error());
    return open->empty();
}

Status check_sale_allowed(PropertyKey key) {
    auto open = read_purchase_ledger();
    if (!open) return fail(open.error());
    if (open->contains(key))
        return fail(std::string(tr("Review the unfinished payment before selling")));
    return {};
}

}  // namespace marrowick
