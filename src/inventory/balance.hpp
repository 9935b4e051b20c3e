// The checking balance: the money rows that hang below a checking holder.
// Threads: the script thread only (natives).
#pragma once

#include <cstdint>
#include <vector>

#include "inventory/inventory_row.hpp"
#include "lib/result.hpp"

namespace marrowick {

struct BalanceRows {
    // The checking money rows, largest quantity first (query order among equals).
    std::vector<InventoryRow> rows;
    // The money rows linked to a holder that were not listed.
    int64_t other_money = 0;
};

// The inner holder kinds whose money counts as checking.
bool is_checking_holder_kind(uint32_t kind);

// Reads the outer holders, the inner holders and the money rows of the inventory and sorts the
// money into checking rows and other money.
Result<BalanceRows> read_balance(uint64_t inventory);

// The checking balance: the sum of the listed rows' quantities.
int64_t checking_total(const BalanceRows& balance);

}  // namespace marrowick
