// The gym tick over the game double's world: a workout on an exercise bike standing at its saved
// place (as the detours start one), the rider's feet on its pedals; the crank follows the feet,
// a changed workout stops the following, and the end of the gym script's thread puts the
// pedals back, checks the bike against its saved pose and ends the workout once. The geometry of
// the pedals, the bell and the bar at its bounds.
//
// Sections:
//   1. The fixture
//   2. Following the rider
//   3. The end of the workout
//   4. The geometry
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gym/gym_state.hpp"
#include "gym/gym_tick.hpp"
#include "lib/activity_board.hpp"
#include "support/unit/world_test.hpp"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr uint64_t kBike = 0x851692f791f98f22;
constexpr uint32_t kGymThread = 0x3D1;
constexpr sim::Vector3 kSaved{20, 30, 5};
constexpr float kSavedDegrees = 90;

// ---- 1. The fixture ------------------------------------------------------------------------

class GymTick : public testing_support::WorldTest {
protected:
    GymTick() {
        world.install_gym(*game.image, natives());
        sim::Entity entity;
        entity.type = sim::kObjectType;
        entity.model = kBike & 0xFFFFFFFF;
        entity.model_hash = kBike;
        entity.position = kSaved;
        entity.heading = kSavedDegrees * 0.017453292f;
        bike = world.entities.add(entity).handle;
        player = world.entities.player().handle;
    }
    // A workout on the bike by the gym script's thread, which runs.
    void start_workout() {
        world.gym.start({.model = kBike, .at = kSaved, .thread = kGymThread});
        marrowick::GymWorkout workout;
        workout.follow = marrowick::GymFollow::NoBar;
        workout.piece.saved = {kSaved, kSavedDegrees};
        workout.piece.player = player;
        workout.piece.entity = bike;
        workout.piece.model = kBike;
        workout.entity = bike;
        workout.model = kBike;
        workout.saved_position = kSaved;
        marrowick::gym_workout() = workout;
        marrowick::active_workout_thread() = kGymThread;
        marrowick::publish_workout(kGymThread);
    }
    // The bike's crank and pedals at rest (the pedals at the angle `rest`), and the rider's feet on
    // them at `angle`: the feet 0.3 m apart across the bike, on crank arms of 0.17 m.
    void pose(float angle, float rest = 0.5f) {
        const float h = kSavedDegrees * 0.017453292f;
        const float s = std::sin(h);
        const float co = std::cos(h);
        const sim::Vector3 crank{kSaved.x, kSaved.y, kSaved.z + 0.35f};
        const auto feet = [&](float at) {
            const float along = 0.17f * std::sin(at);
            const float up = 0.17f * std::cos(at);
            return std::pair{sim::Vector3{crank.x - 0.15f * co - along * s,
                                          crank.y - 0.15f * s + along * co, crank.z - up},
                             sim::Vector3{crank.x + 0.15f * co + along * s,
                                          crank.y + 0.15f * s - along * co, crank.z + up}};
        };
        world.gym.rider_pedals = false;
        world.gym.bones[{bike.index, 4}] = crank;
        world.gym.bones[{bike.index, 5}] = feet(rest).first;
        world.gym.bones[{bike.index, 6}] = feet(rest).second;
        world.gym.bones[{player.index, 10}] = feet(angle).first;
        world.gym.bones[{player.index, 47}] = feet(angle).second;
    }
    void tick() {
        run([] { marrowick::gym_tick(); });
    }
    std::vector<std::string> gym_lines() const {
        std::vector<std::string> lines;
        for (const std::string& line : game.host.log_texts()) {
            if (line.starts_with("gym: ")) lines.push_back(line);
        }
        return lines;
    }
    // The gym script's thread ends.
    void end_thread() { world.gym.start({.model = kBike, .thread = 0x999}); }

    sim::EntityHandle bike;
    sim::EntityHandle player;
};

// ---- 2. Following the rider ----------------------------------------------------------------

TEST_F(GymTick, TheCrankFollowsTheRidersFeet) {
    start_workout();
    pose(1.0f);
    tick();
    pose(2.0f);
    tick();
    const std::vector<sim::JointTurn> turns = world.gym.joint_turns();
    ASSERT_EQ(turns.size(), 2u);
    EXPECT_EQ(turns[0].entity, bike);
    EXPECT_EQ(turns[0].joint, 4u);
    // Half a turn of the joint for each turn of the pedals.
    EXPECT_NEAR(turns[0].phase, 1.0f / 12.566371f, 1e-5);
    EXPECT_NEAR(turns[1].phase, 2.0f / 12.566371f, 1e-5);
    EXPECT_THAT(gym_lines(), ElementsAre("gym: bike pedals following rider"));
}

// What makes the workout another than the one that started: each stops the following with one
// line, and the following ticks leave the bike alone.
struct Change {
    const char* name;
    void (*change)(sim::World& world, sim::EntityHandle bike);
};

void PrintTo(const Change& value, std::ostream* out) {
    *out << value.name;
}

class GymChanges : public GymTick, public ::testing::WithParamInterface<Change> {};

TEST_P(GymChanges, StopTheFollowingOnce) {
    start_workout();
    pose(1.0f);
    GetParam().change(world, bike);
    tick();
    tick();
    EXPECT_THAT(world.gym.joint_turns(), IsEmpty());
    EXPECT_THAT(gym_lines(), ElementsAre("gym: stopped moving exercise bike: workout changed"));
    ASSERT_TRUE(marrowick::gym_workout());
    EXPECT_EQ(marrowick::gym_workout()->follow, marrowick::GymFollow::Stopped);
    EXPECT_EQ(marrowick::workout_thread(), kGymThread) << "the workout itself runs on";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, GymChanges,
    ::testing::Values(  // The player's ped is another than the rider that the workout started with.
        Change{"AnotherRider",
               [](sim::World&, sim::EntityHandle) {
                   marrowick::gym_workout()->piece.player.tag ^= 8;
               }},
        Change{"PushedPast2AndAHalfMetres",
               [](sim::World& world, sim::EntityHandle bike) {
                   world.entities.find(bike)->position.x += 2.51f;
               }},
        Change{"Attached",
               [](sim::World& world, sim::EntityHandle bike) {
                   world.entities.find(bike)->attached = true;
               }},
        Change{"Gone", [](sim::World& world,
                          sim::EntityHandle bike) { world.entities.find(bike)->present = false; }}),
    [](const ::testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });

TEST_F(GymTick, APieceWithinTwoAndAHalfMetresIsFollowed) {
    start_workout();
    world.entities.find(bike)->position.x += 2.49f;
    pose(1.0f);
    tick();
    EXPECT_EQ(world.gym.joint_turns().size(), 1u);
}

// ---- 3. The end of the workout -------------------------------------------------------------

TEST_F(GymTick, TheEndPutsThePedalsBackAndRunsOnce) {
    start_workout();
    pose(1.0f, 0.25f);
    tick();
    end_thread();
    tick();
    tick();
    const std::vector<sim::JointTurn> turns = world.gym.joint_turns();
    ASSERT_EQ(turns.size(), 2u);
    EXPECT_NEAR(turns[1].phase, 0.25f / 12.566371f, 1e-5) << "the crank back at its rest";
    EXPECT_THAT(gym_lines(),
                ElementsAre("gym: bike pedals following rider",
                            "gym: exercise bike workout ended, the saved piece stayed where it "
                            "was saved"));
    EXPECT_FALSE(marrowick::gym_workout());
    EXPECT_EQ(marrowick::active_workout_thread().load(), 0u);
    EXPECT_EQ(marrowick::workout_thread(), 0u) << "the board hears of the end";
}

// The saved bike's check at the end, by where it stands then.
struct EndCheck {
    const char* name;
    void (*change)(sim::Entity& bike);
    const char* line;
    bool back_at_saved;
};

void PrintTo(const EndCheck& value, std::ostream* out) {
    *out << value.name;
}

class GymEndChecks : public GymTick, public ::testing::WithParamInterface<EndCheck> {};

TEST_P(GymEndChecks, TellWhereTheSavedPieceIs) {
    start_workout();
    marrowick::gym_workout()->follow = marrowick::GymFollow::Stopped;
    GetParam().change(*world.entities.find(bike));
    end_thread();
    tick();
    EXPECT_THAT(gym_lines(), ElementsAre(GetParam().line));
    const sim::Entity& entity = *world.entities.find(bike);
    if (GetParam().back_at_saved) {
        EXPECT_EQ(entity.position, kSaved);
        EXPECT_NEAR(entity.heading, kSavedDegrees * 0.017453292f, 1e-4);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Places, GymEndChecks,
    ::testing::Values(
        EndCheck{"Stayed", [](sim::Entity&) {},
                 "gym: exercise bike workout ended, the saved piece stayed where it was saved",
                 true},
        EndCheck{"NudgedWithinTheSamePlacement",
                 [](sim::Entity& bike) {
                     bike.position.x += 0.02f;
                     bike.heading += 0.5f * 0.017453292f;
                 },
                 "gym: exercise bike workout ended, the saved piece stayed where it was saved",
                 false},
        EndCheck{"PushedHalfAMetre", [](sim::Entity& bike) { bike.position.y += 0.5f; },
                 "gym: exercise bike workout ended, the saved piece was put back where it was "
                 "saved from 50 cm away",
                 true},
        EndCheck{"TurnedTwoDegrees", [](sim::Entity& bike) { bike.heading += 2 * 0.017453292f; },
                 "gym: exercise bike workout ended, the saved piece was put back where it was "
                 "saved from 0 cm away",
                 true},
        EndCheck{"Gone", [](sim::Entity& bike) { bike.present = false; },
                 "gym: exercise bike workout ended, the saved piece is gone and layout replay "
                 "makes it again",
                 false}),
    [](const ::testing::TestParamInfo<EndCheck>& info) { return std::string(info.param.name); });

// ---- 4. The geometry -----------------------------------------------------------------------

// Feet about a crank at the origin, heading 0 (the bike faces +y, across it is +x): foot a at
// (-w/2, f/2, -g/2), foot b at (w/2, -f/2, g/2), so that the spread across is -w, along f and
// in height g.
struct PedalCase {
    float across;
    float along;
    float height;
    bool measured;
};

TEST(GymGeometry, PedalsAreMeasuredOnlyInTheirPose) {
    const PedalCase cases[] = {
        {0.3f, 0.2f, 0.1f, true},  {0.18f, 0.2f, 0.1f, false},  {0.181f, 0.2f, 0.1f, true},
        {0.58f, 0.2f, 0.1f, true}, {0.581f, 0.2f, 0.1f, false}, {0.3f, 0.17f, 0.05f, false},
        {0.3f, 0.18f, 0.0f, true}, {0.3f, 0.52f, 0.0f, false},  {0.3f, 0.0f, 0.519f, true},
    };
    for (const PedalCase& c : cases) {
        const marrowick::Vector3 a{-c.across / 2, c.along / 2, -c.height / 2};
        const marrowick::Vector3 b{c.across / 2, -c.along / 2, c.height / 2};
        const std::optional<float> phase = marrowick::measure_pedal_angle(a, b, {0, 0, 0}, 0);
        EXPECT_EQ(phase.has_value(), c.measured) << c.across << " " << c.along << " " << c.height;
    }
    // Feet whose middle is more than 0.21 m from the crank are no pedalling.
    EXPECT_FALSE(
        marrowick::measure_pedal_angle({-0.15f, 0.1f, 0}, {0.15f, -0.1f, 0}, {0, 0, 0.22f}, 0));
    // A phase past half a turn comes out non-negative: -pi/2 is three quarters of a turn.
    const std::optional<float> back =
        marrowick::measure_pedal_angle({-0.15f, -0.1f, 0}, {0.15f, 0.1f, 0}, {0, 0, 0}, 0);
    ASSERT_TRUE(back);
    EXPECT_NEAR(*back, 4.712389f / 12.566371f, 1e-5);
}

TEST(GymGeometry, TheBarFollowsHandsInTheLiftZoneOnly) {
    const marrowick::Vector3 p{10, 10, 0};
    struct BarCase {
        float apart;
        float forward;
        float up;
        float tilt;
        bool held;
    };
    const BarCase cases[] = {
        {0.6f, 0.3f, 1.0f, 0, true},     {0.41f, 0.3f, 1.0f, 0, false},
        {1.1f, 0.3f, 1.0f, 0, false},    {0.6f, -0.01f, 1.0f, 0, false},
        {0.6f, 0.76f, 1.0f, 0, false},   {0.6f, 0.3f, 0.54f, 0, false},
        {0.6f, 0.3f, 1.45f, 0, false},   {0.6f, 0.3f, 1.0f, 0.13f, false},
        {0.6f, 0.0f, 0.56f, 0.1f, true},
    };
    for (const BarCase& c : cases) {
        const marrowick::Vector3 a{p.x - c.apart / 2, p.y + c.forward, p.z + c.up - c.tilt / 2};
        const marrowick::Vector3 b{p.x + c.apart / 2, p.y + c.forward, p.z + c.up + c.tilt / 2};
        const std::optional<marrowick::Vector3> bar = marrowick::find_bar_hold(p, a, b, 0);
        EXPECT_EQ(bar.has_value(), c.held) << c.apart << " " << c.forward << " " << c.up;
        if (bar) {
            EXPECT_NEAR(bar->x, p.x, 1e-5);
            EXPECT_NEAR(bar->y, p.y + c.forward, 1e-5);
            EXPECT_NEAR(bar->z, p.z + c.up - 0.267f, 1e-5);
        }
    }
}

TEST(GymGeometry, TheBellHangsBelowTheHandWithinItsReach) {
    // Heading 0: the facing is +y. The hand 0.12 m straight below bone a: no swing beyond the
    // added 0.16 rad, the bell 0.18 m further down, 0.032 m to the side.
    const std::optional<marrowick::BellHold> hold =
        marrowick::find_bell_hold({0, 0, 1}, {0, 0, 0.88f}, 0);
    ASSERT_TRUE(hold);
    EXPECT_NEAR(hold->swing, 0.16f, 1e-5);
    EXPECT_NEAR(hold->at.x, 0.032f, 1e-5);
    EXPECT_NEAR(hold->at.y, 0.18f * std::sin(0.16f), 1e-5);
    EXPECT_NEAR(hold->at.z, 0.88f - 0.18f * std::cos(0.16f), 1e-5);
    EXPECT_FALSE(marrowick::find_bell_hold({0, 0, 1}, {0, 0, 0.925f}, 0)) << "too near";
    EXPECT_FALSE(marrowick::find_bell_hold({0, 0, 1}, {0, 0, 0.82f}, 0)) << "too far";
    // Swung far forward and up: clamped to 2.9.
    const std::optional<marrowick::BellHold> up =
        marrowick::find_bell_hold({0, 0, 1}, {0, 0.02f, 1.12f}, 0);
    ASSERT_TRUE(up);
    EXPECT_FLOAT_EQ(up->swing, 2.9f);
}

}  // namespace
