// The session's edits of a real piece of the double's interior: a set object that the game
// settles some frames after it was moved. An edit enters the history (and the undo and redo
// entries move between the stacks) only once the world shows it; its deadlines (7 s from the
// first move asked for while dragging, 2 s from a release, 0.65 s from a move that took effect)
// end in "Furniture is busy" or "Could not place here. Try a clear spot."; an undo that brings
// back a bought piece asks for the funds again; Esc takes back the innermost thing first; the
// toolbar's save state and amount due; and the preview and outline checks.
//
// Sections:
//   1. The world of an interior with one set object
//   2. The history and the world's confirmation
//   3. Deadlines
//   4. Funds, Esc and the views
//   5. Previews, outlines and the restore

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>

#include "game/game_build.hpp"
#include "home/bill/furniture_bill.hpp"
#include "home/session/edit_session.hpp"
#include "lib/folders.hpp"
#include "support/temp_dir.hpp"
#include "support/unit/making_world.hpp"

namespace {

using marrowick::CurrentEdit;
using marrowick::DragTag;
using marrowick::EditorAction;
using marrowick::EditSession;
using marrowick::HistoryMode;
using marrowick::PieceEdit;
using marrowick::PieceKey;
using marrowick::Pose;
using marrowick::Vector3;
using testing::Contains;
using testing::HasSubstr;
namespace action = marrowick::editor_action;

// ---- 1. The world of an interior with one set object -------------------------------------------

constexpr uint32_t kHome = 0x1a2b0001;
constexpr uint32_t kInterior = 0x4011;
constexpr Vector3 kRoom{100, 100, 10};
constexpr uint64_t kChair = 0xC4A1;
constexpr Vector3 kChairAt{1, 2, 0};
constexpr uint64_t kPayer = 0x1100;

// The fixture for a session inside an interior whose single set object, the chair, is a live
// entity of the double. A test changes the session, steps it, and then reads three places that
// must agree: the session's stacks, the layout's rows and the chair entity itself.
class EditProgress : public testing_support::MakingTest {
protected:
    EditProgress() {
        ::setenv(marrowick::pick_data_dir_variable().c_str(), save.path().c_str(), 1);
        world.follow_frames(game.game->scripts);
        // The interior and its room share one box of 80 by 80 m, so the chair, the player and
        // every place the tests move a piece to or look for one at lie inside both.
        world.interiors.push_back({{-40, -40, -5}, {40, 40, 20}, kInterior});
        world.entities.rooms.push_back({{-40, -40, -5}, {40, 40, 20}, 7});
        // Shapes are looked up by a 32-bit model while a piece holds 64 bits; kChair fits in the
        // lower half, so the cast loses nothing.
        world.models.shapes[static_cast<uint32_t>(kChair)] = {{-0.3f, -0.3f, 0}, {0.3f, 0.3f, 1}};
        world.entities.player().position = {0, -3, 1};
        // The player's inventory must be known before an account can be opened in it. The funds
        // test later overwrites the 1000 of this checking account for each of its cases.
        world.inventories.inventory_of = {{sim::kFirstProtagonist, kPayer}};
        checking = world.inventories.open_accounts(kPayer, 1000);
        sim::Entity chair;
        chair.type = sim::kObjectType;
        chair.model = kChair;
        chair.position = {kChairAt.x, kChairAt.y, kChairAt.z};
        chair_handle = world.entities.add(chair).handle;
        marrowick::LivePiece piece;
        // The live piece refers to the entity by index and tag, which is how a move of the piece
        // reaches the chair that chair_entity() reads.
        piece.entity = marrowick::EntityHandle{chair_handle.index, chair_handle.tag};
        // Instance id 0 marks a piece built into the interior; added pieces have their own id,
        // such as the 4 used further down. The position in the key is the place the piece started
        // from and stays the same when its pose changes.
        piece.key = PieceKey{kChairAt, 0, 0, kChair, kRoom, 0x5E7A};
        piece.pose = Pose{kChairAt, 0};
        home.live_pieces.push_back(piece);
        // The visit names the same interior and room as the chair's key. The last value, false,
        // says that the player is not on the lot.
        visit = {
            "Home", {marrowick::PropertySource::Home, 100, 300000}, base(), kHome, kInterior, kRoom,
            false};
    }
    // The variable belongs to the whole process, so it is cleared here; otherwise later tests
    // would be pointed at a folder that is gone with this fixture.
    ~EditProgress() override { ::unsetenv(marrowick::pick_data_dir_variable().c_str()); }

    // Runs one placement step inside a tick and turns its result into text, so that one comparison
    // covers both success and failure. In these tests "0" means that nothing is reported, "1" that
    // the editor closes and "4" that an edit was confirmed; a failure reads "error: " and its
    // message.
    std::string step(std::vector<EditorAction> actions = {}) {
        std::string answer;
        in_tick([&] {
            auto outcome = marrowick::placement_step(session, visit, home, layout,
                                                     std::move(actions), 16.0f / 9.0f);
            answer =
                outcome ? std::to_string(static_cast<int>(*outcome)) : "error: " + outcome.error();
        });
        return answer;
    }
    // Built anew from the live piece at each call, so it follows a test that changes the key, as
    // the deadline cases do with the tag. A copy kept from before such a change would no longer
    // name the piece.
    marrowick::KeyedPiece chair() const {
        return {home.live_pieces.front().key, home.live_pieces.front().code};
    }
    sim::Entity& chair_entity() { return *world.entities.find(chair_handle); }
    float chair_degrees() { return chair_entity().heading * 180 / 3.14159265f; }
    // Steps and frames until the session reports a confirmed edit; the steps it took.
    int steps_until_confirmed() {
        // The step comes before the frame, so a result of 1 means that no frame had to pass. Any
        // outcome but "0" and "4" is reported as a failure while the loop goes on.
        for (int steps = 1; steps <= 20; ++steps) {
            const std::string outcome = step();
            if (outcome == "4") return steps;
            EXPECT_EQ(outcome, "0");
            frames(1);
        }
        // Reached only if 20 steps brought no confirmation. As 0 is not greater than 1, the
        // callers' checks then fail as well.
        return 0;
    }
    // Keeps the lines of the host's log that start with "home: ", in their order, so that other
    // messages cannot satisfy a check.
    std::vector<std::string> home_lines() const {
        std::vector<std::string> lines;
        for (const std::string& text : game.host.log_texts()) {
            if (text.starts_with("home: ")) lines.push_back(text);
        }
        return lines;
    }

    testing_support::TempDir save;
    sim::Guid checking{};
    sim::EntityHandle chair_handle;
    marrowick::HomeVisit visit;
    // The chair has to stay the first live piece: chair() and several tests take it with front().
    marrowick::HomeWorld home;
    // Starts without rows. A row appears once an edit is confirmed, unless a test puts one in to
    // make a piece count as added.
    marrowick::HomeLayout layout;
    EditSession session = marrowick::new_edit_session();
};

// ---- 2. The history and the world's confirmation ------------------------------------------------

TEST_F(EditProgress, EachEntryMovesBetweenTheStacksOnlyOnceTheWorldShowsTheMove) {
    // With three frames between the move and its showing, the step that asks for the turn cannot
    // confirm it too, and the state in between can be checked.
    world.entities.object_move_frames = 3;
    session.selected = chair();
    // One turn step is 15 degrees, so the chair goes from 0 to 15. The answer is "0" and not "4"
    // because the world still shows the old heading.
    ASSERT_EQ(step({marrowick::make_step_action(action::kTurn, 1)}), "0");
    ASSERT_TRUE(session.edit);
    EXPECT_TRUE(session.history.undo.empty()) << "not shown yet";
    EXPECT_TRUE(layout.rows.empty());
    EXPECT_GT(steps_until_confirmed(), 1);
    ASSERT_EQ(session.history.undo.size(), 1u);
    EXPECT_FLOAT_EQ(session.history.undo.back().after->heading_degrees, 15);
    // The confirmation writes the layout as well as the history: the chair had no row before and
    // now has one with the new heading as its target.
    ASSERT_EQ(layout.rows.size(), 1u);
    EXPECT_FLOAT_EQ(layout.rows[0].target->heading_degrees, 15);
    EXPECT_NEAR(chair_degrees(), 15, 1e-3);
    EXPECT_FALSE(session.edit);

    struct Case {
        EditorAction action;
        size_t undo;
        size_t redo;
        float degrees;
    };
    // The cases run in this order on one session, each from the stacks the last one left. The turn
    // leaves 1 to undo and 0 to redo; the undo makes that 0 and 1 at 0 degrees, the redo 1 and 0
    // at 15 degrees, and the second undo empties the undo stack for the check after the loop.
    const Case cases[] = {
        {EditorAction{action::kUndo}, 0, 1, 0},
        {EditorAction{action::kRedo}, 1, 0, 15},
        {EditorAction{action::kUndo}, 0, 1, 0},
    };
    for (const Case& each : cases) {
        // The sizes are taken before the step, so that the checks right after it show the entry
        // still on its old stack while the edit is already under way.
        const size_t undo_before = session.history.undo.size();
        const size_t redo_before = session.history.redo.size();
        ASSERT_EQ(step({each.action}), "0");
        ASSERT_TRUE(session.edit) << int{each.action.kind};
        EXPECT_EQ(session.history.undo.size(), undo_before) << "waits for the world";
        EXPECT_EQ(session.history.redo.size(), redo_before);
        EXPECT_GT(steps_until_confirmed(), 1);
        EXPECT_EQ(session.history.undo.size(), each.undo) << int{each.action.kind};
        EXPECT_EQ(session.history.redo.size(), each.redo) << int{each.action.kind};
        EXPECT_NEAR(chair_degrees(), each.degrees, 1e-3) << int{each.action.kind};
    }
    EXPECT_EQ(step({EditorAction{action::kUndo}}), "0") << "an empty stack does nothing";
    EXPECT_FALSE(session.edit);
}

// Undo and redo may neither replace a drag nor be kept for after it. The test gives both stacks an
// entry, since an action with an empty stack would change nothing whatever the drag did.
TEST_F(EditProgress, AnUndoOrRedoDuringADragLeavesTheDragAndTheStacksAlone) {
    session.selected = chair();
    // Here the double keeps its usual move time, and the turn is confirmed within the step that
    // asks for it.
    ASSERT_EQ(step({marrowick::make_step_action(action::kTurn, 1)}), "4");
    ASSERT_EQ(session.history.undo.size(), 1u);
    session.history.redo.push_back(session.history.undo.back());  // something to redo too
    // The chair is being dragged 0.5 m along x: an undo or a redo now waits for no world and
    // is not put aside, and must not take the drag's place.
    const Pose from = home.live_pieces.front().pose;
    Pose to = from;
    to.at.x += 0.5f;
    marrowick::DragState drag;
    drag.tag = DragTag::Dragging;
    // The edit is put in place directly instead of through start_edit, so its deadline has to be
    // set by hand as well. The clock does not advance in this test, so the 7 s never run out.
    session.edit = CurrentEdit{PieceEdit{chair(), from, to}, drag};
    session.edit_deadline = marrowick::now() + std::chrono::seconds(7);
    for (const EditorAction each : {EditorAction{action::kUndo}, EditorAction{action::kRedo}}) {
        (void)step({each});
        ASSERT_TRUE(session.edit) << int{each.kind};
        // An undo that took the drag's place would show as mode Undo and with another target pose;
        // the chair would then not be on its way to x = 1.5.
        EXPECT_EQ(session.edit->mode, HistoryMode::New) << int{each.kind};
        EXPECT_EQ(session.edit->edit.after, to) << int{each.kind};
        EXPECT_EQ(session.edit->drag.tag, DragTag::Dragging) << int{each.kind};
        EXPECT_EQ(session.history.undo.size(), 1u) << int{each.kind};
        EXPECT_EQ(session.history.redo.size(), 1u) << int{each.kind};
        // Only an edit that waits for the world has such actions put aside. One kept here would
        // run after the drag and undo something the player no longer expects.
        EXPECT_TRUE(session.deferred.empty()) << int{each.kind};
    }
}

TEST_F(EditProgress, AMoveThatTheWorldShowsAtOnceIsRecordedInTheSameStep) {
    session.selected = chair();
    // One notch back with the finer 5 degree step takes the heading from 0 to -5, which is stored
    // as 355.
    EXPECT_EQ(step({marrowick::make_wheel_action(-1, true)}), "4");
    ASSERT_EQ(session.history.undo.size(), 1u);
    EXPECT_FLOAT_EQ(session.history.undo.back().after->heading_degrees, 355);
    EXPECT_EQ(session.selected, chair()) << "the edited piece stays selected";
}

// ---- 3. Deadlines -------------------------------------------------------------------------------

TEST_F(EditProgress, TheDeadlinesOfAnEdit) {
    using std::chrono::milliseconds;
    // Each case gives the state the edit is in at its first step, the time it then has and the
    // message it ends with. The message depends on whether the move took effect, not on the
    // dragging.
    struct Case {
        const char* what;
        bool dragging;
        bool waits;  // the move does not take effect: the piece waits for its copy
        milliseconds deadline;
        std::string failure;
    };
    const Case cases[] = {
        {"a drag whose move waits", true, true, milliseconds(7000), "Furniture is busy"},
        {"a release whose move waits", false, true, milliseconds(2000), "Furniture is busy"},
        {"a move that took effect", false, false, milliseconds(650),
         "Could not place here. Try a clear spot."},
    };
    for (const Case& each : cases) {
        world.entities.object_move_frames = 1000;  // never settles here
        // A new session drops the failed edit of the case before, but not what that case left in
        // the home. The pending creation, the changed pieces and the chair's entity and tag are
        // therefore put back one by one.
        session = marrowick::new_edit_session();
        home.pending_creation.reset();
        home.changed_pieces.clear();
        marrowick::LivePiece& piece = home.live_pieces.front();
        piece.entity = marrowick::EntityHandle{chair_handle.index, chair_handle.tag};
        piece.key.tag = 0x5E7A;
        if (each.waits) {
            // A piece of the interior's own list is shown by a copy, and the creation that
            // would make it is taken.
            piece.entity.reset();
            piece.key.tag = marrowick::kOwnListTag;
            // Another piece, with another model and place, holds the one pending creation, so the
            // chair's copy cannot be asked for and its move keeps waiting.
            home.pending_creation = marrowick::KeyedPiece{PieceKey{{5, 5, 0}, 0, 0, 1, kRoom, 1}};
        }
        marrowick::DragState drag;
        drag.tag = DragTag::Dragging;
        drag.moved = true;
        // chair() is called after the tag was changed, so the edit names the piece as the home now
        // holds it.
        marrowick::start_edit(session, PieceEdit{chair(), Pose{kChairAt, 0}, Pose{{1.5f, 2, 0}, 0}},
                              HistoryMode::New, drag);
        // Every edit starts with 7 s, whatever the case; the shorter times are set by the step
        // that follows.
        EXPECT_EQ(session.edit_deadline, marrowick::now() + std::chrono::seconds(7)) << each.what;
        std::vector<EditorAction> actions;
        if (!each.dragging) actions.push_back(EditorAction{action::kPointerReleased});
        // This second tells a deadline set anew by the step from the one set at the start. Counted
        // from the start, the drag's end moves from 7 s to 8 s, the release's becomes 3 s and that
        // of the move that took effect 1.65 s.
        clock.advance(std::chrono::seconds(1));
        ASSERT_EQ(step(actions), "0") << each.what;
        EXPECT_EQ(session.edit_deadline, marrowick::now() + each.deadline) << each.what;
        // Checks both sides of the deadline: for 650 ms a step at 640 ms still waits and one at
        // 660 ms fails. It also shows that a waiting step does not put the deadline off, or the
        // second one would not fail.
        clock.advance(each.deadline - milliseconds(10));
        EXPECT_EQ(step(), "0") << each.what;
        clock.advance(milliseconds(20));
        EXPECT_EQ(step(), "error: " + each.failure) << each.what;
        EXPECT_TRUE(session.history.undo.empty()) << each.what;
    }
    // Looked for once after all the cases. The model is written as 16 hexadecimal digits, and the
    // place is the one the chair started from, not the x = 1.5 it was meant to reach.
    EXPECT_THAT(home_lines(),
                Contains(HasSubstr("home: drop piece 000000000000c4a1 at 1.0 2.0 0.0 expected")));
}

// ---- 4. Funds, Esc and the views ----------------------------------------------------------------

TEST_F(EditProgress, AnUndoOrRedoThatBringsBackABoughtPieceAsksForTheFundsAgain) {
    marrowick::open_furniture_bill(save.path());
    const PieceKey bought{{3, 3, 0}, 0, 4, kChair, kRoom, 0};
    // A removal has no pose after it and an addition none before it. Undoing the first and redoing
    // the second both bring the same piece back, so both have to be paid for.
    const PieceEdit removal{{bought, 0}, Pose{{3, 3, 0}, 0}, std::nullopt};
    const PieceEdit addition{{bought, 0}, std::nullopt, Pose{{3, 3, 0}, 0}};
    struct Case {
        const char* what;
        EditorAction action;
        int64_t checking;
        std::string status;  // empty: the edit starts
    };
    // The price needed is 700: 500 for the returning piece 4 and 200 for piece 8, which is in the
    // layout. Piece 9 is not in it, so its 50 is left out. With 600 there are 100 missing and with
    // 699 there is 1; exactly 700 is enough.
    const Case cases[] = {
        {"undo, short", EditorAction{action::kUndo}, 600, "You need $100 more in checking."},
        {"undo, covered", EditorAction{action::kUndo}, 700, ""},
        {"redo, short", EditorAction{action::kRedo}, 699, "You need $1 more in checking."},
        {"redo, covered", EditorAction{action::kRedo}, 700, ""},
    };
    for (const Case& each : cases) {
        session = marrowick::new_edit_session();
        session.added_prices = {{4, 500}, {8, 200}, {9, 50}};
        layout.rows.clear();
        layout.rows.emplace_back().key.instance_id = 8;  // in the layout: counted
        if (each.action.kind == action::kUndo) {
            session.history.undo.push_back(removal);
        } else {
            session.history.redo.push_back(addition);
        }
        world.inventories.find(kPayer, checking)->quantity = each.checking;
        (void)step({each.action});
        EXPECT_EQ(session.status, each.status) << each.what;
        EXPECT_EQ(session.edit.has_value(), each.status.empty()) << each.what;
        EXPECT_EQ(session.history.undo.size() + session.history.redo.size(), 1u)
            << each.what << ": the stacks are unchanged";
        if (session.edit) {
            // The edit that starts goes from no piece to a placed one in both modes: the undo
            // turns the stored removal round, while the redo uses the addition as it is.
            EXPECT_EQ(session.edit->edit.before, std::nullopt) << each.what;
            EXPECT_EQ(session.edit->mode,
                      each.action.kind == action::kUndo ? HistoryMode::Undo : HistoryMode::Redo);
        }
    }
}

TEST_F(EditProgress, EscTakesBackTheEditThenTheSelectionThenClosesTheEditor) {
    session.selected = chair();
    marrowick::DragState drag;
    drag.tag = DragTag::Dragging;
    marrowick::start_edit(session, PieceEdit{chair(), Pose{kChairAt, 0}, Pose{{1.5f, 2, 0}, 0}},
                          HistoryMode::New, drag);
    ASSERT_EQ(step(), "0");
    EXPECT_NEAR(chair_entity().position.x, 1.5f, 1e-5) << "the preview moved";
    // Both presses are handled in one step. The first ends the edit and the second finds only the
    // selection left, so the editor stays open and the answer is "0".
    EXPECT_EQ(step({EditorAction{action::kCancel}, EditorAction{action::kCancel}}), "0");
    EXPECT_NEAR(chair_entity().position.x, 1, 1e-5) << "the first Esc put the piece back";
    EXPECT_FALSE(session.edit);
    EXPECT_FALSE(session.selected) << "the second cleared the selection";
    EXPECT_EQ(step({EditorAction{action::kCancel}}), "1");

    // A held new piece goes away and the shelf opens again.
    session = marrowick::new_edit_session();
    session.held = marrowick::HeldNewPiece{};
    session.held->row.model = kChair;
    // An edit without a pose before it is a new piece. There is no place to put it back to, so Esc
    // drops it together with the held row.
    session.edit = CurrentEdit{PieceEdit{chair(), std::nullopt, Pose{kChairAt, 0}}, drag};
    EXPECT_EQ(step({EditorAction{action::kCancel}}), "0");
    EXPECT_FALSE(session.held);
    EXPECT_FALSE(session.edit);
    EXPECT_TRUE(session.shelf_open);
    EXPECT_EQ(step({EditorAction{action::kCancel}}), "0") << "the shelf closes first";
    EXPECT_FALSE(session.shelf_open);
}

TEST_F(EditProgress, TheToolbarsSaveStateFollowsTheStoreAndTheEditUnderWay) {
    using marrowick::LayoutSaveStatus;
    const Pose start{kChairAt, 0};
    const Pose moved{{1.5f, 2, 0}, 0};
    struct Case {
        const char* what;
        LayoutSaveStatus store;
        // The outer optional says whether there is an edit at all; the inner ones are its poses
        // before and after, where an empty one means that the piece is not there.
        std::optional<std::pair<std::optional<Pose>, std::optional<Pose>>> edit;
        bool held;
        uint8_t shown;
    };
    // 0 stands for saved, 1 for saving and 2 for unsaved. An edit that changes a placed piece
    // shows 1 although the store is saved; one that is back at its start leaves the store's state
    // as it is, and so does a held new piece, which is not in the layout yet.
    const Case cases[] = {
        {"saved, no edit", LayoutSaveStatus::Saved, std::nullopt, false, 0},
        {"saving, no edit", LayoutSaveStatus::Saving, std::nullopt, false, 1},
        {"saved, a move", LayoutSaveStatus::Saved, std::pair{start, moved}, false, 1},
        {"saved, back to its start", LayoutSaveStatus::Saved, std::pair{start, start}, false, 0},
        {"saved, a removal", LayoutSaveStatus::Saved, std::pair{start, std::nullopt}, false, 1},
        {"saved, a new piece held", LayoutSaveStatus::Saved, std::pair{std::nullopt, moved}, true,
         0},
        {"unsaved, back to its start", LayoutSaveStatus::Unsaved, std::pair{start, start}, false,
         2},
    };
    for (const Case& each : cases) {
        session = marrowick::new_edit_session();
        if (each.edit) {
            session.edit = CurrentEdit{PieceEdit{chair(), each.edit->first, each.edit->second}, {}};
        }
        if (each.held) session.held = marrowick::HeldNewPiece{};
        const marrowick::SessionView view =
            marrowick::make_session_view(session, visit, home, layout, each.store);
        EXPECT_EQ(std::get<marrowick::ToolbarView>(*view.second).save_state, each.shown)
            << each.what;
    }
}

TEST_F(EditProgress, TheAmountDueAddsTheBillAndTheAddedPiecesUpToThe32BitMaximum) {
    marrowick::open_furniture_bill(save.path());
    // Charged to the home of the visit, whose key is what ties the bill to the amount on the
    // toolbar.
    marrowick::add_furniture_charge(save.path(), kHome, "Rise", 600);
    struct Case {
        uint32_t added;
        uint32_t due;
    };
    // The bill's 600 is in every sum. 4294966695 + 600 is exactly 4294967295, the largest 32-bit
    // value; 4294967000 + 600 would be beyond it and is held there, where a plain 32-bit sum would
    // wrap to 304.
    const Case cases[] = {
        {0, 600}, {1000, 1600}, {4294966695u, 4294967295u}, {4294967000u, 4294967295u}};
    for (const Case& each : cases) {
        session.added_prices = {{4, each.added}};
        layout.rows.clear();
        // The price of piece 4 counts only while a row with its id is in the layout.
        layout.rows.emplace_back().key.instance_id = 4;
        const marrowick::SessionView view = marrowick::make_session_view(
            session, visit, home, layout, marrowick::LayoutSaveStatus::Saved);
        EXPECT_EQ(std::get<marrowick::ToolbarView>(*view.second).amount_due, each.due)
            << each.added;
    }
}

// ---- 5. Previews, outlines and the restore ------------------------------------------------------

TEST_F(EditProgress, APreviewIsCheckedAndGivenItsAlphaAnOutlineOnlyOnAVisibleEntity) {
    std::string missing;
    std::string changed;
    std::string hidden;
    std::string off;
    std::string lit;
    // No live piece lies at this place, so the same model, room and tag do not help and the
    // preview counts as missing.
    PieceKey elsewhere = chair().key;
    elsewhere.position = {9, 9, 0};
    const marrowick::EntityHandle entity{chair_handle.index, chair_handle.tag};
    in_tick([&] {
        missing = testing_support::show(marrowick::check_preview(home, elsewhere, 153));
        EXPECT_TRUE(marrowick::check_preview(home, chair().key, 153));
        EXPECT_TRUE(marrowick::set_piece_highlight(entity, kChair, 1));
        // The entity is visible but has another model than the one asked for, and it is refused
        // with the same message as a hidden one.
        lit = testing_support::show(marrowick::set_piece_highlight(entity, kChair + 1, 1));
    });
    EXPECT_EQ(chair_entity().alpha, 153u);
    EXPECT_TRUE(chair_entity().outlined);
    EXPECT_FLOAT_EQ(chair_entity().outline_strengths[0], 110);
    EXPECT_FLOAT_EQ(chair_entity().outline_strengths[1], 55);
    chair_entity().visible = false;
    in_tick([&] {
        hidden = testing_support::show(marrowick::set_piece_highlight(entity, kChair, 0.25f));
        // Strength 0 is accepted where 0.25 was refused just before: taking an outline off must
        // work on a hidden entity too, or it would still be there when the entity shows again.
        off = testing_support::show(marrowick::set_piece_highlight(entity, kChair, 0));
    });
    EXPECT_FALSE(chair_entity().outlined) << "an outline goes off on a hidden entity";
    // The entity is still there but no longer has the model in the piece's key, which is reported
    // as changed and not as missing. This comes last because the outline checks need the right
    // model.
    chair_entity().model = kChair + 1;
    in_tick(
        [&] { changed = testing_support::show(marrowick::check_preview(home, chair().key, 153)); });
    EXPECT_EQ(missing, "error: Preview missing");
    EXPECT_EQ(changed, "error: Preview changed");
    EXPECT_EQ(lit, "error: Object is not visible yet");
    EXPECT_EQ(hidden, "error: Object is not visible yet");
    EXPECT_EQ(off, "ok");
}

// The native that deletes entities is broken from the start, so an added piece cannot be taken out
// of the world.
class FailedRestores : public EditProgress {
protected:
    FailedRestores() { break_native(sim::native::kEntityDelete.hash); }
};

TEST_F(FailedRestores, APieceThatCannotBeTakenBackKeepsTheLayout) {
    expect_faults = true;  // the broken native's cell counts
    sim::Entity made;
    made.type = sim::kObjectType;
    made.model = kChair;
    made.position = {3, 3, 0};
    const auto handle = world.entities.add(made).handle;
    marrowick::LivePiece added;
    added.entity = marrowick::EntityHandle{handle.index, handle.tag};
    added.key = PieceKey{{3, 3, 0}, 0, 4, kChair, kRoom, 0};
    // Makes the entity a piece that the session added, with the same instance id 4 as the layout's
    // row. The restore has to delete it and fails there.
    home.changed_pieces.push_back({added, Pose{{3, 3, 0}, 0}, false});
    layout.rows.emplace_back().key.instance_id = 4;
    session.settings_page_open = true;
    // Without the confirmation the restore would be refused before it reached the broken native,
    // and the test would see another error.
    session.confirmation = marrowick::confirmation::kRestore;
    std::string answer;
    in_tick([&] {
        answer = testing_support::show(
            marrowick::restore_original_layout(session, base(), home, layout, false));
    });
    EXPECT_EQ(answer, "error: Some pieces could not be restored. Try again.");
    // The row has to outlive the failure: the piece still stands in the world, and an emptied
    // layout would leave nothing to try again with.
    EXPECT_EQ(layout.rows.size(), 1u);
    EXPECT_EQ(session.status, "");
}

}  // namespace
