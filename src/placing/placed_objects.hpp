// The objects that the looks of interiors added: asked for through the creation tasks, kept in
// one list (in order of creation) while a chosen look still adds them, deleted when none does;
// and the placing tick, which makes sure that every one stands in a room of its interior, since
// the game does not draw an object whose position lies in no room. Such an object is moved to
// the first of 27 places within 10 cm that lies in a room, or reported.
//
// The list is matched against a look's changes by the position each object was first asked for,
// which a search never changes: an object that a search moved still belongs to its change, and
// the game's result of an object asked for again at the change's position finds its record.
//
// The list and the placing state are globals behind their own mutexes (the placing state's is
// taken first); the list's is held for the whole of a call, native calls included.
// Threads: the script thread only (natives).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "lib/clock.hpp"
#include "lib/result.hpp"
#include "lib/vector3.hpp"
#include "natives/entity_handle.hpp"
#include "property_rows/property.hpp"
#include "props/piece_change.hpp"

namespace marrowick {

enum class PlacingStage : uint8_t {
    Settled = 0,    // in a room
    NoRoom = 1,     // seen in no room, checks counted
    Searching = 2,  // a candidate spot is being tried
    GivenUp = 3,    // no candidate lies in a room: left where it is wanted
};

struct PlacedObject {
    std::optional<EntityHandle> entity;  // none until the game made it, and once it is gone
    PropertyKey key = 0;
    Instant asked_at;  // when it was last asked for
    PlacingStage state = PlacingStage::Settled;
    uint8_t no_room_checks = 0;
    Vector3 candidate;  // the last spot a search tried
    uint64_t step = 0;  // the search step of that spot
    uint64_t model = 0;
    Vector3 asked_position;  // where it was first asked for: the change's position
    Vector3 wanted;          // where it is to stand: the change's position or the spot found
    float heading = 0;       // degrees
    uint32_t tint = 0;       // 0: none
    uint32_t attempts = 0;   // how often it was asked for, 1 to 3
};

// Brings the place's objects in line with the look's `Add` changes: an object no change adds is
// deleted ("{} taken away"; one still on its way is deleted by the placing tick when it arrives
// and no record waits for it), a change without an object asks for one ("{} asked for"),
// an object that never came or vanished is asked for again after 15 s, three times at most ("{}
// asked for again"). The lines in order, or the first failure of a native ("no image" while the
// furniture table's game image is not known). A failed delete leaves every record not yet taken
// away in the list; a creation that does not start is tried again at the next call.
Result<std::vector<std::string>> sync_preset_objects(PropertyKey key,
                                                     std::span<const PieceChange> changes);

// One tick: the finished creations of the waiting objects are taken and put where they are
// wanted, and those of objects no look wants any more are deleted ("placing: {} came after its
// look no longer added it: deleted"); every 0.3 s the objects' rooms are checked and the search
// moves on. A failing native pauses the checks for 30 s with one log line.
void placing_tick();

// The model and entity of every object of the place that stands settled in a room.
struct SettledObject {
    uint64_t model = 0;
    EntityHandle entity;
    bool operator==(const SettledObject&) const = default;
};
std::vector<SettledObject> find_settled_objects(PropertyKey key);

// A copy of the list, in order.
std::vector<PlacedObject> copy_placed_objects();

}  // namespace marrowick
