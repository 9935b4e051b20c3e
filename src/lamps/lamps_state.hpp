// The lamps of the owned place the player is in: the lamps whose lights the program controls
// and the light switches that work them, found by the survey, with the light state that each
// lamp had before the program changed it; one global record behind one mutex (the lamps state
// lock, always taken before the modes lock of the lamps file). The survey rebuilds the lists;
// the fixture probe reads them; `lamps_tick` (lamps/lamps_tick.hpp) keeps both current.
//
// Sections:
//   1. The records
//   2. The state
//   3. The survey and what it answers
//
// Threads: the script thread only (natives, inside the tick); `lamps_state` any thread, under
// its mutex.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "lamps/lamp_rows.hpp"
#include "lib/clock.hpp"
#include "lib/result.hpp"
#include "lib/vector3.hpp"
#include "listings/listing_checks.hpp"
#include "natives/entity_handle.hpp"

namespace marrowick {

// ---- 1. The records ------------------------------------------------------------------------

// One lamp: from an entity set, an object of the presets, a saved piece or (with its found-by
// text and room key) a built piece of the interior.
struct LampRecord {
    EntityHandle entity;
    uint64_t model = 0;
    std::optional<std::string> found_by;  // built lamps only
    uint32_t room = 0;                    // built lamps only
    Vector3 position;                     // read from the entity when it was added
    bool is_built() const { return found_by.has_value(); }
    bool operator==(const LampRecord&) const = default;
};

// One light switch among the built pieces.
struct SwitchRecord {
    std::optional<Vector3> box_middle;  // none when the game gives no box
    uint64_t piece = 0;                 // its index among the interior's built pieces
    uint64_t model = 0;
    uint32_t name = 0;
    Vector3 position;
    bool operator==(const SwitchRecord&) const = default;
};

// What the survey made of one built piece, kept by its index until the place changes.
struct PieceVerdict {
    enum class Kind : uint8_t {
        Lamp,          // found and judged a lamp
        LeftOut,       // found and judged no lamp (a switch always: "a light switch")
        NotLookedFor,  // left out before any lookup
        NotFound,      // its entity lookup failed
    };
    Kind kind = Kind::NotLookedFor;
    std::string reason;
    std::string found_by;     // Lamp, LeftOut
    EntityHandle entity;      // Lamp, LeftOut
    uint32_t lights = 0;      // Lamp, LeftOut: the lights read, 0 when the reading failed
    uint32_t room = 0;        // Lamp, LeftOut
    uint32_t generation = 0;  // NotFound: the survey generation of its last lookup
    uint8_t lookups = 0;      // NotFound
    uint64_t model = 0;
    Vector3 position;
    bool is_switch = false;
};

// Which built lamps a switch works: those of a room, or those near a point (within 4 m across
// and from 1.4 m below to 2.8 m above it).
struct LampSelector {
    enum class Kind : uint8_t { ByRoom, Near };
    Kind kind = Kind::ByRoom;
    uint32_t room = 0;
    Vector3 point;
    bool operator==(const LampSelector&) const = default;
};
// "of room key {:08x}" or "within 4 m of it, its room holding none".
std::string format_selector(const LampSelector& selector);
bool is_selected(const LampSelector& selector, const LampRecord& lamp);

// A lamp piece of the home's saved layout, as the live piece shows it.
struct LampEntry {
    uint64_t model = 0;
    int32_t tag = 0;
    EntityHandle entity;
    bool operator==(const LampEntry&) const = default;
};

// The light state of a lamp that the mode pass has seen, as the game had it before the program
// changed it.
struct TouchedLamp {
    EntityHandle entity;
    uint64_t model = 0;
    Vector3 position;  // when first seen
    std::optional<std::vector<float>> saved_intensities;
    bool saved_full = false;
    bool lights_set = false;  // the program switched its lights
    // The last intensity the program gave it was 0; only a lamp whose lights were all alike.
    bool intensity_zeroed = false;
    enum class Lit : uint8_t { Unset, Dark, Lit };
    Lit lit = Lit::Unset;
};

// ---- 2. The state --------------------------------------------------------------------------

struct LampsState {
    std::vector<LampRecord> lamps;
    // The list before the last survey, whose storage the next survey makes its list in.
    std::vector<LampRecord> spare_lamps;
    std::vector<SwitchRecord> switches;
    std::string last_error;
    std::optional<Instant> next_due;
    // When the tick next has work without a kick: the due time, or at once while a survey is
    // pending. Written under the lock at the end of every tick from the two, which only the tick
    // changes, and read by the tick before it takes the lock; none until the first tick.
    DueTime wake;
    std::optional<Instant> last_survey;
    // The place last surveyed, with its identity text for the lamps file.
    std::optional<LampPlace> place;
    std::string identity_text;
    // The lamps file's path and the save folder it was made in, kept between mode passes.
    std::optional<std::string> lamps_file_folder;
    std::string lamps_file;
    std::map<std::pair<uint64_t, uint64_t>, TouchedLamp> touched;
    uint32_t first_seen = 0;  // lamps logged when first seen in this place, at most 24
    std::set<std::pair<uint64_t, std::string>> warned;  // for the whole run
    std::map<uint64_t, PieceVerdict> verdicts;
    std::set<uint64_t> not_shown;
    std::set<uint64_t> near_switches;
    uint32_t generation = 0;
    bool pending = false;
    bool reported = false;
};

struct LampsStateRecord {
    std::mutex mutex;
    LampsState state;
};

LampsStateRecord& lamps_state();

// ---- 3. The survey and what it answers -----------------------------------------------------

// What the survey asks of the owned place: the lamp pieces of the home's saved layout, while the
// home state holds that place's visit and its layout is saved.
using LampPiecesOfHome = std::vector<LampEntry> (*)(uint32_t key, uint32_t interior,
                                                    const ListingOwnership& identity);

// One pass: the lamps of the interior's sets that are on, of the presets' objects, of the
// saved pieces, and the built pieces that the survey judges lamps, with the switches; at most
// 32 entity lookups a pass (the rest wait: the pass is pending). `timed`: the pass is due by
// time or by a change of place, not only the continuation of a pending one.
Status survey_lamps(LampsState& state, uint64_t image_base, EntityHandle player,
                    const LampPlace& place, bool timed, LampPiecesOfHome saved_pieces);

// Adds the lamp when its entity is not zero, it is a lamp, it is not listed yet and the game
// shows it; answers whether it was added.
Result<bool> add_lamp(std::vector<LampRecord>& lamps, EntityHandle entity, uint64_t model,
                      bool is_lamp, std::optional<std::pair<std::string, uint32_t>> built);

// The room key and found-by text of a switch by its piece's verdict, or why it is not known.
Result<std::pair<uint32_t, std::string>> switch_room_key(const LampsState& state,
                                                         const SwitchRecord& light_switch);
// The built lamps of the switch's room (its own room key, else the fallback), or else those
// near its box's middle; none when it works no built lamp.
std::optional<LampSelector> select_switch_lamps(const LampsState& state,
                                                const SwitchRecord& light_switch,
                                                uint32_t fallback_room);

enum class SwitchLight : uint8_t { Lit, Dark, Stale };
// Stale when the state's place is not this one or no built lamp matches; lit when one matching
// built lamp was last lit by the program.
SwitchLight is_switch_lamp_lit(const LampsState& state, uint32_t key,
                               const ListingOwnership& identity, const LampSelector& selector);

// Logs each switch within 2 m of the player the first time in a place, with what it works.
Status report_near_switches(LampsState& state, EntityHandle player);

// The line of a verdict in the place's summary; none for the verdicts that give none.
Result<std::optional<std::string>> format_piece_report(const PieceVerdict& verdict);

// The (entity, model) of every built lamp when the surveyed place has that interior, under the
// lamps state lock, into a list that the caller keeps (emptied first), so that a caller that asks
// again and again allocates only while the list grows.
void list_built_lamps(uint32_t interior, std::vector<std::pair<EntityHandle, uint64_t>>& built);

// "[12.30, -4.05, 31.00]".
std::string format_position(const Vector3& at);

}  // namespace marrowick
