// The making tick: what becomes of a creation that the game builds, and of a task that no game
// script picks up.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "game/game_build.hpp"
#include "lib/activity_board.hpp"
#include "making/creation_tasks.hpp"
#include "support/unit/making_world.hpp"

namespace {

using marrowick::CreationKind;
using marrowick::Vector3;
using ::testing::ElementsAre;
using testing_support::creation_task;
using testing_support::MakingTest;
using testing_support::show;

// Runs creation tasks against the game double and checks the log lines, the results and the busy
// state they leave behind. The parameterized suite drives each table row along one path: the task
// is stored, a frame lets a script ask for it, the row may disturb the task object, time passes,
// and the last line and the taken result are compared. The remaining tests cover model matching,
// the time limit for a task that is not picked up, the activity board and a held slot. Waits come
// from clock.advance, so the rows that expect "made in 0 ms" depend on frames alone not moving
// that clock.
constexpr uint64_t kModel = 0x2F0C11D5;
constexpr Vector3 kYard{-310.2f, 1877.4f, 24.6f};

struct WatchCase {
    const char* name;
    CreationKind kind;
    // Before the task is asked for, and once the game has given its task object.
    std::function<void(sim::Game&, sim::World&)> before;
    // Called only when a request was recorded with a task object other than 0, so a row in which
    // the game gives no task cannot put its checks or changes here.
    std::function<void(sim::GameCreation&, uint64_t task_object)> built;
    // Seconds that pass before the game's frames go on.
    int wait_seconds;
    // The last line, its placeholders the task's description and the made entity's two cells.
    const char* line;
    // Whether the creation can be taken after the last frame. For a tagged object, false also
    // covers one that is still being watched.
    bool result;
};

// gtest finds this by argument-dependent lookup; without it a failing row would be printed as the
// raw bytes of the struct.
void PrintTo(const WatchCase& c, std::ostream* out) {
    *out << c.name;
}

void nothing(sim::Game&, sim::World&) {}
void built_nothing(sim::GameCreation&, uint64_t) {}
// Leaves the task pending for good, so only the row's wait decides the outcome: after 5 s three
// kinds are given up, while the tagged object is reported as delayed and stays watched.
void never_finish(sim::Game& game, sim::World&) {
    game.creation.set_tasks_finish(false);
}

// Each line is matched as a prefix, so a row may stop at "entity" and leave the handle's cells
// unchecked. A new row needs the full text only where its ending matters.
const WatchCase kWatchCases[] = {
    {"ObjectNeverFinishing", CreationKind::Object, never_finish, built_nothing, 5,
     "making: {}: the task did not finish (status 3); the object is not known", false},
    {"HomePieceNeverFinishing", CreationKind::HomePiece, never_finish, built_nothing, 5,
     "making: {}: the task did not finish (status 3); the object is not known", false},
    {"PetNeverFinishing", CreationKind::Pet, never_finish, built_nothing, 5,
     "making: {}: the task did not finish (status 3); the object is not known", false},
    {"TaggedObjectNeverFinishing", CreationKind::TaggedObject, never_finish, built_nothing, 5,
     "making: {} delayed (status 3), still watching", false},
    {"ObjectFreed", CreationKind::Object, nothing,
     [](sim::GameCreation& game, uint64_t object) { game.free_task(object); }, 0,
     "making: {}: the task moved or was freed (status 3); the object is not known", false},
    {"ObjectMoved", CreationKind::Object, nothing,
     [](sim::GameCreation& game, uint64_t object) { game.move_task(object); }, 0,
     "making: {}: the task moved or was freed (status 3); the object is not known", false},
    {"HomePieceFreed", CreationKind::HomePiece, nothing,
     [](sim::GameCreation& game, uint64_t object) { game.free_task(object); }, 0,
     "making: {}: the task moved or was freed (status unreadable); the object is not known", false},
    {"HomePieceMovedIsFollowed", CreationKind::HomePiece, nothing,
     [](sim::GameCreation& game, uint64_t object) { game.move_task(object); }, 0,
     "making: {}: made in 0 ms, entity", true},
    {"HomePieceFailed", CreationKind::HomePiece,
     [](sim::Game& game, sim::World&) { game.creation.set_task_error(0x1F); }, built_nothing, 0,
     "making: {}: creation failed with 0x1f", false},
    {"ObjectsErrorIsNotLookedAt", CreationKind::Object,
     [](sim::Game& game, sim::World&) { game.creation.set_task_error(0x1F); }, built_nothing, 0,
     "making: {}: made in 0 ms, entity", true},
    {"PetWithoutStrongHandle", CreationKind::Pet,
     [](sim::Game& game, sim::World&) { game.creation.set_refuse_strong_handles(true); },
     built_nothing, 0, "making: no strong handle for {}", false},
    {"HomePieceWithoutStrongHandleIsWatchedItself", CreationKind::HomePiece,
     [](sim::Game& game, sim::World&) { game.creation.set_refuse_strong_handles(true); },
     built_nothing, 0, "making: {}: made in 0 ms, entity", true},
    // The furniture's receiver keeps a piece it could not turn, with the failure in the line.
    {"ObjectNotTurned", CreationKind::Object,
     [](sim::Game& game, sim::World&) {
         // Registers a native under the heading call's hash whose 9 and 0 cells disagree with the
         // 3 and 0 of the call. The object has been made by then, so the row still expects a
         // result.
         game.natives.add(sim::native::kEntitySetHeading.hash, "broken", 9, 0,
                          [](sim::NativeContext&) {});
     },
     built_nothing, 0,
     "making: {}: made in 0 ms, entity {} {}; not turned: broken takes 9 argument cells and "
     "gives 0, not 3 and 0",
     true},
    {"NoTaskFromTheGame", CreationKind::Object,
     [](sim::Game&, sim::World& world) { world.creations.give_no_task = true; }, built_nothing, 0,
     "making: the game gave no task for {}", false},
    {"CreationNativeFails", CreationKind::Object,
     [](sim::Game& game, sim::World&) {
         // The same kind of mismatch on the creating call itself, 9 cells against 11: nothing is
         // made, and the row expects no result.
         game.natives.add(sim::native::kCreateObject.hash, "broken", 9, 1,
                          [](sim::NativeContext&) {});
     },
     built_nothing, 0,
     "making: {} was not asked for: broken takes 9 argument cells and gives 1, not 11 and 1",
     false},
};

// MakingTest already brings the gtest test base, so only the parameter interface is added;
// TestWithParam would bring in that base a second time.
class WatchOutcome : public MakingTest, public ::testing::WithParamInterface<WatchCase> {};

TEST_P(WatchOutcome, EndsWithItsLine) {
    const WatchCase& c = GetParam();
    // Has to come before the task is stored, because the natives and flags it changes are
    // consulted once the script asks for the creation.
    c.before(*game.game, world);
    const marrowick::CreationTask task = creation_task(c.kind, kModel, kYard, 0, 5, 0x2D);
    ASSERT_EQ(show(ask(task)), "ok");
    // One frame is enough for the script to pick the task up. The task object exists only from
    // here on, which is why the row's second step waits until after it.
    frames(1);
    ASSERT_THAT(making_lines(), ::testing::Contains(::testing::StartsWith(
                                    "making: asking the game for " + describe_creation(task))))
        << "picked up by the game's script";
    if (!world.creations.requests.empty() && world.creations.requests[0].task_object != 0)
        c.built(creation(), world.creations.requests[0].task_object);
    // Time moves before any further frame, so the next look at the task already sees the full
    // wait, while rows with 0 s see the disturbed task at once.
    clock.advance(std::chrono::seconds(c.wait_seconds));
    frames(4);
    // Stays zero when nothing was made. That is harmless, since only the row with three
    // placeholders prints these cells.
    sim::EntityHandle made{};
    if (!world.creations.requests.empty()) {
        if (sim::Entity* entity = made_entity(world.creations.requests[0])) made = entity->handle;
    }
    // The format comes from the table at run time, so fmt cannot check it while compiling. Surplus
    // arguments are ignored: a row with one {} uses just the description.
    const std::string expected =
        fmt::format(fmt::runtime(c.line), describe_creation(task), made.index, made.tag);
    const std::vector<std::string> lines = making_lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().starts_with(expected)) << lines.back();
    in_tick([&] {
        // The 5 matches the number given to creation_task above. Tagged creations are taken by it
        // and come back as a variant, the other kinds as an optional.
        const bool taken = c.kind == CreationKind::TaggedObject
                               ? std::holds_alternative<marrowick::EntityHandle>(
                                     marrowick::take_tagged_creation(5))
                               : marrowick::take_any_creation().has_value();
        EXPECT_EQ(taken, c.result);
    });
    // The table's one tagged row is still under watch here and so keeps its strong handle. A
    // tagged row whose watch ends would need another condition than the kind alone.
    const bool still_watched = c.kind == CreationKind::TaggedObject;
    EXPECT_EQ(creation().strong_handles_held(), still_watched ? 1u : 0u)
        << "released when the watch ends";
    // More frames after the outcome would expose a line that is repeated on each tick, including
    // the "delayed" line of a watch that goes on.
    frames(3);
    EXPECT_EQ(making_lines().size(), lines.size()) << "one line, and nothing more";
}

// gtest builds the test names from the row names, so these must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Making, WatchOutcome, ::testing::ValuesIn(kWatchCases),
                         [](const auto& info) { return std::string(info.param.name); });

using MakingTick = MakingTest;

// The game answers the model's 32-bit hash with noise above it; a model asked for as a 64-bit
// cell (a name whose high half is not the game's) is the same model all the same.
TEST_F(MakingTick, AModelAskedForWithAHighHalfIsRecognisedByItsHash) {
    // The low 32 bits of the constant are 0, so the OR changes only the high half: the model
    // becomes 0x79e3c8842f0c11d5 and its hash stays 0x2f0c11d5.
    const uint64_t widened = kModel | 0x79e3c88400000000;
    const marrowick::CreationTask task =
        creation_task(CreationKind::Object, widened, kYard, 0.5f, 0, 0);
    ASSERT_EQ(show(ask(task)), "ok");
    frames(5);
    const std::vector<std::string> lines = making_lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().starts_with("making: " + describe_creation(task) + ": made in "))
        << lines.back();
    in_tick([&] { EXPECT_TRUE(marrowick::take_object_creation(widened, kYard).has_value()); });
}

TEST_F(MakingTick, ATaskThatNoScriptPicksUpIsDroppedAfterTenSecondsWithOneLine) {
    creation().set_scripts({});
    auto handle = ask_vehicle(kModel, kYard, 0.75f);
    ASSERT_TRUE(handle) << handle.error();
    // One millisecond short of the limit the task must still be held; the next step brings it to
    // exactly 10000 ms, which already counts as expired.
    clock.advance(std::chrono::milliseconds(9999));
    frames(2);
    in_tick([] { EXPECT_TRUE(marrowick::is_creation_busy()); });
    clock.advance(std::chrono::milliseconds(1));
    frames(3);
    EXPECT_THAT(making_lines(),
                ElementsAre("making: a vehicle of model 000000002f0c11d5 at -310.2 1877.4 24.6 "
                            "was not asked for: no game script whose program has its task type "
                            "called in 10 s"));
    in_tick([] { EXPECT_FALSE(marrowick::is_creation_busy()); });
    // A script that comes later finds nothing to ask for.
    creation().set_scripts({block});
    // With a script available again, an empty request list shows that the expired task was removed
    // and not merely reported.
    frames(2);
    EXPECT_TRUE(world.creations.requests.empty());
    EXPECT_EQ(handle->get(), std::nullopt);
}

// The other features ask the activity board whether a creation is busy: it says so from the
// moment the task is stored, and each making tick sets it to the making side's own answer.
TEST_F(MakingTick, TheActivityBoardHoldsTheCreationFromItsTaskToTheTickThatEndsIt) {
    const auto on_board = [] { return marrowick::is_under_way(marrowick::Activity::Creation); };
    creation().set_scripts({});
    // Stores the task directly inside a tick, so that the board can be read before the making step
    // of that same tick has had a chance to set it.
    in_tick([&] {
        const marrowick::CreationTask task = creation_task(CreationKind::Object, kModel, kYard);
        ASSERT_EQ(show(marrowick::start_creation_task(base(), task)), "ok");
        EXPECT_TRUE(on_board()) << "stored, before this tick's making step";
    });
    creation().set_scripts({block});
    frames(1);
    ASSERT_EQ(world.creations.requests.size(), 1u);
    in_tick([&] { EXPECT_TRUE(marrowick::is_creation_busy()); });
    EXPECT_TRUE(on_board()) << "being built";
    // These frames let the watch see the finished task; the making side's answer and the board
    // must then change together.
    frames(4);
    in_tick([&] { EXPECT_FALSE(marrowick::is_creation_busy()); });
    EXPECT_FALSE(on_board()) << "made";
}

TEST_F(MakingTick, AHeldSlotIsLeftForALaterTick) {
    creation().set_scripts({});
    ASSERT_EQ(show(ask(creation_task(CreationKind::Object, kModel, kYard))), "ok");
    clock.advance(std::chrono::seconds(10));
    // Its time is up while a game thread holds the slot: the tick does not wait for it.
    EXPECT_TRUE(ends_while_the_slot_is_held([&] { frames(1); }))
        << "the making tick waited for the slot";
    // The tick that found the slot held neither dropped the task nor logged anything. The next
    // frame does both without more time passing, so the expiry is only postponed.
    EXPECT_THAT(making_lines(), ::testing::IsEmpty());
    frames(1);
    EXPECT_THAT(making_lines(), ElementsAre(::testing::HasSubstr("was not asked for")));
}

}  // namespace
