// The small lookups of the parking tick over spaces, saved vehicles and vehicles in the world.
// Every index refers to the copy of the spaces list that the caller passes in.
// Threads: any thread (plain functions over the caller's copies).
#pragma once

#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "lib/vector3.hpp"
#include "parking/parked_file.hpp"
#include "parking/parking_table.hpp"
#include "parking/parking_tick_state.hpp"

namespace marrowick {

inline constexpr float kSpaceOfInterestReach = 60.0f;

using SpacePair = std::pair<size_t, ParkingSpace>;

// The first saved vehicle of the space's place whose best space is this one; the index must be
// valid.
const ParkedVehicle* find_parked_in_space(std::span<const ParkedVehicle> saved,
                                          const std::vector<ParkingSpace>& spaces, size_t index);

// Whether the space holding a saved vehicle carries a personal GUID.
bool is_personal_in_space(std::span<const ParkedVehicle> saved,
                          const std::vector<ParkingSpace>& spaces, size_t index);

// A space of an owned place within 60 m of the player in the plane, or holding a personal
// vehicle's reservation wherever it is.
bool is_space_of_interest(const std::vector<ParkingSpace>& spaces, size_t index,
                          std::span<const uint32_t> owned_keys, const Vector3& player,
                          std::span<const ParkedVehicle> saved);
std::vector<SpacePair> collect_spaces_of_interest(const std::vector<ParkingSpace>& spaces,
                                                  std::span<const uint32_t> owned_keys,
                                                  const Vector3& player,
                                                  std::span<const ParkedVehicle> saved);

// The first vehicle with exactly that handle standing in the bay; nothing without a handle.
const NearbyVehicle* find_vehicle_in_bay(std::span<const NearbyVehicle> vehicles,
                                         const std::optional<EntityHandle>& handle,
                                         const ParkingSpace& space);
// The first vehicle standing in the bay.
const NearbyVehicle* first_vehicle_in_bay(std::span<const NearbyVehicle> vehicles,
                                          const ParkingSpace& space);
// The first vehicle with exactly that handle 3 m or more from the point in the plane.
const NearbyVehicle* find_vehicle_moved_away(std::span<const NearbyVehicle> vehicles,
                                             const std::optional<EntityHandle>& handle, float x,
                                             float y);

// The first pair near the player whose space is the one the vehicle stands in.
std::optional<size_t> find_space_holding_vehicle(std::span<const SpacePair> pairs,
                                                 const std::vector<ParkingSpace>& spaces,
                                                 const Vector3& player,
                                                 const NearbyVehicle& vehicle);

// A watched space (watching this vehicle when `watching` is set, watching none when it is
// clear) whose first saved vehicle has the vehicle's model.
std::optional<size_t> find_space_for_model(const std::map<size_t, SpaceWatch>& watches,
                                           bool watching, const std::vector<ParkingSpace>& spaces,
                                           std::span<const ParkedVehicle> saved,
                                           const NearbyVehicle& vehicle);

}  // namespace marrowick
