// The homes and garages of the shipped tables as the game's world has them: each one's entrance
// (data/listings.tsv, data/safehouses.tsv, the pack's homes) and the room points of its
// interiors (data/lots.tsv), the garages' too. `add_shipped_interiors` lays an interior out in the
// interiors pool at each room point, with three built pieces of the shipped furnishings (and, when
// asked for, two lamps and a light switch standing in the world with their lights), gives it a zone
// of the world and a room, so that a player who walks in stands in that interior and that room. The
// doors of the shipped homes (data/doors.tsv) and the shipped garages' shutters stand in the
// game's door table.
// The double keeps its own copy of the tables' numbers; tests/unit/support/game_double_test.cpp
// holds it against the files.
#pragma once

#include <cstdint>
#include <vector>

#include "game/door_table.hpp"
#include "game/interior_pool.hpp"
#include "game/world/world.hpp"

namespace sim {

struct ShippedPlace {
    uint32_t key;
    const char* name;
    Vector3 entrance;
    std::vector<Vector3> rooms;
    uint32_t item;  // a garage's receipt item, 0 for a home
};

const std::vector<ShippedPlace>& shipped_places();
const ShippedPlace& shipped_place(uint32_t key);

// The entity sets of the shipped interiors (data/presets.tsv and data/set-labels.tsv name them):
// each is defined in the interior of its place's room, and on there when the interior is laid
// out if `on` says so. The interiors are laid out in the order of the places' rooms, so that
// each has the id that the shipped tables name when the pool held none before.
struct ShippedSet {
    uint32_t key;
    uint32_t hash;
    bool on;
};
const std::vector<ShippedSet>& shipped_sets();

// The built pieces of each shipped interior: models of data/furnishings.tsv at these offsets
// from the room point.
struct ShippedPiece {
    uint64_t model;
    Vector3 offset;
    uint32_t name = 0;  // the word of its entity record
};
const std::vector<ShippedPiece>& shipped_pieces();

// The lamps of each shipped interior (a table lamp and a floor lamp of the shipped designs,
// dark at first) and its light switch.
inline constexpr uint32_t kShippedSwitchName = 0x13f93b2b;
const std::vector<ShippedPiece>& shipped_lamp_pieces();

struct ShippedInterior {
    uint32_t key;
    Vector3 room_point;
    uint32_t interior;
    uint32_t room;
};

// Half the sides of an interior's zone around its room point, and how far it reaches below and
// above it.
inline constexpr float kShippedZoneHalfSide = 6.0f;
inline constexpr float kShippedZoneBelow = 3.0f;
inline constexpr float kShippedZoneAbove = 6.0f;

// One interior per room point of the shipped places, in their order; its room's id counts from
// 0x500 up. The player's interior then follows the zones.
std::vector<ShippedInterior> add_shipped_interiors(World& world, InteriorPool& pool,
                                                   bool with_lamps = false);

// A door of data/doors.tsv as the game's door table holds it.
struct ShippedDoor {
    uint32_t key;
    uint64_t id;
    uint8_t kind;
    Vector3 at;
};
const std::vector<ShippedDoor>& shipped_doors();

// The roll-up shutter of a shipped garage, as the game keeps it: locked until a script works it.
struct ShippedShutter {
    uint32_t key;  // the garage's
    uint64_t id;
};
const std::vector<ShippedShutter>& shipped_shutters();

// Puts the shipped doors and the garages' shutters into the game's door table, whose objects
// the world's doors change.
void add_shipped_doors(World& world, DoorTable& table);

}  // namespace sim
