// The gym through the real library, in the shipped world: the owner of 14 Larkspur Rise has an
// exercise bike placed in the home's layout; the game's gym script looks for a bike at its spot
// through the map-pin handlers, which the library detours, gets the placed bike's entity, keeps
// its floor, and works out; the library turns the bike's crank with the rider's feet, and when the
// script's thread ends it puts the pedals back and finds the bike where it was saved.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>

#include "game/world/gym.hpp"
#include "game/world/shipped_homes.hpp"
#include "game/world/world.hpp"
#include "support/game_fixture.hpp"
#include "support/library.hpp"

namespace {

using ::testing::IsEmpty;
using testing_support::built_library_path;

constexpr uint32_t kRise = 0x1a2b0001;
constexpr uint64_t kBike = 0x851692f791f98f22;

// How the game's pins and the native table stand in one run.
struct GymCase {
    const char* name;
    bool pin_natives;  // the pin-by-entity natives are in the native table
    bool refuse_pins;  // the game files no pin of the placed bike
    const char* way;   // how the workout's entity came
};

void PrintTo(const GymCase& value, std::ostream* out) {
    *out << value.name;
}

class GymEndToEnd : public ::testing::TestWithParam<GymCase> {
protected:
    void SetUp() override {
        for (const sim::ShippedInterior& laid :
             testing_support::stand_up_shipped_rise(game, world, MARROWICK_SOURCE_DIR "/data")) {
            if (laid.key == kRise) home = laid;
        }
        world.models.add_furniture();
        world.install_gym(*game.image, game.game->natives);
        world.gym.refuse_pins = GetParam().refuse_pins;
        if (!GetParam().pin_natives) game.game->natives.remove(sim::native::kPinByEntity.hash);
        game.game->creation.set_object_script();
        world.player_interior_by_zones = true;
        bike_at = {home.room_point.x + 1.5f, home.room_point.y + 1.0f, home.room_point.z};
        game.root.write("profile/marrowick-layout.tsv",
                        fmt::format("# marrowick layout 2\nhome\t1a2b0001\t1767225600\t0\t0\t0\n"
                                    "add\t77\t{}\t{}\t{}\t{:016x}\t{}\t{}\t{}\t90\nend\n",
                                    home.room_point.x, home.room_point.y, home.room_point.z, kBike,
                                    bike_at.x, bike_at.y, bike_at.z));
        sim::Entity& player = world.entities.player();
        player.position = {bike_at.x - 1.0f, bike_at.y, bike_at.z};
        game.write_natives();
        ASSERT_EQ(library.enter(&game.host.table(), &game.host.callbacks()), 1);
        ASSERT_TRUE(game.wait_for_start_up_end());
    }
    void TearDown() override {
        EXPECT_THAT(world.problems.list(), IsEmpty());
        EXPECT_THAT(game.game->natives.layout_errors(), IsEmpty());
    }
    // Game frames until the test holds or 20 seconds have passed.
    bool frames_until(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            game.game->thread.run_frames(1);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    bool logged_starting(const std::string& start) const {
        const std::vector<std::string> lines = game.host.log_texts();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.starts_with(start); });
    }
    // The log's lines of the gym and the homes, for a failure's message.
    std::string gym_lines() const {
        std::string text;
        for (const std::string& line : game.host.log_texts()) {
            if (line.starts_with("gym") || line.starts_with("home")) text += line + "\n";
        }
        return text;
    }
    // The bike the home's replay made.
    const sim::Entity* placed_bike() {
        for (const sim::Entity& entity : world.entities.all()) {
            if (entity.model_hash == kBike && entity.present) return &entity;
        }
        return nullptr;
    }

    testing_support::GameFixture game;
    sim::World world;
    testing_support::LoadedLibrary library{built_library_path()};
    sim::ShippedInterior home{};
    sim::Vector3 bike_at;
};

TEST_P(GymEndToEnd, AWorkoutOnThePlacedBikeTurnsItsPedalsAndEndsCleanly) {
    ASSERT_TRUE(frames_until([&] { return placed_bike() != nullptr; })) << gym_lines();
    ASSERT_TRUE(frames_until([&] {
        return logged_starting("home: 1a2b0001 replay confirmed 1/1");
    })) << gym_lines();
    const sim::EntityHandle bike = placed_bike()->handle;

    world.gym.start({.model = kBike, .at = bike_at});
    const std::string started = fmt::format(
        "gym: exercise bike workout runs on entity {:x}:{:x} through ", bike.index, bike.tag);
    ASSERT_TRUE(frames_until([&] { return logged_starting(started); })) << gym_lines();
    EXPECT_TRUE(logged_starting(started + GetParam().way)) << gym_lines();
    EXPECT_EQ(world.gym.workout_entity(), bike);
    ASSERT_TRUE(frames_until([&] { return world.gym.phase() == sim::Gym::Phase::Done; }));
    ASSERT_TRUE(frames_until([&] {
        return game.host.has_logged(
            "gym: exercise bike workout ended, the saved piece stayed where it was saved");
    })) << gym_lines();

    // The script's area clear round the bike did not reach the game.
    EXPECT_TRUE(game.host.has_logged("gym: kept the floor round a saved addition"));
    EXPECT_THAT(world.gym.cleared_areas(), IsEmpty());
    // The crank followed the feet, then went back to its rest.
    EXPECT_TRUE(game.host.has_logged("gym: bike pedals following rider"));
    const std::vector<sim::JointTurn> turns = world.gym.joint_turns();
    ASSERT_GE(turns.size(), 3u);
    for (const sim::JointTurn& turn : turns) {
        EXPECT_EQ(turn.entity, bike);
        EXPECT_EQ(turn.joint, 4u);
    }
    EXPECT_NE(turns[0].phase, turns[1].phase) << "the crank moves with the feet";
    // At rest the pedals stand half a radian round: a quarter of that on the crank joint.
    EXPECT_NEAR(turns.back().phase, 0.5f / 12.566371f, 1e-4);
    // Only one end.
    const std::vector<std::string> lines = game.host.log_texts();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.starts_with("gym: exercise bike workout ended");
                            }),
              1);
    EXPECT_FALSE(logged_starting("gym: stopped moving"));
}

INSTANTIATE_TEST_SUITE_P(
    Pins, GymEndToEnd,
    ::testing::Values(GymCase{"OwnPin", true, false, "the game's own pin "},
                      GymCase{"LayoutOnly", false, false,
                              "the layout, the game filed no pin of it"},
                      GymCase{"PinRefused", true, true, "the layout, the game filed no pin of it"}),
    [](const ::testing::TestParamInfo<GymCase>& info) { return std::string(info.param.name); });

}  // namespace
