// A profile that owns a home, and the game double's world around it, for the tests of quick
// warp, the landing and the return home: the home "Rise" with its entrance, its lot and its
// floor (a patch of ground 10 m up), a garage, the player standing on the flat ground far from
// both, a known character, quick warp on in the settings, and the game in play. Every step runs
// inside a real tick, on a fake clock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/world/world.hpp"
#include "support/fake_clock.hpp"
#include "support/temp_dir.hpp"
#include "support/unit/world_test.hpp"

namespace testing_support {

class OwnedHomeWorld : public WorldTest {
protected:
    static constexpr uint32_t kHome = 0x1a2b0001;  // Rise, owned
    static constexpr uint32_t kGarage = 0x1a2b0003;
    static constexpr uint32_t kGarageItem = 0x242f09fb;
    static constexpr uint64_t kCharacter = 0xc0ffee01;  // the played character's inventory
    static constexpr uint32_t kInterior = 0x0004d200;   // the home's interior
    static constexpr uint64_t kModel = 0x5eed0000705e61f2;
    // The home's entrance and its floor: the ground patch over its lot at 10 m.
    static constexpr sim::Vector3 kEntrance{100, 50, 11};
    static constexpr float kFloor = 10;
    // Where the player stands at first: on the flat ground at 0.
    static constexpr sim::Vector3 kStart{0, 0, 1};

    OwnedHomeWorld();
    ~OwnedHomeWorld() override;
    void SetUp() override;

    // Runs the step inside the next tick.
    void tick(void (*step)());
    // Moves the clock on, then runs the step inside the next tick.
    void tick_after(double seconds, void (*step)());
    // The log's lines that begin with the prefix.
    std::vector<std::string> lines(std::string_view prefix) const;
    // The address of the game's mission-active flag byte.
    uint64_t mission_flag() const;
    sim::Entity& player() { return world.entities.player(); }
    // The settings go back to their defaults, in which quick warp is off (the profile's file
    // switches it on).
    void switch_quick_warp_off();
    // Takes the floor's patch away, as a game that has not loaded it yet.
    void unload_floor();

    FakeClock clock;
    TempDir tables;
};

}  // namespace testing_support
