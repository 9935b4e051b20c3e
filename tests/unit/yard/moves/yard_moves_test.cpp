// The yard move in the game double: the load at start-up, the replay of a saved move through
// its stages as the statuses show them (each logged once), the copy's creation that the game
// never confirms, the editor's opening, the owner away, a copy that the game nudged, a copy that
// the move no longer recognises, and the home sold (its move cleared, not while another game
// writes the move file).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "lib/activity_board.hpp"
#include "support/held_lock.hpp"
#include "support/unit/yard_world.hpp"
#include "yard/moves/yard_moves.hpp"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The bench moved 2 m east and 3 m north of the pad: to (102, 48, 10).
constexpr int64_t kEast = 20;
constexpr int64_t kNorth = 30;
const std::string kPlaced = "Placed at [102.000, 48.000, 10.000], tint 3, neighbour intact";

class YardMoves : public testing_support::YardWorld {
protected:
    void load_with_move() {
        save_move(kEast, kNorth);
        ASSERT_EQ(load(), "survey for 1a2b0001, saved move true");
    }
    void place() {
        load_with_move();
        ASSERT_TRUE(step_until(kPlaced)) << fmt::format("{}", fmt::join(yard_lines(), "\n"));
    }
};

TEST_F(YardMoves, TheLoadAndItsRefusals) {
    EXPECT_EQ(load(), "survey for 1a2b0001, saved move false");
    EXPECT_EQ(marrowick::load_yard(tables.path(), true, base()).error(), "already loaded");
}

TEST_F(YardMoves, ALoadWithoutItsTables) {
    auto loaded = [&](bool tables_loaded) {
        auto answer = marrowick::load_yard(tables.path(), tables_loaded, base());
        return answer ? *answer : answer.error();
    };
    EXPECT_EQ(loaded(false), "door and parking surveys required");
    std::filesystem::remove(tables.file("parking.tsv"));
    EXPECT_EQ(loaded(true), "door and parking surveys required");
    std::filesystem::remove(tables.file("yard.tsv"));
    EXPECT_EQ(loaded(true), "no yard survey");
    tables.write("yard.tsv", "# marrowick yard 1\n");
    tables.write("parking.tsv", "# marrowick parking 1\n");
    EXPECT_EQ(loaded(true), "missing source");
    tables.write("yard.tsv", survey_text());
    save_move(1, 2);
    tables.write("yard.tsv", survey_text() + "path\t91\t41\t109\t41\t0.5\n");
    const std::string saved = testing_support::read_text(move_path());
    EXPECT_EQ(loaded(true), "yard record damaged or survey changed");
    EXPECT_EQ(testing_support::read_text(move_path()), saved) << "the file stays";
}

TEST_F(YardMoves, ASavedMoveIsReplayedStageByStage) {
    place();
    EXPECT_THAT(yard_lines(), ElementsAre("yard: Replaying saved move", "yard: Preview created",
                                          "yard: Checking replacement", "yard: " + kPlaced));
    ASSERT_EQ(copies().size(), 1u);
    const sim::Entity& copy = *copies()[0];
    EXPECT_EQ(copy.position, (sim::Vector3{102, 48, 10}));
    EXPECT_EQ(copy.tint, kBenchTint);
    EXPECT_FALSE(world.model_hides.is_drawn(kBench, kSource)) << "the source is hidden";
    EXPECT_TRUE(world.model_hides.is_drawn(kBench, kNeighbour));
    EXPECT_FALSE(marrowick::is_yard_edit_under_way()) << "a placed move is no edit under way";
    // Watched from then on, with nothing new to log.
    for (int k = 0; k < 10; ++k)
        step();
    EXPECT_EQ(yard_lines().size(), 4u);
    EXPECT_EQ(copies().size(), 1u);
}

TEST_F(YardMoves, TheAwaitedCopyIsTakenAtTheTickItIsMadeThoughTheStepIsNotDue) {
    load_with_move();
    ASSERT_TRUE(step_until("Replaying saved move"));
    // The next due step is 3 s away; the clock stands still and the copy is taken all the same.
    for (int k = 0; k < 10 && yard_lines().back() != "yard: Preview created"; ++k)
        step(0);
    EXPECT_EQ(yard_lines().back(), "yard: Preview created");
}

TEST_F(YardMoves, TheSourceShownAgainHasItsHideReapplied) {
    place();
    world.model_hides.hides.clear();  // the game draws the source again
    ASSERT_TRUE(step_until("Reapplied hide with existing copy"));
    ASSERT_TRUE(step_until(kPlaced));
    EXPECT_FALSE(world.model_hides.is_drawn(kBench, kSource));
}

TEST_F(YardMoves, ACopyTheGameRemovedIsReplayedAfresh) {
    place();
    copies()[0]->present = false;
    ASSERT_TRUE(step_until("Original retained, preview removed"));
    EXPECT_TRUE(world.model_hides.is_drawn(kBench, kSource)) << "the source is shown again";
    copies()[0]->deleted = true;
    ASSERT_TRUE(step_until("Replaying saved move", 10));
}

TEST_F(YardMoves, ACreationNeverConfirmedBlocksTheReplayUntilRestart) {
    world.creations.give_no_task = true;
    load_with_move();
    ASSERT_TRUE(step_until("Replaying saved move"));
    // Within 3 whole seconds it still waits.
    step(2.9);
    EXPECT_THAT(yard_lines(), ElementsAre("yard: Replaying saved move"));
    step(0.1);
    EXPECT_THAT(yard_lines(), ElementsAre("yard: Replaying saved move",
                                          "yard: unconfirmed creation, restart before editing"));
    world.creations.give_no_task = false;
    for (int k = 0; k < 10; ++k)
        step(1);
    EXPECT_EQ(yard_lines().size(), 2u) << "no replay again";
    EXPECT_THAT(copies(), IsEmpty());
}

TEST_F(YardMoves, TheEditorOpeningRemovesAPreviewAndKeepsAPlacedMove) {
    load_with_move();
    ASSERT_TRUE(step_until("Preview created"));
    marrowick::publish_home_editor(true);
    ASSERT_TRUE(step_until("Original retained, preview removed"));
    EXPECT_THAT(copies(), IsEmpty());
    EXPECT_TRUE(world.model_hides.is_drawn(kBench, kSource));
    marrowick::publish_home_editor(false);
    ASSERT_TRUE(step_until(kPlaced, 60));
    marrowick::publish_home_editor(true);
    for (int k = 0; k < 10; ++k)
        step();
    EXPECT_EQ(yard_lines().back(), "yard: " + kPlaced);
    EXPECT_EQ(copies().size(), 1u);
    EXPECT_FALSE(world.model_hides.is_drawn(kBench, kSource));
}

TEST_F(YardMoves, TheOwnerAwayStartsNoReplayAndKeepsAPlacedMove) {
    // 26 m from the source on the ground plane (on the lot's line, off the lot).
    player().position = {95, 71, 11};
    load_with_move();
    for (int k = 0; k < 10; ++k)
        step(1);
    EXPECT_THAT(yard_lines(), IsEmpty());
    player().position = kOnLot;
    ASSERT_TRUE(step_until(kPlaced));
    player().position = {95, 71, 11};
    for (int k = 0; k < 10; ++k)
        step(1);
    EXPECT_EQ(yard_lines().back(), "yard: " + kPlaced);
    EXPECT_EQ(copies().size(), 1u);
}

TEST_F(YardMoves, ACopyThatNoLongerAnswersAsItsOwnIsNeverDeleted) {
    place();
    // The survey changes on disk: the move is taken back, but the copy's handle now answers
    // another model.
    tables.write("yard.tsv", survey_text() + "# edited\n");
    const uint64_t model = copies()[0]->model;
    sim::Entity& copy = *copies()[0];
    copy.model = 0x1234;
    ASSERT_TRUE(step_until("survey or lot no longer available"));
    ASSERT_TRUE(step_until("unconfirmed copy identity or pose"));
    for (int k = 0; k < 10; ++k)
        step();
    EXPECT_FALSE(copy.deleted);
    EXPECT_FALSE(copy.claimed);
    EXPECT_TRUE(world.model_hides.is_drawn(kBench, kSource)) << "the source is shown again";
    EXPECT_TRUE(marrowick::is_yard_edit_under_way());
    // Its own again, it is removed.
    copy.model = model;
    ASSERT_TRUE(step_until("Original retained, preview removed"));
    EXPECT_THAT(copies(), IsEmpty());
}

TEST_F(YardMoves, ACopyTheGameNudgedIsKnownByItsHandleAndDeleted) {
    place();
    // Pushed 4 cm off its target: the watch refuses it, and the removal takes it all the same.
    sim::Entity& copy = *copies()[0];
    copy.position.x += 0.04f;
    ASSERT_TRUE(step_until("unconfirmed copy identity or pose"));
    ASSERT_TRUE(step_until("Original retained, preview removed"))
        << fmt::format("{}", fmt::join(yard_lines(), "\n"));
    EXPECT_TRUE(copy.deleted);
    EXPECT_TRUE(world.model_hides.is_drawn(kBench, kSource)) << "the source is shown again";
    EXPECT_FALSE(marrowick::is_yard_edit_under_way()) << "the removal has ended";
    // The move is replayed afresh and stands again, with one copy.
    const auto placed_lines = [&] {
        const std::vector<std::string> lines = yard_lines();
        return std::count(lines.begin(), lines.end(), "yard: " + kPlaced);
    };
    for (int k = 0; k < 40 && placed_lines() < 2; ++k)
        step();
    EXPECT_EQ(placed_lines(), 2);
    ASSERT_EQ(copies().size(), 1u);
    EXPECT_EQ(copies()[0]->position, (sim::Vector3{102, 48, 10}));
}

TEST_F(YardMoves, AHomeNoLongerOwnedClearsTheSavedMove) {
    std::ofstream(game.save_folder + "/marrowick-owned.tsv")
        << "# marrowick owned 1: time, key, price, name\n";
    load_with_move();
    step();
    EXPECT_THAT(yard_lines(),
                ElementsAre("yard: Cleared saved move", "yard: Ownership ended, clearing move"));
    EXPECT_FALSE(std::filesystem::exists(move_path()));
}

// While another game holds the move file's lock, the saved move is not cleared; it is once the
// lock is let go.
TEST_F(YardMoves, ASavedMoveIsNotClearedWhileAnotherGameWritesIt) {
    std::ofstream(game.save_folder + "/marrowick-owned.tsv")
        << "# marrowick owned 1: time, key, price, name\n";
    load_with_move();
    {
        const testing_support::LockHeldElsewhere other(game.save_folder + "/marrowick-yard.lock");
        ASSERT_TRUE(other.held());
        step();
        EXPECT_THAT(yard_lines(),
                    ElementsAre("yard: marrowick-yard.tsv is being written by another game"));
        EXPECT_TRUE(std::filesystem::exists(move_path()));
    }
    step();
    EXPECT_EQ(yard_lines().back(), "yard: Ownership ended, clearing move");
    EXPECT_FALSE(std::filesystem::exists(move_path()));
}

TEST_F(YardMoves, AMovedSourceIsNotReplayed) {
    source().position.x += 0.04f;
    load_with_move();
    ASSERT_TRUE(step_until("surveyed position, heading or tint changed"));
    for (int k = 0; k < 5; ++k)
        step(3);
    EXPECT_THAT(yard_lines(), ElementsAre("yard: surveyed position, heading or tint changed"));
    EXPECT_THAT(copies(), IsEmpty());
}

}  // namespace
