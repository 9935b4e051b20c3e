// Whether the protagonists hold a game item, and the receipt of an owned garage.
// Threads: the script thread only (natives).
#pragma once

#include <cstdint>

#include "inventory/inventory_row.hpp"
#include "lib/result.hpp"

namespace marrowick {

// Whether the one inventory holds the item.
Result<bool> is_item_in_inventory(uint64_t inventory, uint32_t item);

// Whether either protagonist's inventory holds the item (the first protagonist's is asked
// first).
Result<bool> is_item_held(uint32_t item);

// The GUID of the garage's receipt item, "Garage is not owned" or "Cannot verify the garage
// receipt".
Result<ItemGuid> is_garage_owned(uint32_t item);

}  // namespace marrowick
