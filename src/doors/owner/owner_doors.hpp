// The doors tick: the game's gates, garage doors and hinged doors of the doors table opened for
// their owner when the player comes within their reach and shut again beyond it (the gates
// pass, every 0.5 s, followed by the garage shutters' step), and the doors of an owned place
// locked or their lock bits cleared as the home's door settings say (the owner-doors pass,
// every 2 s). Beside it: a sold home's doors given back to the game, and the gym home's two
// sliding doors, whether both stand open and opening or shutting them.
// Threads: the script thread only (natives, inside the tick); the gates state is one global
// record behind its mutex, taken before the doors table's read lock and after the owner-doors
// state's.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "doors/doors_table.hpp"
#include "doors/game_door_table.hpp"
#include "doors/owner/garage_shutters.hpp"
#include "lib/clock.hpp"
#include "lib/result.hpp"
#include "lib/vector3.hpp"
#include "property_rows/property.hpp"

namespace marrowick {

// The state of the gates pass, made empty on its first use.
struct GatePass {
    std::string last_error;
    // Door id to whether the program holds it open.
    std::unordered_map<uint64_t, bool> held_open;
    // The kind last read of each door the pass works, and the kind with which a door was last
    // reported as not workable.
    std::unordered_map<uint64_t, uint8_t> kinds;
    std::unordered_map<uint64_t, uint8_t> reported;
    // The places whose doors the program took from the game for their owner (opened, shut or
    // their lock bits changed), each once, until it gives them back. Every gates pass gives
    // back those of a place that is no longer the owner's, however its ownership ended.
    std::vector<uint32_t> taken_places;
};

struct GateState {
    std::mutex mutex;
    // When the gates pass is due next; none before its first run.
    DueTime next_due;
    std::optional<GatePass> pass;
    // The garage shutters' step, which runs after each gates pass.
    std::optional<GarageShutterState> shutters;
};

GateState& gate_state();

// One step of the dispatcher: nothing while the doors are not loaded.
void doors_tick();

// A door of the doors table near a point, as the owner-doors pass takes it: its place is the
// first row of the property table with its place key, and it is near when that row's position
// or, failing that, the door's own lies within 80 m of the point.
struct DoorNear {
    uint64_t door_id;
    const Property* place;  // the table's row
};
std::optional<DoorNear> find_door_near(std::span<const Property> table, Vector3 point,
                                       const DoorRecord& record);

// Gives every door of the place back to the game: a door the program holds open is shut, and
// its lock bits go back to the game's own. "no doors" while the doors are not loaded. The sale
// calls it at once; the gates pass does the same for a place whose ownership ended any other
// way (the owned file edited, Key Lento unavailable, another save folder).
Status restore_home_doors(uint32_t key);

// Whether both sliding doors of the gym home stand open (ratio above 0.5), for a player at the
// doors' spot in that home; none elsewhere, in a locked home, or when a door is not the gate
// its records say.
Result<std::optional<bool>> probe_door_state(uint64_t image_base, uint32_t key, Vector3 player);

// Opens (ratio 1) or shuts (0) the gym home's two sliding doors.
Status set_sliding_door_ratio(bool open);

}  // namespace marrowick
