/*
 * Adds up money rows and supplies the clamped 64-bit arithmetic used on quantities.
 */
#include "inventory/money.hpp"

#include <limits>

#include "inventory/inventory_row.hpp"
#include "inventory/query_inventory.hpp"

namespace marrowick {

int64_t add_quantity(int64_t a, int64_t b) {
    int64_t sum;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    // A sum overflows only when both signs agree, so the sign of b tells which limit was passed.
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

int64_t money_fall(int64_t before, int64_t after) {
    int64_t fall;
    if (!__builtin_sub_overflow(before, after, &fall)) return fall;
    // A difference overflows only when the signs differ: 0 minus the lowest value passes the upper
    // limit, hence the maximum for a negative `after`.
    return after < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

Result<int64_t> sum_money(uint64_t inventory) {
    auto rows = query_inventory(inventory, kMoneyKind, kAnyKey);
    if (!rows) return fail(rows.error());
    int64_t sum = 0;
    for (const InventoryRow& row : *rows)
        sum = add_quantity(sum, row.quantity);
    return sum;
}

}  // namespace marrowick
