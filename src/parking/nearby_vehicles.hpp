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
// The same into the caller's list (cleared first), which keeps its storage from one run to the
// next; emptied on a failure. The script thread's own scratch holds the game's entries.
Status find_nearby_vehicles_into(EntityHandle ped, std::vector<NearbyVehicle>& vehicles);

}  // namespace marrowick
