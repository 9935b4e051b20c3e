// The world of the current home between edits, against the double's interiors and creation
// tasks: the game's copy of a moved built piece confirmed (the piece takes it, and it is shown
// and tinted), a finished piece that nothing waits for claimed and deleted, a copy that no
// creation makes any longer given up with its piece put back, and the world reset to the places
// kept with the other places' changes taken back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>

#include "built/model_hides.hpp"
#include "game/game_build.hpp"
#include "home/world/piece_moves.hpp"
#include "home/world/world_upkeep.hpp"
#include "making/creation_tasks.hpp"
#include "props/furnishings.hpp"
#include "props/made_pieces.hpp"
#include "support/unit/making_world.hpp"

namespace {

using marrowick::KeyedPiece;
using marrowick::Pose;
using marrowick::Vector3;
using testing::ElementsAre;
using testing::IsEmpty;

// `kSofa` serves as table key, shape key and entity model, so the three lookups meet on one value.
constexpr uint64_t kSofa = 0x50FA;
constexpr Vector3 kAnchor{100, 100, 10};
constexpr uint32_t kTag = 0x7A6;
// Where the sofa's model hide lies: the middle of its box.
constexpr sim::Vector3 kSofaMiddle{1, 1, 0.4f};

// Turns a status into text, so that a comparison checks the exact reason and a failing test prints
// it.
std::string show(const marrowick::Status& status) {
    return status ? "ok" : "error: " + status.error();
}

// Each test starts from one interior holding one sofa, already scanned into `home` as its only
// live piece. The tests then drive it through `move` and `confirm`, which compare as plain text.
class WorldUpkeep : public testing_support::MakingTest {
protected:
    WorldUpkeep() {
        {
            marrowick::FurnishingsTable& table = marrowick::furnishings_table();
            // The table is reached by reference and has its own lock, so it is replaced under that
            // lock. Assigning the whole map also drops entries that were there before.
            std::unique_lock lock(table.lock);
            table.map = {{kSofa, {"sofa", marrowick::FurnitureKind{"Sofa", false}, false, true}}};
        }
        // The box runs from -0.5 to 0.5 in y and from 0 to 0.8 in z. With the sofa placed at (1,
        // 1, 0), its middle is (1, 1, 0.4), the point the hide checks use.
        world.models.shapes[static_cast<uint32_t>(kSofa)] = {{-1, -0.5f, 0}, {1, 0.5f, 0.8f}};
        sim::PoolInterior pool;
        pool.entities = {{{0, 0, 0, 1}, kSofa, {1, 1, 0}, 0, kTag}};
        // The pool hands out the id here, and both the world's interior entry and the scan need
        // it, so this comes first.
        interior = game.game->interiors.add(pool);
        world.interiors.push_back({{-50, -50, -10}, {50, 50, 20}, interior});
        world.entities.rooms.push_back({{-50, -50, -10}, {50, 50, 20}, 4});
        // ASSERT_TRUE contains a return, which a constructor does not allow, so it sits in a
        // lambda. It leaves only that lambda; after a failed scan, `at(0)` below throws on an
        // empty list instead of reading past it.
        in_tick([&] {
            ASSERT_TRUE(marrowick::scan_home_pieces(home, base(), interior, kAnchor, std::nullopt));
        });
        sofa = {home.live_pieces.at(0).key, home.live_pieces.at(0).code};
    }
    // Runs the move inside a tick and gives one of three answers: "done", "waiting" for any other
    // outcome, or the error's text.
    std::string move(const Pose& target) {
        std::string answer;
        in_tick([&] {
            auto moved = marrowick::move_piece(home, base(), sofa, target);
            answer = !moved ? "error: " + moved.error()
                            : (*moved == marrowick::MoveOutcome::Done ? "done" : "waiting");
        });
        return answer;
    }
    std::string confirm() {
        std::string answer;
        in_tick([&] { answer = show(marrowick::confirm_piece_copies(home)); });
        return answer;
    }
    // Collects the third argument of each recorded call whose first two are the entity's index and
    // tag. Calls on other entities are left out, so ElementsAre also proves that there was exactly
    // one call.
    std::vector<uint64_t> calls_on(const sim::EntityHandle& entity, uint64_t hash) {
        std::vector<uint64_t> values;
        for (const sim::NativeCallRecord& call : natives().calls_of(hash)) {
            if (call.arguments[0] == entity.index && call.arguments[1] == entity.tag) {
                values.push_back(call.arguments[2]);
            }
        }
        return values;
    }

    marrowick::HomeWorld home;
    uint32_t interior = 0;
    KeyedPiece sofa;
};

TEST_F(WorldUpkeep, TheGamesCopyOfAMovedPieceIsConfirmedShownAndTinted) {
    const Pose elsewhere{{3, 2, 0}, 90};
    // Nothing stands at the target yet, so the first move only waits for a copy; the frames that
    // follow let the double finish it before `confirm` looks for it.
    ASSERT_EQ(move(elsewhere), "waiting");
    frames(6);
    EXPECT_EQ(confirm(), "ok");
    EXPECT_EQ(home.pending_creation, std::nullopt);
    ASSERT_TRUE(home.live_pieces[0].entity);
    const sim::EntityHandle copy{home.live_pieces[0].entity->index,
                                 home.live_pieces[0].entity->tag};
    // The live piece and the recorded change must name the same entity, or later moves and resets
    // would act on different ones.
    EXPECT_EQ(home.changed_pieces.at(0).piece.entity, home.live_pieces[0].entity);
    EXPECT_THAT(calls_on(copy, sim::native::kEntitySecondSetting.hash), ElementsAre(1u));
    EXPECT_THAT(calls_on(copy, sim::native::kEntitySetting.hash), ElementsAre(1u));
    EXPECT_THAT(calls_on(copy, sim::native::kEntityTint.hash), ElementsAre(kTag))
        << "the piece's word";
    // Asking for the same pose again now ends at once, because the confirmed copy is already
    // there. Before the confirmation the same call answered "waiting".
    EXPECT_EQ(move(elsewhere), "done") << "the copy stands at the move's place";
    EXPECT_EQ(world.entities.find(copy)->position, (sim::Vector3{3, 2, 0}));
    EXPECT_FALSE(world.entities.find(copy)->deleted);
}

TEST_F(WorldUpkeep, AFinishedPieceThatNothingWaitsForIsClaimedAndDeleted) {
    marrowick::register_piece_creation_receivers();
    // The task is asked for directly and not through `move`, so `home` has no pending creation
    // that could take the finished piece.
    ASSERT_TRUE(
        ask(testing_support::creation_task(marrowick::CreationKind::HomePiece, kSofa, {9, 9, 0})));
    frames(6);
    ASSERT_EQ(world.creations.requests.size(), 1u);
    sim::Entity* stray = made_entity(world.creations.requests[0]);
    ASSERT_NE(stray, nullptr);
    // Clearing away a stray piece is not a failure: the answer is still "ok", and the entity must
    // be both claimed and deleted.
    EXPECT_EQ(confirm(), "ok");
    EXPECT_TRUE(stray->claimed) << "claimed with the entity's two cells, 1 and 1";
    EXPECT_TRUE(stray->deleted);
}

TEST_F(WorldUpkeep, ACopyThatNoCreationMakesAnyLongerIsGivenUpAndItsPiecePutBack) {
    ASSERT_EQ(move(Pose{{3, 2, 0}, 90}), "waiting");
    // The original is hidden as soon as the move waits, not when the copy arrives. Giving up must
    // therefore lift this hide, or the sofa would vanish altogether.
    EXPECT_FALSE(world.model_hides.is_drawn(kSofa, kSofaMiddle));
    frames(6);
    // Somebody else took the finished piece: nothing is finished, and nothing is busy.
    in_tick([] { ASSERT_TRUE(marrowick::take_home_creation()); });
    EXPECT_EQ(confirm(), "error: The game did not confirm the copy");
    EXPECT_EQ(home.pending_creation, std::nullopt);
    EXPECT_THAT(home.changed_pieces, IsEmpty());
    EXPECT_TRUE(world.model_hides.is_drawn(kSofa, kSofaMiddle)) << "the game's sofa again";
    // After the copy is given up, the same move is refused and does not start another creation.
    EXPECT_EQ(move(Pose{{3, 2, 0}, 90}), "error: Restart before moving this piece");
}

TEST_F(WorldUpkeep, TheResetKeepsTheChangesOfThePlacesKeptAndTakesBackTheOthers) {
    ASSERT_EQ(move(Pose{{3, 2, 0}, 90}), "waiting");
    frames(6);
    ASSERT_EQ(confirm(), "ok");
    ASSERT_EQ(move(Pose{{3, 2, 0}, 90}), "done");

    // The anchor given here is the one the piece was scanned with, so the change and its hide
    // survive, while the list of live pieces is emptied regardless.
    in_tick([&] { marrowick::reset_home_world(home, std::nullopt, kAnchor); });
    EXPECT_THAT(home.live_pieces, IsEmpty());
    EXPECT_EQ(home.changed_pieces.size(), 1u) << "its room point is kept";
    EXPECT_FALSE(world.model_hides.is_drawn(kSofa, kSofaMiddle));

    // Neither argument matches the sofa's anchor now, so its change is dropped and the game's own
    // sofa is drawn again.
    in_tick([&] { marrowick::reset_home_world(home, Vector3{1, 2, 3}, std::nullopt); });
    EXPECT_THAT(home.changed_pieces, IsEmpty());
    EXPECT_TRUE(world.model_hides.is_drawn(kSofa, kSofaMiddle)) << "taken back";
}

}  // namespace
