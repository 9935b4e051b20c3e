// The session's settings page: the doors' lock and opening distances (from their defaults,
// within 1 to 56 m, reset), the confirmations of the restore and the sale with what each
// needs, Esc and the close request, and the views the worker is handed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "home/session/edit_session.hpp"
#include "support/unit/world_test.hpp"

namespace {

using marrowick::EditorAction;
using marrowick::EditSession;
using marrowick::HomeLayout;
using marrowick::HomeVisit;
using marrowick::SessionOutcome;
using testing::HasSubstr;
using testing::Not;
namespace action = marrowick::editor_action;

// The step travels in an unsigned field: -1 becomes 4294967295, and the session reads it as one
// step down again, as the distance cases show.
EditorAction act(uint8_t kind, uint8_t flag = 0, int32_t step = 0) {
    return EditorAction{kind, flag, 0, static_cast<uint32_t>(step)};
}

// Builds the visit from where the player is. Interior 0 means outside; with lot set that is the
// home's lot, without it an entrance. A garage gets an identity of its own in place of the home's,
// with the other fields at their defaults.
HomeVisit visit_of(uint32_t interior, bool lot, bool garage = false) {
    HomeVisit visit{
        "Home", {marrowick::PropertySource::Home, 100, 300000}, 0, 0x1a2b0001, interior, {}, lot};
    if (garage) visit.identity = marrowick::ListingOwnership{marrowick::PropertySource::Garage};
    return visit;
}

// All that a step reads and changes, kept together so that several steps work on the same state.
// By default the player stands on the lot of a home, with an empty layout and no live pieces.
struct Stepper {
    EditSession session = marrowick::new_edit_session();
    HomeVisit visit = visit_of(0, true);
    HomeLayout layout;
    marrowick::HomeWorld world;
};

// A step asks the game (the view's reset, the camera's samples): it runs inside a tick.
class EditSessions : public testing_support::WorldTest {
protected:
    // Makes one step on the given state and returns its outcome as a number or as "error: " with
    // the message. "1" closes the editor, "2" and "3" are a confirmed sale and restore, and "4"
    // reports a change of the access.
    std::string step(Stepper& s, std::vector<EditorAction> actions = {}) {
        std::string answer;
        run([&] {
            auto outcome = marrowick::placement_step(s.session, s.visit, s.world, s.layout,
                                                     std::move(actions), 1.5f);
            answer =
                outcome ? std::to_string(static_cast<int>(*outcome)) : "error: " + outcome.error();
        });
        return answer;
    }
};

TEST_F(EditSessions, TheDistancesStepFromTheirDefaultsWithinTheirRangeAndReset) {
    Stepper s;
    s.session.settings_page_open = true;
    struct Case {
        EditorAction action;
        std::optional<float> gate;
        std::optional<float> garage;
    };
    // The cases build on each other. Flag 0 is the gate and 1 the garage, with defaults of 12 and
    // 6 m: one step down gives 11 and one up gives 7. Then 11 + 60 = 71 is held at 56 and 7 - 60 =
    // -53 at 1. The reset clears both values instead of writing the defaults, so an empty one
    // means that the default holds.
    const Case cases[] = {
        {act(action::kStepDistance, 0, -1), 11.0f, std::nullopt},
        {act(action::kStepDistance, 1, 1), 11.0f, 7.0f},
        {act(action::kStepDistance, 0, 60), 56.0f, 7.0f},
        {act(action::kStepDistance, 1, -60), 56.0f, 1.0f},
        {act(action::kResetDistances), std::nullopt, std::nullopt},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(step(s, {each.action}), "4");
        EXPECT_EQ(s.layout.access.gate, each.gate);
        EXPECT_EQ(s.layout.access.garage, each.garage);
    }
    // The action switches the lock over and carries no state; the layout starts unlocked, so one
    // action locks it.
    EXPECT_EQ(step(s, {act(action::kLockDoors)}), "4");
    EXPECT_TRUE(s.layout.access.locked);
}

TEST_F(EditSessions, AnAccessChangeDefersTheActionsAfterItToTheNextStep) {
    Stepper s;
    s.session.settings_page_open = true;
    // The first change ends the step with "4", and the other two wait. If all three ran at once,
    // the doors would be unlocked again and only one of the three changes would be reported.
    EXPECT_EQ(step(s, {act(action::kLockDoors), act(action::kLockDoors),
                       act(action::kStepDistance, 0, 1)}),
              "4");
    EXPECT_TRUE(s.layout.access.locked);
    // Steps without actions of their own take the waiting ones in order, one change each: the lock
    // opens, then the gate goes from 12 to 13 m. The last step finds nothing left and answers "0".
    EXPECT_EQ(step(s), "4");
    EXPECT_FALSE(s.layout.access.locked);
    EXPECT_EQ(step(s), "4");
    EXPECT_EQ(s.layout.access.gate, 13.0f);
    EXPECT_EQ(step(s), "0");
}

TEST_F(EditSessions, TheAccessOfAGarageIsNotChanged) {
    Stepper s;
    s.visit = visit_of(0x4011, false, true);
    s.session.settings_page_open = true;
    // Neither action counts as a change, so the step does not answer "4" and the lock stays as it
    // was.
    EXPECT_EQ(step(s, {act(action::kLockDoors), act(action::kResetDistances)}), "0");
    EXPECT_FALSE(s.layout.access.locked);
}

TEST_F(EditSessions, TheConfirmationsAskForWhatTheirOutcomeNeeds) {
    struct Case {
        const char* what;
        HomeVisit visit;
        bool rows;
        uint8_t choice;
        std::string outcome;
    };
    // A sale needs a home, not a garage, and a player on its lot; a restore needs at least one row
    // in the layout. Where that is missing, the confirmation has no effect and the answer stays
    // "0".
    const Case cases[] = {
        {"sale from the lot", visit_of(0, true), false, marrowick::confirmation::kSell, "2"},
        {"sale from inside", visit_of(0x4011, false), false, marrowick::confirmation::kSell, "0"},
        {"sale of a garage", visit_of(0, true, true), false, marrowick::confirmation::kSell, "0"},
        {"restore with changes", visit_of(0x4011, false), true, marrowick::confirmation::kRestore,
         "3"},
        {"restore without changes", visit_of(0x4011, false), false,
         marrowick::confirmation::kRestore, "0"},
    };
    for (const Case& each : cases) {
        Stepper s;
        s.visit = each.visit;
        if (each.rows) s.layout.rows.emplace_back();
        s.session.settings_page_open = true;
        EXPECT_EQ(step(s, {act(action::kConfirm, each.choice)}), "0")
            << each.what << ": nothing is confirmed before it is shown";
        // The wrong answer must leave the open confirmation as it is, since the next step confirms
        // the right one without opening it again.
        EXPECT_EQ(step(s, {act(action::kOpenConfirmation, each.choice),
                           act(action::kConfirm, 1 - each.choice)}),
                  "0")
            << each.what << ": the other choice";
        EXPECT_EQ(step(s, {act(action::kConfirm, each.choice)}), each.outcome) << each.what;
    }
}

TEST_F(EditSessions, EscClosesTheInnermostThingFirstAndLastTheEditor) {
    Stepper s;
    s.session.settings_page_open = true;
    step(s, {act(action::kOpenConfirmation, marrowick::confirmation::kSell)});
    ASSERT_EQ(s.session.confirmation, marrowick::confirmation::kSell);
    // Each Esc takes back one level: first the confirmation, then the page, then the editor. The
    // page has to be still open after the first.
    EXPECT_EQ(step(s, {act(action::kCancel)}), "0");
    EXPECT_EQ(s.session.confirmation, marrowick::confirmation::kNone);
    EXPECT_TRUE(s.session.settings_page_open);
    EXPECT_EQ(step(s, {act(action::kCancel)}), "0");
    EXPECT_FALSE(s.session.settings_page_open);
    // Had the toggle after the Esc been handled, the page would be open again in an editor that is
    // closing.
    EXPECT_EQ(step(s, {act(action::kCancel), act(action::kToggleSettings)}), "1")
        << "the editor closes, and what follows is not handled";
    EXPECT_FALSE(s.session.settings_page_open);

    // At an entrance the page cannot be left: it is all the editor offers.
    Stepper entrance;
    // Neither on the lot nor inside, so there is no placing of furniture to go back to. The toggle
    // is ignored, and Esc closes the editor with the page still open.
    entrance.visit = visit_of(0, false);
    entrance.session.settings_page_open = true;
    EXPECT_EQ(step(entrance, {act(action::kToggleSettings), act(action::kCancel)}), "1");
    EXPECT_TRUE(entrance.session.settings_page_open);
}

TEST_F(EditSessions, ACloseIsAskedForAndMadeAtTheNextStep) {
    Stepper s;
    // The close only sets a request: this step answers "0" and drops what follows, and the next
    // one answers "1" without a further action.
    EXPECT_EQ(step(s, {act(action::kClose), act(action::kToggleSettings)}), "0");
    EXPECT_FALSE(s.session.settings_page_open) << "handling stops at the close";
    EXPECT_EQ(step(s), "1");
}

TEST_F(EditSessions, TheViewsShowTheTitleTheToolbarAndThePageOrTheSelection) {
    Stepper s;
    s.session.status = "Original layout restored.";
    s.layout.access.garage = 9.0f;
    s.layout.rows.resize(3);
    marrowick::SessionView view = marrowick::make_session_view(
        s.session, s.visit, s.world, s.layout, marrowick::LayoutSaveStatus::Saving);
    EXPECT_EQ(std::get<marrowick::TitleView>(*view.first).name, "Home");
    // Nothing was bought or billed, so the amount due is 0; the 1 after it is the state for a
    // layout that is being saved.
    EXPECT_EQ(std::get<marrowick::ToolbarView>(*view.second),
              (marrowick::ToolbarView{0, 1, false, false, false, true}));
    EXPECT_EQ(std::get<marrowick::SelectionView>(*view.third).status, "Original layout restored.");

    // The third view holds the page while it is open and the selection otherwise, so std::get with
    // the wrong one of the two would throw.
    s.session.settings_page_open = true;
    view = marrowick::make_session_view(s.session, s.visit, s.world, s.layout,
                                        marrowick::LayoutSaveStatus::Unsaved);
    const auto& page = std::get<marrowick::SettingsPageView>(*view.third);
    // The failed save takes the place of the session's own status, which still says that the
    // layout was restored.
    EXPECT_EQ(page.status, "Save failed. Retrying. Keep the game open.");
    EXPECT_EQ(page.sale_credit, 300000u);
    // The number of changes is the number of rows in the layout, and the credit above is the price
    // in the visit's identity.
    EXPECT_EQ(page.changes, 3u);
    EXPECT_EQ(page.garage, 9.0f);
    EXPECT_FALSE(page.player_inside);
}

TEST_F(EditSessions, TheRestoreEmptiesTheRowsOnlyWhenConfirmedAndSaved) {
    Stepper s;
    s.layout.rows.resize(2);
    s.session.settings_page_open = true;
    // The checks come in this order: first the confirmation, then a save under way, and only then
    // are the rows emptied. A refused restore leaves both rows in place. The world has no pieces
    // here, so there is nothing to take out of it.
    EXPECT_EQ(marrowick::restore_original_layout(s.session, 0, s.world, s.layout, false).error(),
              "No layout changes to restore")
        << "not confirmed";
    s.session.confirmation = marrowick::confirmation::kRestore;
    EXPECT_EQ(marrowick::restore_original_layout(s.session, 0, s.world, s.layout, true).error(),
              "Wait until your layout is saved");
    EXPECT_EQ(s.layout.rows.size(), 2u);
    EXPECT_TRUE(marrowick::restore_original_layout(s.session, 0, s.world, s.layout, false));
    EXPECT_TRUE(s.layout.rows.empty());
    EXPECT_EQ(s.session.status, "Original layout restored.");
    // Success closes the confirmation but not the page, where the player reads the new status. A
    // second restore would have to be confirmed again.
    EXPECT_EQ(s.session.confirmation, marrowick::confirmation::kNone);
    EXPECT_TRUE(s.session.settings_page_open);
}

TEST_F(EditSessions, TheAddedPricesCountOnlyThePiecesStillInTheLayout) {
    Stepper s;
    // Pieces 4 and 5 together cost 4500000000, more than 32 bits hold; the sum stays at 4294967295
    // where a plain one would wrap to 205032704. The 7 of piece 6 never counts, as no row has its
    // id.
    s.session.added_prices = {{4, 4000000000u}, {5, 500000000u}, {6, 7}};
    s.layout.rows.resize(3);
    s.layout.rows[0].key.instance_id = 4;
    s.layout.rows[1].key.instance_id = 5;
    EXPECT_EQ(marrowick::sum_added_prices(s.session, s.layout), 4294967295u)
        << "held at the 32-bit maximum";
    // The price list still names piece 4, but without its row only the 500000000 of piece 5 is
    // left: the sum follows the rows, not the purchases.
    s.layout.rows.erase(s.layout.rows.begin());
    EXPECT_EQ(marrowick::sum_added_prices(s.session, s.layout), 500000000u);
}

// An edit that can be told from the others by its x, in the key as well as in both poses; it moves
// the piece 1 m along x.
marrowick::PieceEdit edit_at(float x) {
    marrowick::PieceEdit edit;
    edit.piece.key.position = {x, 0, 0};
    edit.before = marrowick::Pose{{x, 0, 0}, 0};
    edit.after = marrowick::Pose{{x + 1, 0, 0}, 0};
    return edit;
}

TEST(EditHistories, TheUndoStackKeeps128AndANewEditEmptiesTheRedoStack) {
    marrowick::EditHistory history;
    // 129 edits, from 0 to 128, are one more than the stack holds, so edit 0 falls out at the
    // front and the newest stays at the back.
    for (int i = 0; i < 129; ++i) {
        marrowick::update_edit_history(history, edit_at(static_cast<float>(i)),
                                       marrowick::HistoryMode::New);
    }
    ASSERT_EQ(history.undo.size(), 128u);
    EXPECT_EQ(history.undo.front(), edit_at(1)) << "the oldest was dropped";
    EXPECT_EQ(history.undo.back(), edit_at(128));
    // An undo and a redo move the stored entries, whatever edit they are given.
    marrowick::update_edit_history(history, edit_at(-5), marrowick::HistoryMode::Undo);
    marrowick::update_edit_history(history, edit_at(-5), marrowick::HistoryMode::Undo);
    ASSERT_EQ(history.redo.size(), 2u);
    // The two undos moved 128 and then 127, so 127 is on top and the redo brings it back first.
    // The edit at -5 that was passed in turns up on neither stack.
    EXPECT_EQ(history.redo.back(), edit_at(127));
    marrowick::update_edit_history(history, edit_at(-5), marrowick::HistoryMode::Redo);
    EXPECT_EQ(history.undo.back(), edit_at(127));
    EXPECT_EQ(history.redo.size(), 1u);
    marrowick::update_edit_history(history, edit_at(500), marrowick::HistoryMode::New);
    // Edit 128 was still waiting to be redone; after a new edit it no longer fits what the world
    // shows, so it is dropped.
    EXPECT_TRUE(history.redo.empty());
    EXPECT_EQ(history.undo.back(), edit_at(500));
}

TEST(SamePieces, ByInstanceIdElseByModelRoomTagAndAPlaceLessThan4CmAway) {
    // Instance id 0, so the piece is told apart by its model, room, tag and place. Each key below
    // differs from this one in a single point.
    const marrowick::PieceKey built{{1, 2, 3}, 0, 0, 0xC4A1, {100, 100, 10}, 0x5E7A};
    auto moved = [&](float dx) {
        marrowick::PieceKey key = built;
        key.position.x += dx;
        return key;
    };
    marrowick::PieceKey added = built;
    added.instance_id = 7;
    marrowick::PieceKey other_model = built;
    other_model.model = 0xC4A2;
    marrowick::PieceKey other_tag = built;
    other_tag.tag = 0x5E7B;
    struct Case {
        const char* what;
        marrowick::PieceKey key;
        bool same;
    };
    const Case cases[] = {
        {"itself", built, true},
        {"3 cm away", moved(0.03f), true},
        {"5 cm away", moved(0.05f), false},
        {"30 cm away: the next chair of a row", moved(0.3f), false},
        {"an added piece at the same place", added, false},
        {"another model", other_model, false},
        {"another tag", other_tag, false},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(marrowick::is_same_piece(built, each.key), each.same) << each.what;
        // Compared both ways round, because the caller may hold either of the two keys first.
        EXPECT_EQ(marrowick::is_same_piece(each.key, built), each.same) << each.what;
    }
    // 5 m apart, far beyond the 4 cm, yet the same piece: once both have the same instance id, the
    // place no longer matters.
    marrowick::PieceKey added_elsewhere = moved(5);
    added_elsewhere.instance_id = 7;
    EXPECT_TRUE(marrowick::is_same_piece(added, added_elsewhere)) << "the instance id decides";
}

TEST_F(EditSessions, TheWheelTurnsFiveDegreesANotchWithShiftElseFifteenWrappingRound) {
    struct Case {
        float heading;
        EditorAction action;
        float turned;
    };
    // 350 + 15 = 365 becomes 5, and 5 - 15 = -10 becomes 350. With the finer step two notches give
    // 10 + 10 = 20, and one back from 0 gives 355. The turn action uses the coarse 15 degrees as
    // well.
    const Case cases[] = {
        {350, marrowick::make_wheel_action(1, false), 5},
        {5, marrowick::make_wheel_action(-1, false), 350},
        {10, marrowick::make_wheel_action(2, true), 20},
        {0, marrowick::make_wheel_action(-1, true), 355},
        {90, marrowick::make_step_action(action::kTurn, 1), 105},
    };
    for (const Case& each : cases) {
        Stepper s;
        s.visit = visit_of(0x4011, false);
        marrowick::LivePiece piece;
        piece.key.position = {1, 2, 3};
        piece.key.model = 0x1a2b;
        piece.pose = marrowick::Pose{{1, 2, 3}, each.heading};
        s.world.live_pieces.push_back(piece);
        // A turn works on the selection, so the key has to be that of the live piece; the poses of
        // the edit are then taken from this piece.
        s.session.selected = marrowick::KeyedPiece{piece.key, 0};
        (void)step(s, {each.action});
        ASSERT_TRUE(s.session.edit) << each.heading;
        EXPECT_EQ(s.session.edit->edit.before, piece.pose);
        ASSERT_TRUE(s.session.edit->edit.after);
        EXPECT_FLOAT_EQ(s.session.edit->edit.after->heading_degrees, each.turned) << each.heading;
        // The turn changes the heading alone; the piece must not drift from its place.
        EXPECT_EQ(s.session.edit->edit.after->at, piece.pose.at);
    }
}

TEST_F(EditSessions, WhileAnEditWaitsForTheWorldItsKindsAreDeferredUpTo128) {
    Stepper s;
    s.visit = visit_of(0x4011, false);
    marrowick::PieceEdit edit = edit_at(0);
    s.session.edit = marrowick::CurrentEdit{edit, {}, marrowick::HistoryMode::New, true, true};
    // Far enough ahead that the waiting edit does not end by its deadline while the steps below
    // are made.
    s.session.edit_deadline = marrowick::now() + std::chrono::seconds(60);
    std::vector<EditorAction> actions(127, act(action::kUndo));
    // Of these 128 actions the lock is handled at once and the 127 undos are put aside, which
    // leaves room for exactly one more.
    actions.insert(actions.begin(), act(action::kLockDoors));  // not a deferred kind: handled
    EXPECT_EQ(s.session.deferred.size(), 0u);
    (void)step(s, actions);
    EXPECT_EQ(s.session.deferred.size(), 127u);
    // 128 put aside are kept; the step that leaves more than 128 aside fails.
    EXPECT_THAT(step(s, {act(action::kRedo)}), Not(HasSubstr("error")));
    EXPECT_EQ(s.session.deferred.size(), 128u);
    // The waiting edit is set again, so that this step too has something to wait for. Its redo
    // would be the 129th action put aside, and the step fails instead of dropping one silently.
    s.session.edit = marrowick::CurrentEdit{edit, {}, marrowick::HistoryMode::New, true, true};
    EXPECT_EQ(step(s, {act(action::kRedo)}), "error: Wait for the current placement");
}

}  // namespace
