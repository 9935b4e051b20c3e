// A world for the fixtures: a save folder that owns 14 Larkspur Rise, the home in the property
// table with its lot's room point, the shipped homes' interiors in the double's pool with the
// home's fixtures (a fridge, a safe, a shower, a bed and a television) as an entity set that is
// on, the floor 1 m below the room point, the player a protagonist whose interior follows the
// interiors' zones, and the camera at the player's eyes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/fixture_probe.hpp"
#include "game/world/home_fixtures.hpp"
#include "support/temp_dir.hpp"
#include "support/unit/making_world.hpp"

namespace testing_support {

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
    marrowick::Result<std::optional<marrowick::FixtureProbe>> probe(bool action_under_way = false);
    // The log's lines that begin with the prefix.
    std::vector<std::string> lines_of(const std::string& prefix) const;

    TempDir save;
    sim::ShippedInterior home{};
    std::vector<sim::EntityHandle> fixtures;
    marrowick::FixturesContext context;
    float floor = 0;
};

}  // namespace testing_support
