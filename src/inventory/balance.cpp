/*
 * Splits an inventory's money by following parent GUIDs two levels up, from the money row to an
 * inner holder and from there to an outer holder. read_balance makes the three queries and the
 * links, and checking_total then adds up the rows it listed. A failed query fails the whole read,
 * so a balance is never built from part of the data.
 */
#include "inventory/balance.hpp"

#include <algorithm>

#include "inventory/money.hpp"
#include "inventory/query_inventory.hpp"

namespace marrowick {
namespace {

bool has_outer_holder(const std::vector<InventoryRow>& outer, const ItemGuid& guid) {
    return std::any_of(outer.begin(), outer.end(),
                       [&](const InventoryRow& holder) { return holder.guid == guid; });
}

// The first inner holder that holds the money row and itself hangs below an outer holder.
const InventoryRow* find_holder(const std::vector<InventoryRow>& inner,
                                const std::vector<InventoryRow>& outer, const InventoryRow& money) {
    for (const InventoryRow& holder : inner) {
        // Both links are needed: a holder with the right GUID but no outer holder above it is
        // passed over.
        if (holder.guid == money.parent && has_outer_holder(outer, holder.parent)) return &holder;
    }
    return nullptr;
}

// Largest quantity first; rows of equal quantity keep their query order (at most 64 rows).
void sort_largest_first(std::vector<InventoryRow>& rows) {
    for (size_t i = 1; i < rows.size(); ++i) {
        // Copied out because the shifting below overwrites its place.
        const InventoryRow row = rows[i];
        size_t j = i;
        // The strict comparison stops at equals: 5, 9, 5 becomes 9, 5, 5 with the earlier 5 still
        // ahead.
        for (; j > 0 && rows[j - 1].quantity < row.quantity; --j)
            rows[j] = rows[j - 1];
        rows[j] = row;
    }
}

}  // namespace

bool is_checking_holder_kind(uint32_t kind) {
    return kind == 0xdb44180c || kind == 0x00fc0216 || kind == 0x33894998 || kind == 0x26457c8e;
}

Result<BalanceRows> read_balance(uint64_t inventory) {
    auto outer = query_inventory(inventory, kOuterHolderKind, kAnyKey);
    if (!outer) return fail(outer.error());
    auto inner = query_inventory(inventory, kAnyKey, kInnerHolderKey);
    if (!inner) return fail(inner.error());
    auto money = query_inventory(inventory, kMoneyKind, kAnyKey);
    if (!money) return fail(money.error());

    BalanceRows balance;
    if (money->empty() || inner->empty()) return balance;
    for (const InventoryRow& row : *money) {
        const InventoryRow* holder = find_holder(*inner, *outer, row);
        // Money without a linked holder counts neither as checking nor as other money.
        if (holder == nullptr) continue;
        // One money row at most is listed for each holder, the first in query order and not the
        // largest. Rows of 50 and then 300 below one checking holder give a checking total of 50
        // and other money of 300.
        const bool holder_listed =
            std::any_of(balance.rows.begin(), balance.rows.end(),
                        [&](const InventoryRow& listed) { return listed.parent == row.parent; });
        if (!holder_listed && is_checking_holder_kind(holder->kind)) {
            balance.rows.push_back(row);
        } else {
            balance.other_money = add_quantity(balance.other_money, row.quantity);
        }
    }
    sort_largest_first(balance.rows);
    return balance;
}

int64_t checking_total(const BalanceRows& balance) {
    int64_t total = 0;
    for (const InventoryRow& row : balance.rows)
        total = add_quantity(total, row.quantity);
    return total;
}

}  // namespace marrowick
