// The gym through the real library, in the shipped world: the owner of 14 Larkspur Rise has a
// gym piece placed in the home's layout; the game's gym script looks for one of its model at its
// spot through the map-pin handlers, which the library detours, gets the placed piece's entity,
// keeps its floor, and works out. The library turns an exercise bike's crank with the rider's
// feet, racks a bar on a weight bench and moves it with the hands, lifts and swings a
// kettlebell; when the script's thread ends it puts everything back and finds the piece where
// it was saved.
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
    bool empty_pins;   // the game's pin of the bike holds no entity
    bool empty_ready;  // the game answers ready for a pin that holds no entity
    const char* way;   // how the workout's entity came: the log line's end, after the pin
    const char* way_end;
};

void PrintTo(const GymCase& value, std::ostream* out) {
    *out << value.name;
}

// The Rise with one gym piece of the model saved in its layout, 1.5 m and 1 m off its room point,
// the player a metre from it; the gym's detours in place.
class GymHome : public ::testing::Test {
protected:
    void stand_up(uint64_t piece_model, bool pin_natives = true, bool refuse_pins = false,
                  bool empty_pins = false, bool empty_ready = false) {
        model = piece_model;
        for (const sim::ShippedInterior& laid :
             testing_support::stand_up_shipped_rise(game, world, MARROWICK_SOURCE_DIR "/data")) {
            if (laid.key == kRise) home = laid;
        }
        world.models.add_furniture();
        world.install_gym(*game.image, game.game->natives);
        world.gym.refuse_pins = refuse_pins;
        world.gym.empty_entity_pins = empty_pins;
        world.gym.empty_pins_ready = empty_ready;
        if (!pin_natives) game.game->natives.remove(sim::native::kPinByEntity.hash);
        game.game->creation.set_object_script();
        world.player_interior_by_zones = true;
        piece_at = {home.room_point.x + 1.5f, home.room_point.y + 1.0f, home.room_point.z};
        game.root.write("profile/marrowick-layout.tsv",
                        fmt::format("# marrowick layout 2\nhome\t1a2b0001\t1767225600\t0\t0\t0\n"
                                    "add\t77\t{}\t{}\t{}\t{:016x}\t{}\t{}\t{}\t90\nend\n",
                                    home.room_point.x, home.room_point.y, home.room_point.z, model,
                                    piece_at.x, piece_at.y, piece_at.z));
        sim::Entity& player = world.entities.player();
        player.position = {piece_at.x - 1.0f, piece_at.y, piece_at.z};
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
    size_t count_starting(const std::string& start) const {
        const std::vector<std::string> lines = game.host.log_texts();
        return static_cast<size_t>(
            std::count_if(lines.begin(), lines.end(),
                          [&](const std::string& line) { return line.starts_with(start); }));
    }
    // The log's lines of the gym and the homes, for a failure's message.
    std::string gym_lines() const {
        std::string text;
        for (const std::string& line : game.host.log_texts()) {
            if (line.starts_with("gym") || line.starts_with("home")) text += line + "\n";
        }
        return text;
    }
    // The first entity of the model that stands in the world.
    const sim::Entity* standing(uint64_t of_model) {
        for (const sim::Entity& entity : world.entities.all()) {
            if (entity.model_hash == of_model && entity.present && !entity.deleted) return &entity;
        }
        return nullptr;
    }
    // The piece made by the home's replay, its edit confirmed.
    sim::EntityHandle wait_for_the_piece() {
        EXPECT_TRUE(frames_until([&] { return standing(model) != nullptr; })) << gym_lines();
        EXPECT_TRUE(frames_until([&] {
            return logged_starting("home: 1a2b0001 replay confirmed 1/1");
        })) << gym_lines();
        const sim::Entity* piece = standing(model);
        return piece != nullptr ? piece->handle : sim::EntityHandle{};
    }
    // The gym script works out on the piece until its thread ends and the library ended the
    // workout with the line that starts so.
    void work_out(const std::string& ended, uint32_t frames = 40) {
        world.gym.start({.model = model, .at = piece_at, .workout_frames = frames});
        ASSERT_TRUE(frames_until([&] { return world.gym.phase() == sim::Gym::Phase::Done; }));
        ASSERT_TRUE(frames_until([&] { return logged_starting(ended); })) << gym_lines();
    }

    testing_support::GameFixture game;
    sim::World world;
    testing_support::LoadedLibrary library{built_library_path()};
    sim::ShippedInterior home{};
    sim::Vector3 piece_at;
    uint64_t model = 0;
};

class GymEndToEnd : public GymHome, public ::testing::WithParamInterface<GymCase> {
protected:
    void SetUp() override {
        stand_up(kBike, GetParam().pin_natives, GetParam().refuse_pins, GetParam().empty_pins,
                 GetParam().empty_ready);
    }
};

TEST_P(GymEndToEnd, AWorkoutOnThePlacedBikeTurnsItsPedalsAndEndsCleanly) {
    const sim::EntityHandle bike = wait_for_the_piece();
    world.gym.start({.model = kBike, .at = piece_at});
    const std::string started = fmt::format(
        "gym: exercise bike workout runs on entity {:x}:{:x} through ", bike.index, bike.tag);
    ASSERT_TRUE(frames_until([&] { return logged_starting(started); })) << gym_lines();
    const std::vector<std::string> lines = game.host.log_texts();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.starts_with(started + GetParam().way) && line.ends_with(GetParam().way_end);
    })) << gym_lines();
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
    EXPECT_EQ(count_starting("gym: exercise bike workout ended"), 1u) << "one end";
    EXPECT_FALSE(logged_starting("gym: stopped moving")) << gym_lines();
}

INSTANTIATE_TEST_SUITE_P(
    Pins, GymEndToEnd,
    ::testing::Values(GymCase{"OwnPin", true, false, false, false, "the game's own pin ", " of it"},
                      GymCase{"LayoutOnly", false, false, false, false,
                              "the layout, the game filed no pin of it", ""},
                      GymCase{"PinRefused", true, true, false, false,
                              "the layout, the game filed no pin of it", ""},
                      GymCase{"OwnPinEmpty", true, false, true, false,
                              "the layout, the game's pin ", " of it stayed empty"},
                      GymCase{"OwnPinEmptyButReady", true, false, true, true,
                              "the layout, the game's pin ", " of it held no entity"}),
    [](const ::testing::TestParamInfo<GymCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

class GymLateEndToEnd : public GymHome {
protected:
    void SetUp() override { stand_up(kBike, false); }
};

// The program's claim on the game's pin lasts 2 s: a ready test after that gets the game's own
// answer (its pin is empty), and the script gives up without a workout.
TEST_F(GymLateEndToEnd, AReadyTestAfterTwoSecondsKeepsTheGamesAnswer) {
    (void)wait_for_the_piece();
    world.gym.start({.model = kBike,
                     .at = piece_at,
                     .ready_frames = 5,
                     .ready_after = std::chrono::milliseconds(2200)});
    ASSERT_TRUE(frames_until([&] { return world.gym.phase() == sim::Gym::Phase::Done; }));
    EXPECT_EQ(world.gym.workout_entity(), sim::EntityHandle{});
    EXPECT_FALSE(logged_starting("gym: exercise bike workout runs")) << gym_lines();
    const std::vector<sim::GymCall> calls = world.gym.calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[1].handler, "ready");
    EXPECT_EQ(calls[1].results[0] & 0xFFFFFFFF, 0u) << "the game's answer: not ready";
}

constexpr uint64_t kBench = 0xb824137e01b61cbe;
constexpr uint64_t kBell = 0x97e36ecf6715b6d0;
constexpr uint64_t kBar = 0xddfe43f30d1a8276;

class GymBenchEndToEnd : public GymHome {
protected:
    void SetUp() override { stand_up(kBench); }
};

// The bar is made on the bench's rack (0.565 m along its facing, 0.856 m up, turned half round),
// follows the rider's hands and is removed at the end.
TEST_F(GymBenchEndToEnd, TheBarIsRackedLiftedAndRemoved) {
    (void)wait_for_the_piece();
    world.gym.start({.model = kBench, .at = piece_at, .workout_frames = 60});
    ASSERT_TRUE(frames_until([&] { return game.host.has_logged("gym: racked the bar"); }))
        << gym_lines();
    const sim::Entity* bar = standing(kBar);
    ASSERT_NE(bar, nullptr);
    const sim::EntityHandle bar_handle = bar->handle;
    std::vector<sim::CreationRequest> asked;
    for (const sim::CreationRequest& request : world.creations.requests) {
        if (request.model == kBar) asked.push_back(request);
    }
    ASSERT_EQ(asked.size(), 1u);
    // Saved at 90 degrees: the facing is -x.
    EXPECT_NEAR(asked[0].at.x, piece_at.x - 0.565f, 1e-3);
    EXPECT_NEAR(asked[0].at.y, piece_at.y, 1e-3);
    EXPECT_NEAR(asked[0].at.z, piece_at.z + 0.856f, 1e-3);
    // The made bar turned to the bench's heading and half round.
    EXPECT_NEAR(std::cos(bar->heading), std::cos(1.5707964f + 3.1415927f), 1e-3);
    EXPECT_NEAR(std::sin(bar->heading), std::sin(1.5707964f + 3.1415927f), 1e-3);
    EXPECT_THAT(world.gym.new_object_settings(), ::testing::Contains(bar_handle));
    // The hands lift it: it leaves the rack's height.
    const float racked = world.entities.find(bar_handle)->position.z;
    ASSERT_TRUE(frames_until([&] {
        const sim::Entity* moving = world.entities.find(bar_handle);
        return moving != nullptr && std::fabs(moving->position.z - racked) > 0.05f;
    }));
    ASSERT_TRUE(frames_until([&] {
        return game.host.has_logged(
            "gym: weight bench workout ended, the saved piece stayed where it was saved");
    })) << gym_lines();
    EXPECT_EQ(standing(kBar), nullptr) << "the bar is removed";
    EXPECT_FALSE(logged_starting("gym: stopped moving")) << gym_lines();
}

// A workout that ends before its bar arrives: the bar is removed once it comes.
TEST_F(GymBenchEndToEnd, ABarThatArrivesAfterTheWorkoutIsRemoved) {
    (void)wait_for_the_piece();
    game.game->creation.set_frames_to_finish(12);
    work_out("gym: weight bench workout ended", 2);
    ASSERT_TRUE(frames_until([&] {
        for (const sim::Entity& entity : world.entities.all()) {
            if (entity.model_hash == kBar && entity.deleted) return true;
        }
        return false;
    })) << gym_lines();
    EXPECT_EQ(standing(kBar), nullptr);
    EXPECT_FALSE(game.host.has_logged("gym: racked the bar"));
}

class GymBellEndToEnd : public GymHome {
protected:
    void SetUp() override { stand_up(kBell); }
};

// The rider's hands take the bell up where it stands, swing it, and let it go: it is put back
// upright on its spot.
TEST_F(GymBellEndToEnd, TheBellIsPickedUpSwungAndReleased) {
    const sim::EntityHandle bell = wait_for_the_piece();
    work_out("gym: kettlebell workout ended");
    EXPECT_TRUE(game.host.has_logged("gym: picked up the saved bell")) << gym_lines();
    EXPECT_TRUE(game.host.has_logged("gym: released the saved bell")) << gym_lines();
    EXPECT_TRUE(game.host.has_logged(
        "gym: kettlebell workout ended, the saved piece stayed where it was saved"))
        << gym_lines();
    const std::vector<std::pair<sim::EntityHandle, sim::EntityHandle>> pairs =
        world.gym.held_pairs();
    ASSERT_FALSE(pairs.empty());
    EXPECT_EQ(pairs[0].first, bell);
    EXPECT_EQ(pairs[0].second, world.entities.player().handle);
    const std::vector<sim::EntityRotation> turns = world.gym.rotations();
    ASSERT_FALSE(turns.empty());
    // Upright at the last: no swing, the saved heading (90 degrees).
    EXPECT_EQ(turns.back().rotation.x, 0.0f);
    EXPECT_NEAR(turns.back().rotation.z, 1.5707964f, 1e-4);
    EXPECT_FALSE(logged_starting("gym: stopped moving")) << gym_lines();
}

}  // namespace
