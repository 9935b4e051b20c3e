// The vehicles that the game lists near a ped, each with its model, position and heading.
// Threads: the script thread only (natives).
#pragma once

#include <span>
#include <vector>

#include "lib/result.hpp"
#include "natives/entity_handle.hpp"
#include "parking/parking_table.hpp"

namespace marrowick {

// The model, position and heading of one vehicle.
Result<NearbyVehicle> read_vehicle_pose(EntityHandle vehicle);

// Each handle's pose, in order; the first failure ends it.
Result<std::vector<NearbyVehicle>> read_vehicle_poses(std::span<const EntityHandle> handles);

// The game's list of the vehicles near the ped, at most 256.
Result<std::vector<NearbyVehicle>> find_nearby_vehicles(EntityHandle ped);

}  // namespace marrowick
