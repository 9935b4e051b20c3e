// The fixtures' prompts through the real library, in the shipped world: the owner of 14
// Larkspur Rise walks up to its shower and the game's prompt "Take a shower" appears at it; he
// walks off and it is taken down; he comes back, presses it, and the shower starts. The fridge
// beside it offers no prompt while its drinks are not served.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "game/world/home_fixtures.hpp"
#include "game/world/shipped_homes.hpp"
#include "game/world/world.hpp"
#include "support/game_fixture.hpp"
#include "support/library.hpp"

namespace {

using ::testing::IsEmpty;
using testing_support::built_library_path;

constexpr uint64_t kShower = 0x8ab599a425f7f1dc;
constexpr uint64_t kFridge = 0x132342c7eeb5d4e3;

class FixturePromptsThroughTheLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::RiseWithFixtures rise = testing_support::stand_up_rise_with_its_fixtures(
            game, world, MARROWICK_SOURCE_DIR "/data", 0x51a7e);
        home = rise.home;
        fixtures = std::move(rise.fixtures);
        stand_away();
        game.write_natives();
        ASSERT_EQ(library.enter(&game.host.table(), &game.host.callbacks()), 1);
        ASSERT_TRUE(game.wait_for_start_up_end());
    }
    void TearDown() override {
        EXPECT_THAT(world.problems.list(), IsEmpty());
        EXPECT_THAT(game.game->natives.layout_errors(), IsEmpty());
    }
    sim::Entity& fixture(uint64_t model) {
        for (const sim::EntityHandle& handle : fixtures) {
            sim::Entity* entity = world.entities.find(handle);
            if (entity != nullptr && entity->model_hash == model) return *entity;
        }
        throw std::out_of_range("no fixture of that model");
    }
    // Facing the fixture, `out` m in front of it and `along` m beside it, at a standing height.
    void stand_at(uint64_t model, float out, float along, float heading_degrees) {
        const sim::Entity& entity = fixture(model);
        const float s = std::sin(entity.heading);
        const float c = std::cos(entity.heading);
        const sim::Vector3 at{entity.position.x + along * c + out * s,
                              entity.position.y + along * s - out * c, entity.position.z + 1.0f};
        place_player(at, heading_degrees);
    }
    void stand_away() {
        place_player({home.room_point.x + 4.5f, home.room_point.y + 4.5f, home.room_point.z}, 45);
    }
    void place_player(const sim::Vector3& at, float heading_degrees) {
        sim::Entity& player = world.entities.player();
        player.position = at;
        player.heading = heading_degrees * 3.14159265f / 180.0f;
        world.camera.at = {at.x, at.y, at.z + 0.6f};
        world.camera.heading = heading_degrees;
    }
    // Game frames until the test holds or twenty seconds have passed (the library keeps the
    // real clock).
    bool frames_until(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            game.game->thread.run_frames(1);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    size_t lines_starting(const std::string& start) const {
        size_t count = 0;
        for (const std::string& line : game.host.log_texts())
            count += line.starts_with(start);
        return count;
    }

    testing_support::GameFixture game;
    sim::World world;
    testing_support::LoadedLibrary library{built_library_path()};
    sim::ShippedInterior home{};
    std::vector<sim::EntityHandle> fixtures;
};

TEST_F(FixturePromptsThroughTheLibrary, TheShowersPromptAppearsGoesAsHeLeavesAndAPressStartsIt) {
    stand_at(kShower, 0, -1.4f, -90);
    ASSERT_TRUE(frames_until([&] { return world.prompts.live().size() == 1; }))
        << "no prompt at the shower";
    EXPECT_EQ(lines_starting("fixtures: offered Take a shower at "), 1u);
    const uint32_t first = world.prompts.live()[0].handle;

    stand_away();
    ASSERT_TRUE(frames_until([&] { return world.prompts.live().empty(); }))
        << "the prompt stayed up";
    EXPECT_EQ(world.prompts.removals.back(), first);

    stand_at(kShower, 0, -1.4f, -90);
    ASSERT_TRUE(frames_until([&] { return world.prompts.live().size() == 1; }));
    ASSERT_TRUE(world.prompts.press(world.prompts.live()[0].handle));
    ASSERT_TRUE(frames_until([&] {
        return !world.showers.calls.empty() &&
               std::string(world.showers.calls.front().native) == "start";
    })) << "the press did not start the shower";
    EXPECT_TRUE(world.prompts.live().empty()) << "the pressed prompt was taken down";
    EXPECT_EQ(lines_starting("fixtures: ignored stale press"), 0u);
}

// The fridge's prompt waits for its drinks: standing at the fridge, no prompt is offered.
TEST_F(FixturePromptsThroughTheLibrary, TheFridgeOffersNothingWhileItsDrinksAreNotServed) {
    stand_at(kFridge, 1.38f, 0, 0);
    // The prompt step runs every 0.3 s: two seconds give it several looks.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    frames_until([&] { return std::chrono::steady_clock::now() > until; });
    EXPECT_THAT(world.prompts.made, IsEmpty());
    EXPECT_EQ(lines_starting("fixtures: offered "), 0u);
    // Nor is a prompt tried and failed.
    for (const std::string& line : game.host.log_texts()) {
        EXPECT_FALSE(line.starts_with("fixtures: ") && line.find("fridge") != std::string::npos)
            << line;
    }
}

}  // namespace
