// The checks that the parking tick asks before it saves, moves or removes a vehicle, and the two
// returns of its per-space step: a saved vehicle that the game carried far away is put back on
// its spot, and the player's personal vehicle (one tied to a personal-vehicle item of a
// protagonist's inventory) is brought back to the space reserved for it, or a stand-in made for
// the space may stand there while it is away.
// Threads: the script thread only (natives), under the parking tick's mutex.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "lib/clock.hpp"
#include "lib/result.hpp"
#include "lib/uint128.hpp"
#include "lib/vector3.hpp"
#include "natives/entity_handle.hpp"
#include "parking/inventory_link.hpp"
#include "parking/parked_file.hpp"
#include "parking/parking_table.hpp"
#include "parking/parking_tick_state.hpp"

namespace marrowick {

// The refusals: a vehicle that the player may not leave saved or that may not be moved.
inline constexpr std::string_view kAnotherDriver = "another driver";
inline constexpr std::string_view kOccupied = "occupied";
inline constexpr std::string_view kNotDriveable = "not driveable";
inline constexpr std::string_view kWanted = "wanted";
inline constexpr std::string_view kScriptVehicle = "vehicle belongs to a script";

// A move order of a vehicle is given at most this many times until it stands in its bay.
inline constexpr uint32_t kMostMoveOrders = 3;

// What the bay of one space shows, and what the tick does about it.
enum class BayOutcomeKind : uint8_t {
    Nothing = 0,        // nothing to do
    Personal = 1,       // a personal reservation
    WatchedInBay = 2,   // the watched vehicle stands in its bay
    WatchedGone = 3,    // the watched vehicle is away from its bay
    Empty = 4,          // the bay is empty and no vehicle stands for the saved row
    PlayerVehicle = 5,  // the player's vehicle stands in the bay and may be saved
};
struct BayOutcome {
    BayOutcomeKind kind = BayOutcomeKind::Nothing;
    // The vehicle of outcomes 2 and 5.
    std::optional<NearbyVehicle> vehicle;
    // The reserved GUID of outcome 1.
    std::optional<Uint128> guid;
    bool operator==(const BayOutcome&) const = default;
};

// What the tick hands to the returns.
struct ReturnContext {
    std::optional<EntityHandle> last_vehicle;  // the player's last vehicle
    std::span<const NearbyVehicle> nearby;
    uint64_t image_base = 0;
    EntityHandle player_ped;
    Vector3 player;
    float reach = 0;  // the reach of the nearby list
    Instant now{};
};

// None, or the first refusal that holds: "another driver", "occupied", "not driveable",
// "wanted" (of the player).
Result<std::optional<std::string_view>> vehicle_park_reason(EntityHandle vehicle,
                                                            EntityHandle player_ped);
// "vehicle belongs to a script" unless the vehicle is the game's (no script word, or the
// population type 8 whose script is the game's own vehicle script), then `vehicle_park_reason`.
Result<std::optional<std::string_view>> vehicle_script_reason(EntityHandle vehicle,
                                                              EntityHandle player_ped);
// No one sits in it and no script owns it.
Result<bool> is_vehicle_unattended(EntityHandle vehicle);
// False while another activity holds the player (a fixture's, a workout, the furniture editor,
// a trip or a landing), while he cannot act, or while he is blocked.
Result<bool> is_player_free_for_parking(uint64_t image_base);

// Logs "parking: personal {:08x} model {:016x}: {}" when the status differs from the last one
// logged for the space, and keeps it.
void log_personal_status(SpaceWatch& watch, const ParkedVehicle& row, std::string_view status);

// Puts the saved vehicle that the game carried 400 m or more away back on its spot once it
// stood still 8 s, within the bay's tries.
Status return_saved_vehicle(SpaceWatch& watch, const ParkingSpace& space, const ParkedVehicle& row,
                            const ReturnContext& context);
// Brings the personal vehicle of the reserved GUID back to its space: at most 3 orders, 15 s
// apart, once the spot was ready 8 s and the vehicle stood still 60 s (8 s when the player
// switched to another personal vehicle).
Status return_personal_vehicle(SpaceWatch& watch, const ParkingSpace& space,
                               const ParkedVehicle& row, const Uint128& guid,
                               const ReturnContext& context);
// The outcome to act on for a personal space after `return_personal_vehicle`: a stand-in may be
// asked for (4), carried (2, 3), or retired once its original is back (0).
Result<BayOutcome> resolve_personal_return(SpaceWatch& watch, const ParkingSpace& space,
                                           size_t mod_item_count, const ReturnContext& context);

}  // namespace marrowick
