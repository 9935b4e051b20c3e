// The fixtures of the shipped homes as the game's world has them: the models of the fridges,
// safes, showers, beds and televisions with their boxes (each standing on its origin, its back
// at the origin and its front towards -y, as the game's furniture is modelled), and in each
// shipped home's interior a fridge, a safe, a shower, a bed and a television as the objects of
// an entity set of that interior that is on, in its room, at offsets from the room point on the
// floor 1 m below it.
#pragma once

#include <cstdint>
#include <vector>

#include "game/world/shipped_homes.hpp"
#include "game/world/world.hpp"

namespace sim {

struct FixtureModel {
    uint64_t model;
    const char* what;  // "fridge", "safe", "shower", "bed", "television"
    Vector3 minimum;
    Vector3 maximum;
};

// Every fixture model the double knows, the eleven televisions among them.
const std::vector<FixtureModel>& fixture_models();

// One fixture of a shipped home: its model, its offset from the room point (on x and y; it
// stands on the floor) and its heading in degrees.
struct HomeFixture {
    uint32_t home;
    uint64_t model;
    float x;
    float y;
    float heading_degrees;
};
const std::vector<HomeFixture>& home_fixtures();

// How far below a room point its floor lies: the point is where a standing player's position
// is.
inline constexpr float kFloorBelowRoomPoint = 1.0f;

// The entity set that holds a home's fixtures.
inline constexpr uint32_t kFixtureSet = 0xF1C5E701;

// Gives every fixture model its box and puts the fixtures of the interior's home into it as the
// objects of the fixtures' set, which it switches on; their handles in the order of
// `home_fixtures`.
std::vector<EntityHandle> add_home_fixtures(World& world, InteriorPool& pool,
                                            const ShippedInterior& interior);

}  // namespace sim
