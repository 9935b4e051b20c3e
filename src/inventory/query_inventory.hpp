// A query of an inventory's items by kind and second key.
// Threads: the script thread only (natives).
#pragma once

#include <cstdint>
#include <vector>

#include "inventory/inventory_row.hpp"
#include "lib/result.hpp"

namespace marrowick {

inline constexpr size_t kMostQueryRows = 64;

// The rows of the inventory that match, at most 64 (later rows are left out); kAnyKey in either
// filter matches every value. The game's query slot is always freed, also after a failed row,
// and a slot that the game does not free fails the whole query.
Result<std::vector<InventoryRow>> query_inventory(uint64_t inventory, uint32_t kind,
                                                  uint32_t second_key);
// The same into the given rows, cleared first; allocates only to grow them, so that a step that
// asks on every run allocates nothing while the answer stays.
Status query_inventory(uint64_t inventory, uint32_t kind, uint32_t second_key,
                       std::vector<InventoryRow>& rows);

}  // namespace marrowick
