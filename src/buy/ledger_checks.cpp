#include "buy/ledger_checks.hpp"

#include <limits>
#include <string>

#include "buy/purchase_ledger.hpp"
#include "inventory/balance.hpp"
#include "inventory/characters.hpp"
#include "language/translations.hpp"
#include "lib/activity_board.hpp"
#include "lib/folders.hpp"
#include "lib/log.hpp"
#include "owned/owned_file.hpp"
#include "owned/owned_keys.hpp"

namespace marrowick {

Result<BuyerFunds> read_buyer_funds() {
    auto payer = get_player_inventory();
    if (!payer) return fail(payer.error());
    if (!payer->recognised) return fail("unknown payer");
    auto balance = read_balance(payer->inventory);
    if (!balance) return fail(balance.error());
    const int64_t checking = checking_total(*balance);
    if (checking < 0 || checking > std::numeric_limits<uint32_t>::max()) {
        return fail("invalid checking balance");
    }
    auto credit = read_home_credit();
    if (!credit) return fail(credit.error());
    return BuyerFunds{payer->inventory, static_cast<uint32_t>(checking), *credit};
}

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

void close_entries_of_owned_homes() {
    auto open = read_purchase_ledger();
    if (!open || open->empty()) return;
    auto path = make_save_path(kOwnedFileName);
    if (!path) return;
    auto text = read_owned_text(*path);
    if (!text || !*text) return;
    auto owned = parse_owned(**text);
    if (!owned) return;
    for (const auto& [key, entry] : *open) {
        if (entry.money_taken != MoneyState::MoneyTaken || entry.item != 0) continue;
        if (std::find(owned->begin(), owned->end(), key) == owned->end()) continue;
        auto receipt = find_owned_receipt(**text, key);
        if (!receipt || receipt->price != entry.price) continue;
        auto update = open_ledger_for_update(key);
        if (!update) return;
        const LedgerSubject subject{current_save_set(), key, 0, entry.price, entry.payer};
        if (append_ledger_event(update->file, subject, PurchaseEvent::Added)) {
            logf(
                "buy: {:08x} was written as owned before its purchase was recorded as complete: "
                "it is recorded now",
                key);
        }
    }
}

}  // namespace marrowick
