// What keeps the bays of owned places usable: the spot of a space held clear is kept free of the
// vehicles that the game itself puts there (at most 12 a spot in one run of the game), the
// ground under a saved vehicle's spot is checked before a vehicle is asked for there, and a place
// is named in notices and messages.
// Threads: the script thread only (natives), under the parking tick's mutex; `place_label` and
// `write_place_label` any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/clock.hpp"
#include "lib/result.hpp"
#include "lib/vector3.hpp"
#include "parking/parked_file.hpp"
#include "parking/parking_table.hpp"
#include "parking/parking_tick_state.hpp"

namespace marrowick {

inline constexpr uint32_t kMostDeletedFromASpot = 12;

// The place's name in the property table; the key as 8 lower-case hexadecimal digits when no
// property has it.
std::string place_label(uint32_t place);
// The same into the caller's text, whose storage it keeps.
void write_place_label(uint32_t place, std::string& label);

// The spot at which a saved vehicle may be made: the ground below its row, probed from 1.6 m
// above to 3 m below, must lie 0.1 m above to 3 m below the row's height; in a safehouse's
// garage a floor more than 1.3 m above the ground is met 0.8 m above the ground. None when the
// probe meets nothing or an entity, or the ground lies outside that range.
Result<std::optional<Vector3>> find_bay_ground(const ParkedVehicle& row);

// The spot clearing of a space index, made empty when missing.
SpotClearing& get_spot_clearing(ParkingTickState& state, size_t index);

// The vehicles standing in the space's bay that are not protected and not a saved vehicle (one
// of a saved row's model within 3 m of the row in the plane), into `found` (cleared first).
void find_vehicles_to_clear(const ParkingSpace& space, std::span<const NearbyVehicle> nearby,
                            std::span<const ParkedVehicle> rows,
                            std::span<const EntityHandle> protected_vehicles,
                            std::vector<NearbyVehicle>& found);

// The vehicles first seen on the spot more than 4 whole seconds before `now`, in list order,
// into `expired` (cleared first).
void collect_expired_entries(const SpotClearing& clearing, Instant now,
                             std::vector<NearbyVehicle>& expired);

// One look at the spot of a space held clear: the foreign vehicles that stood there 5 s are
// judged, the game's own deleted (and taken out of `nearby`), the protected ones left for the
// run; each finding joins `messages`. The first failing native ends it.
Status clear_parking_spot(const ParkingSpace& space, std::string_view label,
                          std::vector<NearbyVehicle>& nearby, std::span<const ParkedVehicle> rows,
                          std::span<const EntityHandle> protected_vehicles, SpotClearing& clearing,
                          Instant now, std::vector<std::string>& messages);

}  // namespace marrowick
