// The outside edit steps in the game double: the visit interval, a saved hide and a saved move
// made real on the owned lot and taken back when the place is sold, a copy the game nudged known
// by its handle (before its confirmation and after the sale), a failed restore that writes its
// row back, and a copy never delivered.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "lib/activity_board.hpp"
#include "owned/owned_keys.hpp"
#include "support/unit/yard_world.hpp"
#include "yard/outside/outside_state.hpp"
#include "yard/outside/outside_steps.hpp"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(OutsideVisitInterval, SpreadOverAboutASecond) {
    const std::pair<size_t, int> cases[] = {{1, 200},  {2, 600},  {3, 400},
                                            {10, 120}, {20, 120}, {2000, 120}};
    for (const auto& [edits, milliseconds] : cases) {
        EXPECT_EQ(marrowick::outside_visit_interval(edits).count(), milliseconds) << edits;
    }
}

// A planter of the game on the lot, its saved ray straight down onto its top.
constexpr uint64_t kPlanter = 0x91a7'0000'0000'7171;
constexpr sim::Vector3 kPlanterAt{105, 52, 10};
const std::string kHideRow = "1a2b0001\t9\t105\t52\t10\t0\t5\t105\t52\t10.6\t0\t0\t-1";
const std::string kMoveRow = kHideRow + "\t104\t44\t10\t90";

class OutsideSteps : public testing_support::YardWorld {
protected:
    OutsideSteps() {
        world.models.shapes[static_cast<uint32_t>(kPlanter)] = {{-0.3f, -0.3f, 0},
                                                                {0.3f, 0.3f, 0.6f}};
        sim::Entity planter;
        planter.type = sim::kObjectType;
        planter.static_object = true;
        planter.model = kPlanter;
        planter.position = kPlanterAt;
        planter.tint = 5;
        planter.tinted = true;
        planter_handle = world.entities.add(planter).handle;
    }
    void load_rows(const std::string& rows) {
        std::string text = "# marrowick outside 1\n" + rows;
        const std::string model = fmt::format("{:016x}", kPlanter);
        for (size_t at = text.find("\t9\t"); at != std::string::npos; at = text.find("\t9\t"))
            text.replace(at, 3, "\t" + model + "\t");
        std::ofstream(outside_path()) << text;
        ASSERT_EQ(load(), "survey for 1a2b0001, saved move false");
        auto loaded = marrowick::load_outside_edits(base(), true);
        ASSERT_TRUE(loaded.has_value()) << loaded.error();
    }
    std::string outside_path() const { return game.save_folder + "/marrowick-outside.tsv"; }
    bool planter_hidden() { return !world.model_hides.is_drawn(kPlanter, kPlanterAt); }
    std::vector<sim::Entity*> planter_copies() {
        std::vector<sim::Entity*> found;
        for (sim::Entity& entity : world.entities.all()) {
            if (static_cast<uint32_t>(entity.model) == static_cast<uint32_t>(kPlanter) &&
                !entity.deleted && entity.handle != planter_handle) {
                found.push_back(&entity);
            }
        }
        return found;
    }
    template <class Done>
    bool steps_until(Done done, int most = 40) {
        for (int k = 0; k < most && !done(); ++k)
            step(0.25);
        return done();
    }
    void sell() {
        std::ofstream(game.save_folder + "/marrowick-owned.tsv")
            << "# marrowick owned 1: time, key, price, name\n";
        // What the owned keys' watcher does when the file changes.
        marrowick::forget_owned_keys();
    }
    std::vector<std::string> outside_lines() const { return lines("outside: "); }
    sim::EntityHandle planter_handle;
};

TEST_F(OutsideSteps, AHideIsAppliedAndRestoredWhenThePlaceIsSold) {
    load_rows(kHideRow + "\n");
    ASSERT_TRUE(steps_until([&] { return planter_hidden(); }));
    for (int k = 0; k < 8; ++k)
        step(0.25);
    EXPECT_TRUE(planter_hidden()) << "kept in effect";
    EXPECT_THAT(outside_lines(), IsEmpty());
    sell();
    ASSERT_TRUE(steps_until([&] { return !planter_hidden(); }))
        << fmt::format("{}", fmt::join(game.host.log_texts(), "\n"));
    for (int k = 0; k < 8; ++k)
        step(0.25);
    EXPECT_THAT(outside_lines(), ElementsAre("outside: 1a2b0001 Restored original"));
    EXPECT_EQ(testing_support::read_text(outside_path()), "# marrowick outside 1\n");
}

TEST_F(OutsideSteps, AMoveMakesItsCopyAndTheSaleTakesItBack) {
    load_rows(kMoveRow + "\n");
    ASSERT_TRUE(steps_until([&] { return planter_hidden(); }))
        << fmt::format("{}", fmt::join(outside_lines(), "\n"));
    ASSERT_EQ(planter_copies().size(), 1u);
    EXPECT_EQ(planter_copies()[0]->position, (sim::Vector3{104, 44, 10}));
    EXPECT_EQ(planter_copies()[0]->tint, 5u);
    for (int k = 0; k < 8; ++k)
        step(0.25);
    EXPECT_EQ(planter_copies().size(), 1u);
    sell();
    ASSERT_TRUE(steps_until([&] { return !planter_hidden(); }));
    EXPECT_THAT(planter_copies(), IsEmpty());
    EXPECT_THAT(outside_lines(), ElementsAre("outside: 1a2b0001 Restored original"));
}

TEST_F(OutsideSteps, AHeldStepGoesOnAtEveryTickThoughTheNextVisitIsNotDue) {
    load_rows(kMoveRow + "\n");
    ASSERT_TRUE(steps_until([] { return marrowick::is_outside_edit_under_way(); }));
    // From the tick that starts the step the clock stands still, the next visit 200 ms away:
    // the copy is asked for, taken and put in its place all the same.
    const auto placed = [&] {
        const std::vector<sim::Entity*> copies = planter_copies();
        return copies.size() == 1 && copies[0]->position == sim::Vector3{104, 44, 10};
    };
    for (int k = 0; k < 10 && !placed(); ++k)
        step(0);
    EXPECT_TRUE(placed());
}

TEST_F(OutsideSteps, ASoldPlaceWhoseCopyWasNudgedIsRestoredAtTheFirstTry) {
    load_rows(kMoveRow + "\n");
    ASSERT_TRUE(
        steps_until([&] { return planter_hidden() && !marrowick::is_outside_edit_under_way(); }));
    sim::Entity& copy = *planter_copies()[0];
    // Pushed 4 cm and turned a little by the game: off its saved pose, still the program's own.
    copy.position.x += 0.04f;
    copy.heading += 0.05f;
    sell();
    natives().clear_calls();
    // One visit, well before a failed undo's first wait of 3 s would have ended.
    ASSERT_TRUE(steps_until([&] { return copy.deleted; }, 4));
    EXPECT_EQ(natives().calls_of(sim::native::kEntityDelete.hash).size(), 1u);
    EXPECT_FALSE(planter_hidden()) << "the game's object is shown again";
    EXPECT_THAT(planter_copies(), IsEmpty());
    EXPECT_EQ(testing_support::read_text(outside_path()), "# marrowick outside 1\n");
    EXPECT_THAT(outside_lines(), ElementsAre("outside: 1a2b0001 Restored original"));
}

TEST_F(OutsideSteps, ACopyNudgedBeforeItsConfirmationIsDeletedAndTheMoveMadeAgain) {
    load_rows(kMoveRow + "\n");
    const auto at_destination = [&] {
        const std::vector<sim::Entity*> copies = planter_copies();
        return copies.size() == 1 && copies[0]->position == sim::Vector3{104, 44, 10};
    };
    ASSERT_TRUE(steps_until(at_destination));
    sim::Entity& nudged = *planter_copies()[0];
    nudged.position.x += 0.04f;
    ASSERT_TRUE(steps_until([&] { return !outside_lines().empty(); }));
    EXPECT_THAT(outside_lines(),
                ElementsAre("outside: 1a2b0001 outdoor copy changed, refusing to touch it"));
    EXPECT_TRUE(nudged.deleted) << "not left standing beside the game's object";
    EXPECT_FALSE(planter_hidden());
    // Nothing blocks the moves: the edit is made again with a fresh copy.
    ASSERT_TRUE(steps_until(
        [&] { return planter_hidden() && !marrowick::is_outside_edit_under_way(); }, 80))
        << fmt::format("{}", fmt::join(outside_lines(), "\n"));
    ASSERT_EQ(planter_copies().size(), 1u);
    EXPECT_NE(planter_copies()[0], &nudged);
    EXPECT_EQ(planter_copies()[0]->position, (sim::Vector3{104, 44, 10}));
    EXPECT_THAT(outside_lines(),
                ElementsAre("outside: 1a2b0001 outdoor copy changed, refusing to touch it"));
}

TEST_F(OutsideSteps, AFailedRestoreWritesItsRowBack) {
    load_rows(kMoveRow + "\n");
    ASSERT_TRUE(steps_until([&] { return planter_hidden(); }));
    const std::string saved = testing_support::read_text(outside_path());
    // The copy's handle now answers another model: the program no longer knows it as its own.
    sim::Entity& copy = *planter_copies()[0];
    copy.model = 0x1234;
    sell();
    for (int k = 0; k < 12; ++k)
        step(0.25);
    EXPECT_THAT(outside_lines(),
                Contains("outside: 1a2b0001 outdoor copy changed, refusing to touch it"));
    EXPECT_EQ(testing_support::read_text(outside_path()), saved) << "the row is back";
    EXPECT_FALSE(copy.deleted) << "an unrecognised copy is never deleted";
}

TEST_F(OutsideSteps, ASoldPlaceWhoseUndoFailsKeepsItsRowUntouchedAndTriesAgainLater) {
    load_rows(kMoveRow + "\n");
    // The move in effect: hidden, and its step over.
    ASSERT_TRUE(
        steps_until([&] { return planter_hidden() && !marrowick::is_outside_edit_under_way(); }));
    const std::string saved = testing_support::read_text(outside_path());
    struct stat before {};
    ASSERT_EQ(::stat(outside_path().c_str(), &before), 0);
    sim::Entity& copy = *planter_copies()[0];
    const sim::EntityHandle copy_handle = copy.handle;
    // How often the undo asks after the copy: twice an attempt (its own ask and the check's).
    const auto asks = [&] {
        size_t count = 0;
        for (const sim::NativeCallRecord& call :
             natives().calls_of(sim::native::kEntityPresent.hash)) {
            count += call.arguments[0] == copy_handle.index && call.arguments[1] == copy_handle.tag;
        }
        return count;
    };
    copy.model = 0x1234;  // its handle answers another model: no longer recognised
    sell();
    natives().clear_calls();
    // A minute of visits, one every 200 ms: the failing undo is tried at 0, 3, 9, 21 and 45 s.
    for (int k = 0; k < 240; ++k)
        step(0.25);
    EXPECT_EQ(asks(), 2u * 5u);
    EXPECT_THAT(outside_lines(),
                ElementsAre("outside: 1a2b0001 outdoor copy changed, refusing to touch it"));
    struct stat after {};
    ASSERT_EQ(::stat(outside_path().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "never removed and written back";
    EXPECT_EQ(testing_support::read_text(outside_path()), saved);
    EXPECT_FALSE(std::filesystem::exists(game.save_folder + "/marrowick-outside.tmp"));
    EXPECT_FALSE(copy.deleted) << "an unrecognised copy is never deleted";
    EXPECT_TRUE(planter_hidden()) << "nor is the game's object shown beside it";

    // Its own again, the copy waits out the wait that the last failure set (48 s), then goes,
    // and only then does the row.
    copy.model = kPlanter;
    natives().clear_calls();
    for (int k = 0; k < 4 * 20; ++k)
        step(0.25);
    EXPECT_EQ(asks(), 0u);
    EXPECT_EQ(testing_support::read_text(outside_path()), saved);
    ASSERT_TRUE(steps_until([&] { return planter_copies().empty(); }, 4 * 60));
    EXPECT_FALSE(planter_hidden());
    step(0.25);
    EXPECT_EQ(testing_support::read_text(outside_path()), "# marrowick outside 1\n");
    EXPECT_THAT(outside_lines(), ElementsAre("outside: 1a2b0001 outdoor copy changed, refusing to "
                                             "touch it",
                                             "outside: 1a2b0001 Restored original"));
}

TEST_F(OutsideSteps, ACopyNeverDeliveredBlocksMovesButNotHides) {
    world.creations.give_no_task = true;
    load_rows(kMoveRow + "\n");
    ASSERT_TRUE(steps_until([&] { return !outside_lines().empty(); }));
    EXPECT_THAT(
        outside_lines(),
        ElementsAre("outside: 1a2b0001 unconfirmed creation, restart before moving objects"));
    world.creations.give_no_task = false;
    for (int k = 0; k < 20; ++k)
        step(0.25);
    EXPECT_THAT(outside_lines(),
                Contains("outside: 1a2b0001 unconfirmed copy, restart before moving objects"));
    EXPECT_THAT(planter_copies(), IsEmpty());
    EXPECT_FALSE(planter_hidden());
}

}  // namespace
