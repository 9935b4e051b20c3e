// The player's ped with its model and the active protagonist's inventory.
// Threads: the script thread only (natives).
#pragma once

#include <cstdint>

#include "lib/result.hpp"
#include "natives/entity_handle.hpp"

namespace marrowick {

struct PlayerCharacter {
    EntityHandle ped;
    // The whole result cell of the model native; the hash is its low 32 bits.
    uint64_t model = 0;
    uint64_t inventory = 0;
    bool operator==(const PlayerCharacter&) const = default;
};

// "unknown character" when the ped, its model, the inventory or the protagonist is not known.
Result<PlayerCharacter> find_player_character(EntityHandle ped);

}  // namespace marrowick
