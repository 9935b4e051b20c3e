// A world for the fixtures: a save folder that owns 14 Larkspur Rise, the home in the property
// table with its lot's room point, the shipped homes' interiors in the double's pool with the
// home's fixtures (a fridge, a safe, a shower, a bed and a television) as an entity set that is
// on, the floor 1 m below the room point, the player a protagonist whose interior follows the
// interiors' zones, and the camera at the player's eyes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/fixture_probe.hpp"
#include "game/world/home_fixtures.hpp"
#include "support/temp_dir.hpp"
#include "support/unit/making_world.hpp"

namespace testing_support {

// An owned home of the world.
struct FixturesPlace {
    uint32_t key;
    const char* name;
    marrowick::Vector3 entrance;
    marrowick::Vector3 room_point;
    uint64_t bought_at;
    uint32_t price;
};

class FixturesWorld : public MakingTest {
protected:
    static constexpr uint32_t kHome = 0x1a2b0001;
    static constexpr uint64_t kBoughtAt = 1767225600;
    static constexpr uint32_t kPrice = 385000;
    static constexpr uint64_t kInventory = 0x51a7e;

    FixturesWorld();
    ~FixturesWorld() override;

    // The home's fixture of that model: its entity and where it stands.
    sim::Entity& fixture(uint64_t model);
    // The point out of a fixture's front (along D from its position) at the height of a
    // standing player, as the probe's stand spots are measured.
    marrowick::Vector3 in_front_of(uint64_t model, float out, float along = 0);
    // The player stands there facing the heading (degrees; 0 faces +y), the camera at its eyes;
    // the player's interior follows at the next frame.
    void stand_at(const marrowick::Vector3& at, float heading_degrees);
    // The probe, in a tick.
    marrowick::Result<std::optional<marrowick::FixtureSpot>> probe(bool action_under_way = false);
    // The log's lines that begin with the prefix.
    std::vector<std::string> lines_of(const std::string& prefix) const;

    // Another owned home: its row in the owned file and the property table, its lot's room
    // point, and its interior at the room point in the double's pool with the pieces given
    // (relative to it), with a zone and a room (its id the answer's second) 6 m round it.
    std::pair<uint32_t, uint32_t> add_owned_place(const FixturesPlace& place,
                                                  std::vector<sim::PoolEntity> pieces = {});
    // An object of the model at the point, in the interior and room, turned by the heading
    // (degrees).
    sim::Entity& add_object(uint64_t model, const marrowick::Vector3& at, float heading_degrees,
                            uint32_t interior, uint32_t room);

    TempDir save;
    std::vector<FixturesPlace> places;
    sim::ShippedInterior home{};
    std::vector<sim::EntityHandle> fixtures;
    marrowick::FixturesContext context;
    float floor = 0;
};

}  // namespace testing_support
