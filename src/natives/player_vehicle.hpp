// The vehicle that the player drives, as the lot marking, the parking and the garage doors ask
// for it.
// Threads: the script thread only (natives).
#pragma once

#include <optional>

#include "lib/result.hpp"
#include "lib/vector3.hpp"
#include "natives/entity_handle.hpp"

namespace marrowick {

struct PlayerVehicle {
    EntityHandle entity;
    Vector3 position;
};

// The player's vehicle and its position; none when the game names no vehicle, the vehicle is
// gone or the player's ped is not the one the game names for it.
Result<std::optional<PlayerVehicle>> find_player_entity_position();

// The vehicle that the game names as the player's last one, as it gives it (none: both cells 0).
Result<EntityHandle> read_player_last_vehicle();

}  // namespace marrowick
