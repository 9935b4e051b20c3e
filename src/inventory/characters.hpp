// The inventories of the story's two protagonists.
// Threads: the script thread only (natives).
#pragma once

#include <array>
#include <cstdint>

#include "lib/result.hpp"

namespace marrowick {

struct PlayerInventory {
    uint64_t inventory = 0;
    // False when neither the played character nor its partner is a protagonist; the first
    // protagonist's inventory is answered then.
    bool recognised = false;
};

// The inventory id of a character id.
Result<uint64_t> get_character_inventory(uint32_t character);

// The active protagonist's inventory.
Result<PlayerInventory> get_player_inventory();

// The first protagonist's inventory, then the second's.
Result<std::array<uint64_t, 2>> get_character_inventories();

}  // namespace marrowick
