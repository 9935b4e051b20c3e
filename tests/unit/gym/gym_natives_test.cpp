// The gym's detours through the game double's real code: the start-up step's checks in their
// order, and the detours of the map-pin handlers and of the area clear, which the game's scripts
// call with their own call contexts (through code that keeps known values in the callee-saved
// registers, checked after each call).
//
// Sections:
//   1. The fixture
//   2. The start-up step
//   3. The pin detours: what reaches the game and what the program asks
//   4. The area clear
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/game_build.hpp"
#include "gym/gym_natives.hpp"
#include "gym/gym_state.hpp"
#include "lib/activity_board.hpp"
#include "natives/gym/gym_equipment.hpp"
#include "natives/native_table.hpp"
#include "support/unit/world_test.hpp"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr uint64_t kBike = 0x851692f791f98f22;
constexpr uint32_t kGymThread = 0x3D1;

// ---- 1. The fixture ------------------------------------------------------------------------

class GymDetours : public testing_support::WorldTest {
protected:
    GymDetours() { world.install_gym(*game.image, natives()); }
    // The native table loaded (by a first tick), then the start-up step.
    marrowick::Status resolve() {
        run([] {});
        return marrowick::resolve_gym_natives(game.image->address());
    }
    // Whether the handler's entry still holds the game's own first bytes.
    bool holds_its_prologue(uint64_t offset) const {
        return std::memcmp(game.image->at(offset), "\x56\x57", 2) == 0;
    }
    std::vector<uint64_t> lookup(uint64_t model, sim::Vector3 at,
                                 const sim::Gym::Shape& shape = {}) {
        return world.gym.call(0, {model, sim::pack_xy(at.x, at.y), sim::float_cell(at.z), 0}, 1,
                              shape);
    }
    size_t identity_calls() const {
        return game.game->natives.calls_of(sim::native::kScriptThreadId.hash).size() +
               game.game->natives.calls_of(sim::native::kScriptNameHash.hash).size();
    }
    std::vector<std::string> gym_lines() const {
        std::vector<std::string> lines;
        for (const std::string& line : game.host.log_texts()) {
            if (line.starts_with("gym: ")) lines.push_back(line);
        }
        return lines;
    }
};

constexpr uint64_t kHandlers[] = {sim::gym::kPinLookup, sim::gym::kPinReady, sim::gym::kPinEntity,
                                  sim::gym::kPinRelease, sim::gym::kAreaClear};

// ---- 2. The start-up step ------------------------------------------------------------------

// A table the start-up step refuses, in the order of its checks: the first failure is the
// answer, and no handler is detoured then.
struct Refusal {
    const char* name;
    void (*spoil)(GymDetours& test, testing_support::GameFixture& game, sim::NativeRegistry&);
    const char* error;
};

void PrintTo(const Refusal& value, std::ostream* out) {
    *out << value.name;
}

class GymRefusals : public GymDetours, public ::testing::WithParamInterface<Refusal> {};

TEST_P(GymRefusals, TheFirstFailedCheckStopsTheGymAndNothingIsDetoured) {
    GetParam().spoil(*this, game, natives());
    const marrowick::Status resolved = resolve();
    ASSERT_FALSE(resolved);
    EXPECT_EQ(resolved.error(), GetParam().error);
    EXPECT_FALSE(marrowick::is_gym_equipment_available());
    for (uint64_t offset : kHandlers)
        EXPECT_TRUE(holds_its_prologue(offset)) << std::hex << offset;
}

INSTANTIATE_TEST_SUITE_P(
    Checks, GymRefusals,
    ::testing::Values(
        Refusal{"NoThreadId",
                [](GymDetours&, testing_support::GameFixture&, sim::NativeRegistry& natives) {
                    natives.remove(sim::native::kScriptThreadId.hash);
                },
                "missing script identity natives"},
        Refusal{"ScriptLoadedOfTwoCells",
                [](GymDetours&, testing_support::GameFixture&, sim::NativeRegistry& natives) {
                    natives.add(sim::native::kScriptLoaded.hash, "script_loaded", 1, 2,
                                [](sim::NativeContext&) {});
                },
                "missing script identity natives"},
        // The natives are checked before the handlers.
        Refusal{"NoThreadRunsAndAChangedHandler",
                [](GymDetours&, testing_support::GameFixture& game, sim::NativeRegistry& natives) {
                    natives.remove(sim::native::kScriptThreadRuns.hash);
                    game.image->put<uint8_t>(sim::gym::kPinLookup + 5, 0x48);
                },
                "missing script identity natives"},
        Refusal{"AChangedThirdHandler",
                [](GymDetours&, testing_support::GameFixture& game, sim::NativeRegistry&) {
                    game.image->put<uint8_t>(sim::gym::kPinEntity + 15, 0x3D);
                },
                "unknown map handler 3c0c030"},
        Refusal{"AChangedFirstAndLastHandler",
                [](GymDetours&, testing_support::GameFixture& game, sim::NativeRegistry&) {
                    game.image->put<uint8_t>(sim::gym::kAreaClear + 4, 0x48);
                    game.image->put<uint8_t>(sim::gym::kPinLookup + 4, 0x48);
                },
                "unknown map handler 3c0fa70"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST_F(GymDetours, TheStepDetoursAllFiveHandlersAndOffersTheGym) {
    ASSERT_TRUE(resolve());
    EXPECT_TRUE(marrowick::is_gym_equipment_available());
    for (uint64_t offset : kHandlers)
        EXPECT_FALSE(holds_its_prologue(offset)) << std::hex << offset;
    EXPECT_THAT(gym_lines(), IsEmpty());
}

TEST_F(GymDetours, WithoutThePinByEntityNativesTheGymAnswersThroughTheLayoutOnly) {
    natives().add(sim::native::kPinRelease.hash, "pin_release", 1, 1, [](sim::NativeContext&) {});
    ASSERT_TRUE(resolve());
    EXPECT_TRUE(marrowick::is_gym_equipment_available());
    EXPECT_THAT(gym_lines(), ElementsAre("gym: no pin by entity in this native table, saved "
                                         "pieces use the layout"));
}

// ---- 3. The pin detours: what reaches the game and what the program asks -------------------

// The gym script's lookup of a gym model: the game's handler answers first, the program asks
// whose script calls (and, for the gym script, whether it runs), and without a placed piece of
// the current home there the game's pin stays the answer; the in-script flag is clear again.
TEST_F(GymDetours, ALookupWithoutAPlacedPieceKeepsTheGamesPin) {
    ASSERT_TRUE(resolve());
    world.gym.start({.model = kBike, .at = {1, 2, 3}, .thread = kGymThread});
    const std::vector<uint64_t> answer = lookup(kBike, {1, 2, 3});
    ASSERT_EQ(world.gym.pins().size(), 1u);
    EXPECT_EQ(answer[0] & 0xFFFFFFFF, world.gym.pins().begin()->first) << "the game's own pin";
    EXPECT_EQ(identity_calls(), 2u);
    EXPECT_EQ(game.game->natives.calls_of(sim::native::kScriptLoaded.hash).size(), 1u);
    EXPECT_FALSE(marrowick::in_script_flag());
    EXPECT_EQ(marrowick::workout_thread(), 0u);

    // Another script's lookup is not asked whether the gym script runs.
    game.game->natives.clear_calls();
    (void)lookup(kBike, {1, 2, 3}, {.as_gym_script = false});
    EXPECT_EQ(identity_calls(), 2u);
    EXPECT_THAT(game.game->natives.calls_of(sim::native::kScriptLoaded.hash), IsEmpty());
}

// While a workout runs, the gym script's lookups are the game's alone: nothing is asked.
TEST_F(GymDetours, ALookupWhileAWorkoutRunsIsLeftToTheGame) {
    ASSERT_TRUE(resolve());
    world.gym.start({.model = kBike, .at = {1, 2, 3}, .thread = kGymThread});
    marrowick::active_workout_thread() = kGymThread;
    game.game->natives.clear_calls();
    const std::vector<uint64_t> answer = lookup(kBike, {1, 2, 3});
    EXPECT_EQ(answer[0] & 0xFFFFFFFF, world.gym.pins().begin()->first);
    EXPECT_THAT(game.game->natives.calls(), IsEmpty());
}

// Calls that the detours leave to the game alone: each reaches the game's handler as it was
// made, and the program asks nothing.
struct PassedCall {
    const char* name;
    size_t handler;
    std::vector<uint64_t> arguments;
    uint32_t results;
    sim::Gym::Shape shape;
    bool in_script = false;
};

void PrintTo(const PassedCall& value, std::ostream* out) {
    *out << value.name;
}

class GymPassedCalls : public GymDetours, public ::testing::WithParamInterface<PassedCall> {};

TEST_P(GymPassedCalls, ReachTheGameUnchangedAndAskNothing) {
    ASSERT_TRUE(resolve());
    world.gym.start({.model = kBike, .thread = kGymThread});
    game.game->natives.clear_calls();
    const PassedCall& call = GetParam();
    {
        std::optional<marrowick::InScriptScope> scope;
        if (call.in_script) scope.emplace();
        (void)world.gym.call(call.handler, call.arguments, call.results, call.shape);
    }
    EXPECT_EQ(identity_calls(), 0u);
    EXPECT_THAT(game.game->natives.calls(), IsEmpty());
    EXPECT_FALSE(marrowick::in_script_flag());
    // The game's handler ran: a lookup files a pin, a clear is recorded.
    const size_t needed = call.handler == 0 ? 4 : 2;
    const bool readable = !call.shape.null_arguments &&
                          call.shape.count.value_or(call.arguments.size()) >= needed &&
                          !(call.handler == 0 && call.shape.null_results);
    if (call.handler == 0 && readable) {
        EXPECT_EQ(world.gym.pins().size(), 1u);
    }
    if (call.handler == 4 && readable) {
        EXPECT_EQ(world.gym.cleared_areas().size(), 1u);
    }
}

const std::vector<uint64_t> kLookupCells{kBike, sim::pack_xy(1, 2), sim::float_cell(3), 0};
const std::vector<uint64_t> kClearCells{sim::pack_xy(1, 2), sim::float_cell(3), 0, 0};

INSTANTIATE_TEST_SUITE_P(
    Shapes, GymPassedCalls,
    ::testing::Values(
        PassedCall{"LookupOfAnotherModel",
                   0,
                   {0x1234567890abcdef, sim::pack_xy(1, 2), sim::float_cell(3), 0},
                   1,
                   {}},
        PassedCall{"LookupOfThreeCells", 0, {kBike, sim::pack_xy(1, 2), sim::float_cell(3)}, 1, {}},
        PassedCall{
            "LookupOfFiveCells", 0, {kBike, sim::pack_xy(1, 2), sim::float_cell(3), 0, 0}, 1, {}},
        PassedCall{"LookupWithoutResultRoom", 0, kLookupCells, 1, {.capacity = 0}},
        PassedCall{"LookupWithoutArguments", 0, kLookupCells, 1, {.null_arguments = true}},
        PassedCall{"LookupWithoutResults", 0, kLookupCells, 1, {.null_results = true}},
        PassedCall{"LookupByTheProgramItself", 0, kLookupCells, 1, {}, true},
        PassedCall{"ReadyOfTwoCells", 1, {0x1FC0, 0}, 1, {}},
        PassedCall{"EntityWithRoomForOneCell", 2, {0x1FC0}, 2, {.capacity = 1}},
        PassedCall{"ReleaseWithoutArguments", 3, {0x1FC0}, 0, {.null_arguments = true}},
        PassedCall{"ClearOfThreeCells", 4, {sim::pack_xy(1, 2), sim::float_cell(3), 0}, 0, {}},
        PassedCall{"ClearByTheProgramItself", 4, kClearCells, 0, {}, true}),
    [](const ::testing::TestParamInfo<PassedCall>& info) { return std::string(info.param.name); });

// Without a pending pin of the program's, the game's answers of the other three stand.
TEST_F(GymDetours, ReadyEntityAndReleaseOfTheGamesOwnPinKeepItsAnswers) {
    ASSERT_TRUE(resolve());
    world.gym.start({.model = kBike, .thread = kGymThread});
    const uint32_t pin = lookup(kBike, {1, 2, 3})[0] & 0xFFFFFFFF;
    EXPECT_EQ(world.gym.call(1, {pin}, 1, {})[0] & 0xFFFFFFFF, 0u) << "an empty pin is not ready";
    EXPECT_THAT(world.gym.call(2, {pin}, 2, {}), ElementsAre(0u, 0u));
    (void)world.gym.call(3, {pin}, 0, {});
    EXPECT_THAT(world.gym.released_pins(), ElementsAre(pin));
    EXPECT_THAT(gym_lines(), IsEmpty());
}

// ---- 4. The area clear ---------------------------------------------------------------------

// A workout runs on a piece saved at (5, 6, 7) by the gym script's thread: its script's clear
// within 0.06 m of the piece (in x and y) is kept from the game; every other clear reaches it.
struct Clear {
    const char* name;
    sim::Vector3 at;
    bool as_gym_script;
    bool workout;
    bool kept;
};

void PrintTo(const Clear& value, std::ostream* out) {
    *out << value.name;
}

class GymAreaClear : public GymDetours, public ::testing::WithParamInterface<Clear> {};

TEST_P(GymAreaClear, KeepsOnlyTheWorkoutsOwnFloor) {
    ASSERT_TRUE(resolve());
    world.gym.start({.model = kBike, .thread = kGymThread});
    if (GetParam().workout) {
        marrowick::GymWorkout workout;
        workout.saved_position = {5, 6, 7};
        workout.model = kBike;
        marrowick::gym_workout() = workout;
        marrowick::active_workout_thread() = kGymThread;
    }
    const sim::Vector3 at = GetParam().at;
    (void)world.gym.call(4, {sim::pack_xy(at.x, at.y), sim::float_cell(at.z), 0, 0}, 0,
                         {.as_gym_script = GetParam().as_gym_script});
    EXPECT_EQ(world.gym.cleared_areas().size(), GetParam().kept ? 0u : 1u);
    if (GetParam().kept) {
        EXPECT_THAT(gym_lines(), ElementsAre("gym: kept the floor round a saved addition"));
    } else {
        EXPECT_THAT(gym_lines(), IsEmpty());
    }
    EXPECT_FALSE(marrowick::in_script_flag());
}

INSTANTIATE_TEST_SUITE_P(
    Spots, GymAreaClear,
    ::testing::Values(Clear{"AtThePiece", {5, 6, 7}, true, true, true},
                      Clear{"JustWithin", {5.04f, 6.04f, 9}, true, true, true},
                      Clear{"JustBeyond", {5.05f, 6.04f, 7}, true, true, false},
                      Clear{"ByAnotherScript", {5, 6, 7}, false, true, false},
                      Clear{"WithoutAWorkout", {5, 6, 7}, true, false, false}),
    [](const ::testing::TestParamInfo<Clear>& info) { return std::string(info.param.name); });

}  // namespace
