// A payment: the game is asked to take an amount from the given money rows.
// Threads: the script thread only (natives).
#pragma once

#include <cstdint>
#include <span>

#include "inventory/inventory_row.hpp"
#include "lib/result.hpp"

namespace marrowick {

// The game's non-zero answer (its transaction) or "the game refused the spend request". The
// rows are the checking rows that read_balance listed.
Result<uint32_t> spend_money(uint64_t inventory, uint32_t amount,
                             std::span<const InventoryRow> rows);

}  // namespace marrowick
