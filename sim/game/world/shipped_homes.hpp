// The homes and garages of the shipped tables as the game's world has them: each one's entrance
// (data/listings.tsv, data/safehouses.tsv, the pack's homes) and the room points of its
// interiors (data/lots.tsv). `add_shipped_interiors` lays an interior out in the interiors pool
// at each room point, with three built pieces of the shipped furnishings, gives it a zone of
// the world and a room, so that a player who walks in stands in that interior and that room.
// The double keeps its own copy of the tables' numbers; tests/unit/support/game_double_test.cpp
// holds it against the files.
#pragma once

#include <cstdint>
#include <vector>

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

// The built pieces of each shipped interior: models of data/furnishings.tsv at these offsets
// from the room point.
struct ShippedPiece {
    uint64_t model;
    Vector3 offset;
};
const std::vector<ShippedPiece>& shipped_pieces();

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
std::vector<ShippedInterior> add_shipped_interiors(World& world, InteriorPool& pool);

}  // namespace sim
