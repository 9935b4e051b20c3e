// The parking tick: once a second it looks at the parking spaces of the places that the player
// owns near him. It saves the vehicle that the player leaves in a bay into marrowick-parked.tsv,
// watches that a saved vehicle still stands in its bay, asks for a saved vehicle to be made again
// when its bay stands empty, hands a space reserved for the personal vehicle to its return, and
// keeps the spot of a space held clear free of the game's vehicles. The tick works from the
// parked rows kept in memory; each change of them is kept at once and written by the writer
// thread.
// Threads: the script thread only (the tick's dispatcher); its state any thread under the parking
// tick's mutex (the cars tick may take it while it holds its own, never the reverse).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "lib/result.hpp"
#include "natives/entity_handle.hpp"
#include "parking/inventory_link.hpp"
#include "parking/parked_file.hpp"
#include "parking/parking_table.hpp"
#include "parking/tick/vehicle_return.hpp"

namespace marrowick {

// At most this many creation requests for one bay in one run of the game.
inline constexpr uint32_t kMostCreationTries = 3;
// A nearby list this long may have left vehicles out: bays beyond its reach are not judged.
inline constexpr size_t kFullNearbyList = 24;

// Once a second, from the dispatcher; failures are logged once per text.
void parking_tick();

// Back to the state before the first run (tests).
void reset_parking_tick();

// The reach of the nearby list around the point: infinite for a list of fewer than 24 vehicles,
// else the planar distance to its farthest vehicle.
float vehicle_list_reach(std::span<const NearbyVehicle> vehicles, float x, float y);

// What one space's bay shows: the player's vehicle left in it (when the space is the one chosen
// for it), a personal reservation, the watched vehicle in or away from it, or an empty bay.
BayOutcome test_vehicle_in_bay(const ParkingSpace& space, const ParkedVehicle* row,
                               std::span<const NearbyVehicle> nearby,
                               const std::optional<EntityHandle>& watched, bool players_space,
                               float player_x, float player_y,
                               const std::optional<EntityHandle>& players_vehicle);

// Saves one vehicle into the space `index` of the rows: the rows saved in the space make way
// (for a personal vehicle also the rows of its GUID), the new row is kept at once and handed to
// the writer. The message to log; none when nothing was saved (a vehicle without a link of the
// model of a reservation: `notes` says so); a failure for a link that may not be saved there.
Result<std::optional<std::string>> save_vehicle_in_space(std::vector<ParkedVehicle>& rows,
                                                         const std::vector<ParkingSpace>& spaces,
                                                         size_t index, const NearbyVehicle& vehicle,
                                                         const InventoryLink& link,
                                                         std::vector<std::string>& notes);

// Drops every row of the space's place that `find_space_at` puts in the space.
void drop_rows_in_space(std::vector<ParkedVehicle>& rows, const std::vector<ParkingSpace>& spaces,
                        size_t index);
// Drops every row that holds the GUID.
void drop_rows_with_guid(std::vector<ParkedVehicle>& rows, const Uint128& guid);

}  // namespace marrowick
