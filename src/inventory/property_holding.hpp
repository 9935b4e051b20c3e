// Whether a property is held: a game item in one of the inventories, or a listed home among
// the owned keys.
// Threads: the script thread only (natives).
#pragma once

#include <cstdint>
#include <span>

#include "lib/result.hpp"

namespace marrowick {

// What the check needs of a property-table row.
struct PropertyIdentity {
    // The row's source, not its kind (a garage has kind 4, a place any kind): 0 a listed home,
    // owned through its key; 1 a garage and 2 a place, each held as a game item.
    uint32_t source = 0;
    uint32_t item = 0;  // the game's item id
    uint32_t key = 0;   // the property key
};

// A home is held when its key is among the owned keys (no native is asked); a garage or a
// place when the first inventory that holds its item says so.
Result<bool> is_item_in_inventories(const PropertyIdentity& property,
                                    std::span<const uint64_t> inventories,
                                    std::span<const uint32_t> owned_keys);

}  // namespace marrowick
