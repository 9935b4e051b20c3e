// The home tick over a save folder that owns two homes: the editor key and the gamepad gesture
// (a press only, the modifiers, the hold, the latch), the directory chosen while the game is
// paused with the home at the waypoint shown first, the opening at an entrance and in a room
// without pieces, an opening put off while a pet settles, the save notices, a change of save
// folder, and a start without the mission flag or without a usable layout file.
//
// Sections:
//   1. The editor key
//   2. The gamepad gesture
//   3. The directory while paused
//   4. Opening, pets and closing
//   5. Saves, the save folder and the start

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

#include "catalogue/catalogue.hpp"
#include "game/game_build.hpp"
#include "home/bill/furniture_bill.hpp"
#include "home/home_tick.hpp"
#include "layouts/home_registry.hpp"
#include "lib/activity_board.hpp"
#include "lib/clock.hpp"
#include "lib/folders.hpp"
#include "listings/directory_selection.hpp"
#include "lots/lots_table.hpp"
#include "pets/pets_table.hpp"
#include "settings/settings.hpp"
#include "support/held_lock.hpp"
#include "support/temp_dir.hpp"
#include "support/unit/home_state_world.hpp"
#include "support/unit/queued_notices.hpp"
#include "support/unit/world_test.hpp"

namespace {

using marrowick::EditorAction;
using marrowick::HomeState;
using marrowick::LotRowKind;
using marrowick::PropertySource;
using marrowick::Vector3;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
namespace action = marrowick::editor_action;

// Fixture for the tests of the home tick. It judges the editor by the lines logged through
// home_lines(), so an editor that opened and shut again between two checks still shows in the
// counts. Those counts run over the whole test and don't start afresh after a check.
class HomeTick : public testing_support::HomeStateTest {
protected:
    // Matches on the start of a line, so "home: opened" also counts "home: opened 1a2b0001, 3
    // pieces". A count tells one occurrence from two, which Contains can't do.
    size_t count_lines(std::string_view start) const {
        size_t count = 0;
        for (const std::string& line : home_lines()) {
            if (line.starts_with(start)) ++count;
        }
        return count;
    }
    size_t openings() const { return count_lines("home: opened"); }
    size_t closings() const { return count_lines("home: closed"); }
    // Replaces the whole flag word and leaves the other settings at their defaults, so 0 clears
    // the flags that the defaults may carry. In these tests a set bit switches its feature off.
    // Call it before start() when the test is about the start.
    void settings_with(uint32_t flags) {
        marrowick::Settings settings = marrowick::make_default_settings();
        settings.feature_flags = flags;
        marrowick::replace_settings(settings);
    }
    // The gesture is both sticks clicked in together. Letting go sets an empty record, which
    // clears both buttons at once. The home tick sees either change at the next tick, so a release
    // needs a tick of its own before the pad is held again.
    void hold_pad(bool held) {
        if (held) {
            marrowick::HostPadRecord pad{};
            pad.buttons = sim::host_pad::kLeftStickClick | sim::host_pad::kRightStickClick;
            game.host.set_pad(pad);
        } else {
            game.host.set_pad(marrowick::HostPadRecord{});
        }
    }
};

// ---- 1. The editor key -------------------------------------------------------------------------

TEST_F(HomeTick, AKeyHeldAtStartOpensNothingUntilItIsPressedAgain) {
    // The key goes down before the first tick, so the home tick finds it held without having seen
    // it go down. Two ticks show that this doesn't count as a press. The tick after the release is
    // needed so that the next press is a new one.
    start();
    stand_at(kRoom);
    game.host.set_key_down('H', true);
    tick();
    tick();
    EXPECT_EQ(openings(), 0u);
    game.host.set_key_down('H', false);
    tick();
    press();
    EXPECT_EQ(openings(), 1u);
    EXPECT_THAT(home_lines(), Contains("home: opened 1a2b0001, 3 pieces"));
    EXPECT_TRUE(marrowick::is_home_editor_open());
    // The press asks for the close, and the tick after it gives the close the step in which it is
    // made.
    press();
    tick();
    EXPECT_EQ(closings(), 1u) << "the key closes the open editor";
    EXPECT_FALSE(marrowick::is_home_editor_open());
}

// One key that must not be down when the editor key is pressed. The name also becomes the test's
// name, so it has to be unique and made of letters and digits.
struct Modifier {
    const char* name;
    uint8_t key;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Modifier. Without it a failure would print the struct's raw bytes.
void PrintTo(const Modifier& modifier, std::ostream* out) {
    *out << modifier.name;
}

class HomeTickModifier : public HomeTick, public testing::WithParamInterface<Modifier> {};

// The second press, from the same place with the modifier up, is the control: it shows that the
// modifier held the first press back, and not where the player stood.
TEST_P(HomeTickModifier, AHeldModifierKeepsTheKeyFromCounting) {
    start();
    stand_at(kRoom);
    tick();
    game.host.set_key_down(GetParam().key, true);
    press();
    EXPECT_EQ(openings(), 0u);
    game.host.set_key_down(GetParam().key, false);
    press();
    EXPECT_EQ(openings(), 1u) << "without the modifier";
}

// The codes 0x10 to 0x12 stand for Shift, Ctrl and Alt on either side, and 0xA0 to 0xA5 for the
// left and right keys apart. Both kinds are listed, so a check that reads just one kind fails
// here.
INSTANTIATE_TEST_SUITE_P(Keys, HomeTickModifier,
                         testing::Values(Modifier{"Shift", 0x10}, Modifier{"Ctrl", 0x11},
                                         Modifier{"Alt", 0x12}, Modifier{"LeftWindows", 0x5B},
                                         Modifier{"RightWindows", 0x5C},
                                         Modifier{"LeftShift", 0xA0}, Modifier{"RightShift", 0xA1},
                                         Modifier{"LeftCtrl", 0xA2}, Modifier{"RightCtrl", 0xA3},
                                         Modifier{"LeftAlt", 0xA4}, Modifier{"RightAlt", 0xA5}),
                         [](const auto& info) { return std::string(info.param.name); });

// A press while a directory choice is fresh and the game is not paused belongs to the choice:
// it queues nothing that would close the next editor at once.
TEST_F(HomeTick, APressJustAfterADirectoryChoiceIsIgnored) {
    // The choice is published as fresh until 4000 ms from now. The first press falls inside that
    // time and must leave no queued action. After tick(4.1) the choice is 0.1 s past its end, and
    // a press opens the editor as usual.
    start();
    stand_at(kRoom);
    tick();
    marrowick::publish_directory_selection(marrowick::program_millis() + 4000);
    press();
    EXPECT_EQ(openings(), 0u);
    EXPECT_TRUE(look<bool>([](const HomeState& state) { return state.actions.empty(); }));
    tick(4.1);
    press();
    // Two more ticks give a close left over from the ignored press the time to be carried out, so
    // the zero closings below mean something.
    tick();
    tick();
    EXPECT_EQ(openings(), 1u);
    EXPECT_EQ(closings(), 0u) << "the editor stays open";
}

// ---- 2. The gamepad gesture --------------------------------------------------------------------

TEST_F(HomeTick, TheGestureFiresOnceAfterItsHoldAndAgainOnlyAfterARelease) {
    start();
    stand_at(kRoom);
    tick();
    hold_pad(true);
    // A tick of no length shows the held pad to the home tick before time passes, so the lengths
    // of the following ticks add up to the hold: 0.6 s is too short, and 0.6 + 0.05 = 0.65 s
    // fires.
    tick(0);
    tick(0.6);
    EXPECT_EQ(openings(), 0u) << "held 0.6 s";
    tick(0.05);
    EXPECT_EQ(openings(), 1u) << "held 0.65 s";
    // The pad stays held for two more seconds, three times the needed hold. A second firing would
    // ask for the close in one tick and make it by the next, so two ticks are run.
    tick(1);
    tick(1);
    EXPECT_EQ(closings(), 0u) << "it fires once per hold";
    // The tick with the pad released ends the latch. Without it the home tick would see one
    // unbroken hold, and the second gesture would not fire.
    hold_pad(false);
    tick();
    hold_pad(true);
    tick(0);
    tick(0.65);
    tick();
    EXPECT_EQ(closings(), 1u) << "held again, it closes the editor";
}

// A hold first seen at a moment when it may not act is used up: it can't fire later just because
// the obstacle has gone. The two halves check this for a fresh directory choice and for an
// inactive game.
TEST_F(HomeTick, AHoldSeenJustAfterADirectoryChoiceOrWhileInactiveStaysLatched) {
    start();
    stand_at(kRoom);
    tick();
    marrowick::publish_directory_selection(marrowick::program_millis() + 4000);
    hold_pad(true);
    // These ticks hold the pad for 0 + 1 + 4 + 1 = 6 s. The choice is fresh for the first 4 s, so
    // the last part of the hold is long enough to fire were it not latched.
    tick(0);
    tick(1);
    tick(4);
    tick(1);
    EXPECT_EQ(openings(), 0u) << "latched until it is released, also once the choice is old";
    hold_pad(false);
    tick();
    // The hold starts and passes 0.65 s while the game is inactive. Another second after the game
    // is active again must not fire it either. The release that follows clears the latch, and a
    // new hold of 0.7 s opens the editor.
    game.host.set_game_active(false);
    hold_pad(true);
    tick(0);
    tick(0.7);
    game.host.set_game_active(true);
    tick(1);
    EXPECT_EQ(openings(), 0u) << "seen while the game was inactive";
    hold_pad(false);
    tick();
    hold_pad(true);
    tick(0);
    tick(0.7);
    EXPECT_EQ(openings(), 1u);
}

// The bit is set, not cleared, to turn the gesture off. Two seconds are well past the hold that
// fires elsewhere, and the press that follows works with the pad still held.
TEST_F(HomeTick, FlagBit800SwitchesTheGestureOff) {
    settings_with(marrowick::feature::kControllerShortcut);
    start();
    stand_at(kRoom);
    hold_pad(true);
    tick(0);
    tick(2);
    EXPECT_EQ(openings(), 0u);
    press();
    EXPECT_EQ(openings(), 1u) << "the key still opens it";
}

// ---- 3. The directory while paused -------------------------------------------------------------

struct PausedPress {
    const char* name;
    // The whole flag word for the case, as settings_with takes it; 0 leaves every feature on that
    // a bit would switch off.
    uint32_t flags;
    // The x and y of the map's waypoint. Without a value the test leaves the world's waypoint as
    // the fixture made it.
    std::optional<std::pair<float, float>> waypoint;
    bool second_home_near;  // the bungalow's entrance 8 m from the home's
    // Handed to start(). When false, the press must choose nothing at all, whatever the waypoint.
    bool ready;
    uint32_t shown_first;  // the key preselected, 0 for none
    // Whether the press chose the directory. This is apart from shown_first: a directory can be
    // chosen with no place preselected, as in four of the six cases.
    bool chosen;
};

void PrintTo(const PausedPress& press, std::ostream* out) {
    *out << press.name;
}

class HomeTickPaused : public HomeTick, public testing::WithParamInterface<PausedPress> {};

// The player stands in kRoom, where the key opens the editor in a running game. No opening here
// shows that the pause sends the press to the directory instead. The settings, the property table
// and the waypoint are put in place before start().
TEST_P(HomeTickPaused, TheKeyChoosesTheDirectoryWithTheOwnedPlaceAtTheWaypoint) {
    const PausedPress& param = GetParam();
    settings_with(param.flags);
    if (param.second_home_near) {
        marrowick::install_property_table(
            {{"Home", kPrice, marrowick::PropertySource::Home, 0, kHome, 0, kEntrance.x,
              kEntrance.y, kEntrance.z},
             {"Bungalow", 212000, marrowick::PropertySource::Home, 0, kBungalow, 0, kEntrance.x + 8,
              kEntrance.y, kEntrance.z}});
    }
    if (param.waypoint) {
        world.waypoint.at = sim::Vector3{param.waypoint->first, param.waypoint->second, 30};
    }
    start(param.ready);
    stand_at(kRoom);
    world.gates.pause_menu = true;
    tick();
    press();
    EXPECT_EQ(openings(), 0u);
    EXPECT_EQ(game.host.has_logged("directory: selected"), param.chosen);
    EXPECT_EQ(marrowick::take_directory_preselected_key(), param.shown_first);
}

// The cases put the entrance at (10, 10). 14.9 m preselects the home and 15.1 m doesn't, so the
// limit lies between them. With the second entrance at x 18, a waypoint at x 14 is 4 m from both,
// and two candidates preselect neither. The flag case has the waypoint right at the entrance, so
// distance can't be what rules the home out.
INSTANTIATE_TEST_SUITE_P(
    Presses, HomeTickPaused,
    testing::Values(PausedPress{"HomeWithin15m", 0, std::pair<float, float>{10 + 14.9f, 10}, false,
                                true, 0x1a2b0001, true},
                    PausedPress{"HomeBeyond15m", 0, std::pair<float, float>{10 + 15.1f, 10}, false,
                                true, 0, true},
                    PausedPress{"TwoHomesWithin15m", 0, std::pair<float, float>{14, 10}, true, true,
                                0, true},
                    PausedPress{"NoWaypoint", 0, std::nullopt, false, true, 0, true},
                    PausedPress{"QuickWarpOff", marrowick::feature::kQuickWarp,
                                std::pair<float, float>{10, 10}, false, true, 0, true},
                    PausedPress{"DirectoryNotReady", 0, std::pair<float, float>{10, 10}, false,
                                false, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The flags and the paused game are those under which the key chooses the directory in the cases
// above. With a hold of 0.7 s, long enough to fire, the way of asking is what differs.
TEST_F(HomeTick, WhilePausedTheGestureChoosesNothingWithoutThePauseMenuRow) {
    settings_with(0);
    start();
    stand_at(kRoom);
    world.gates.pause_menu = true;
    hold_pad(true);
    tick(0);
    tick(0.7);
    EXPECT_FALSE(game.host.has_logged("directory: selected"));
}

// ---- 4. Opening, pets and closing ---------------------------------------------------------------

TEST_F(HomeTick, AtAnEntranceTheSettingsPageOpensAndARoomWithoutPiecesSaysSo) {
    // The place decides the first page: an entrance leads to the settings page with an empty
    // status, a room without pieces to the furniture page with a status that says so. The bungalow
    // has no pieces, so the count can't explain the difference.
    start();
    stand_at(kBungalowEntrance);
    tick();
    press();
    EXPECT_THAT(home_lines(), Contains("home: opened 1a2b0002, 0 pieces"));
    EXPECT_TRUE(look<bool>(
        [](const HomeState& state) { return state.session && state.session->settings_page_open; }));
    EXPECT_EQ(status(), "");
    press();
    tick();
    stand_at(kBungalowRoom);
    tick();
    press();
    // This is false without a session too, so it doesn't prove that an editor is open. The status
    // text checked next does.
    EXPECT_FALSE(look<bool>(
        [](const HomeState& state) { return state.session && state.session->settings_page_open; }));
    EXPECT_EQ(status(), "No editable furniture here");
}

// With no home to name, the notice carries the key 00000000. The same reason goes to the player as
// a notice and to the log.
TEST_F(HomeTick, OutsideEveryOwnedPlaceTheKeyTellsWhy) {
    start();
    tick();
    press();
    EXPECT_EQ(openings(), 0u);
    EXPECT_THAT(testing_support::queued_notice_lines(),
                Contains("Home 00000000: Home editor / Stand inside an owned property or near "
                         "your home entrance"));
    EXPECT_THAT(home_lines(),
                Contains("home: Stand inside an owned property or near your home entrance"));
}

// An opening that has to wait is kept as a request in the state and tried again by later ticks, so
// the player need not press twice. Here the pet goes 2 s after the press and the editor opens by 4
// s, inside the 5 s that the next test measures.
TEST_F(HomeTick, ASettlingPetPutsTheOpeningOffUntilItHasGone) {
    start();
    stand_at(kRoom);
    tick();
    {
        // A record in the table is enough to count as a pet that has yet to go. The block gives
        // the mutex back before the press, since a tick that locks the table on this same thread
        // would hang.
        marrowick::PetsTable& pets = marrowick::pets_table();
        std::lock_guard lock(pets.mutex);
        pets.records.emplace_back();
    }
    press();
    EXPECT_EQ(openings(), 0u);
    EXPECT_TRUE(
        look<bool>([](const HomeState& state) { return state.editor_request.has_value(); }));
    tick(2);
    EXPECT_EQ(openings(), 0u);
    {
        // The tick asks the pet to go through the record's stop mark but leaves the record there.
        // Removing it here plays the part of the pet having gone, which is what the request waits
        // for.
        marrowick::PetsTable& pets = marrowick::pets_table();
        std::lock_guard lock(pets.mutex);
        EXPECT_TRUE(pets.records.front().stop) << "the pet was told to go";
        pets.records.clear();
    }
    tick(2);
    EXPECT_EQ(openings(), 1u) << "4 s after the press";
}

TEST_F(HomeTick, APetThatDoesNotSettleWithinFiveSecondsLetsTheOpeningLapse) {
    start();
    stand_at(kRoom);
    tick();
    {
        marrowick::PetsTable& pets = marrowick::pets_table();
        std::lock_guard lock(pets.mutex);
        pets.records.emplace_back();
    }
    press();
    // 4.9 s after the press the request still waits; 4.9 + 0.2 = 5.1 s is past the limit. The
    // request is then dropped, not merely reported.
    tick(4.9);
    EXPECT_THAT(home_lines(), Not(Contains(HasSubstr("Pet cleanup delayed"))));
    tick(0.2);
    EXPECT_THAT(home_lines(), Contains("home: Pet cleanup delayed. Try again when safe."));
    EXPECT_FALSE(
        look<bool>([](const HomeState& state) { return state.editor_request.has_value(); }));
    {
        marrowick::PetsTable& pets = marrowick::pets_table();
        std::lock_guard lock(pets.mutex);
        pets.records.clear();
    }
    // The table is empty now, so a request that had survived would open the editor in this tick.
    tick(1);
    EXPECT_EQ(openings(), 0u);
}

// Unlike a pet that is still settling, a blocked one refuses at the press itself. There is no wait
// of five seconds, and the player gets a different text.
TEST_F(HomeTick, ABlockedPetRefusesTheOpening) {
    start();
    stand_at(kRoom);
    tick();
    {
        marrowick::PetsTable& pets = marrowick::pets_table();
        std::lock_guard lock(pets.mutex);
        pets.records.emplace_back().state = marrowick::PetState::Blocked;
    }
    press();
    EXPECT_EQ(openings(), 0u);
    EXPECT_THAT(home_lines(), Contains("home: Pet cleanup unconfirmed. Restart before editing."));
}

// The pieces that the session added are charged to the bill's file with the layout save that
// holds them, while the editor is still open; an undo takes the charge back with the save that
// drops the piece, and the close leaves the charges as they are on the file.
TEST_F(HomeTick, AddedPiecesAreChargedWithTheLayoutThatHoldsThemAndTheCloseBillsThem) {
    start();
    stand_at(kRoom);
    tick();
    press();
    ASSERT_TRUE(is_open());
    const std::string bill = save.file("marrowick-furniture-bill.tsv");
    const std::string layout = save.file("marrowick-layout.tsv");
    const std::string header = "# marrowick furniture bill 1: due, asked\n";
    // A piece's row put in or taken out, as a placement and its undo leave the layout, and a
    // change of the home that stores it.
    auto change = [&](bool with_piece, std::vector<EditorAction> actions) {
        EXPECT_TRUE(marrowick::with_home_state([&](HomeState& state) {
            // The row is taken out first in either case, so asking for the piece twice can't leave
            // two rows with the id 7.
            std::erase_if(state.layout.rows,
                          [](const marrowick::LayoutRow& row) { return row.key.instance_id == 7; });
            if (with_piece) {
                marrowick::LayoutRow added;
                added.key.instance_id = 7;
                added.key.model = kTable;
                added.key.room_point = kRoom;
                added.target = marrowick::Pose{kRoom, 0};
                added.key.position = kRoom;
                state.layout.rows.push_back(added);
            }
            // Two prices are noted, but a price counts only while the layout has a row with its
            // id. With row 7 present the bill is 450 and not 450 + 900 = 1350; with row 7 taken
            // out it is 0, though both prices are still listed.
            state.session->added_prices = {{7, 450}, {8, 900}};  // 8 was taken away again
        }));
        queue(std::move(actions));
        tick();
        EXPECT_TRUE(wait_until_saved());
    };
    // The settings page has to be open for the lock action. It stays open for the later two calls,
    // so they leave the toggle out; sending it again would shut the page.
    change(true, {EditorAction{action::kToggleSettings}, EditorAction{action::kLockDoors}});
    ASSERT_TRUE(is_open());
    EXPECT_THAT(testing_support::read_text(layout), HasSubstr("\nadd\t7\t"));
    EXPECT_EQ(testing_support::read_text(bill), header + "450\t0\n")
        << "on the file with the layout that holds the piece";
    // The charge goes straight into the bill's file, with no second file beside it.
    EXPECT_FALSE(std::filesystem::exists(save.file("marrowick-furniture-charge.tsv")));
    EXPECT_EQ(marrowick::furniture_bill_outstanding(), 0u)
        << "the open session's pieces count apart until it closes";

    change(false, {EditorAction{action::kLockDoors}});
    EXPECT_THAT(testing_support::read_text(layout), Not(HasSubstr("\nadd\t7\t")));
    EXPECT_EQ(testing_support::read_text(bill), header + "0\t0\n") << "the undo takes it back";
    change(true, {EditorAction{action::kLockDoors}});
    EXPECT_EQ(testing_support::read_text(bill), header + "450\t0\n") << "the redo charges again";

    queue({EditorAction{action::kClose}});
    tick();
    EXPECT_EQ(closings(), 0u) << "the close is asked for, and made at the next step";
    tick();
    EXPECT_EQ(closings(), 1u);
    EXPECT_THAT(game.host.log_texts(), Contains("furniture: $450 added to the bill for 1a2b0001"));
    EXPECT_EQ(marrowick::furniture_bill_outstanding(), 450u);
    EXPECT_EQ(testing_support::read_text(bill), header + "450\t0\n") << "charged once";
    EXPECT_FALSE(marrowick::is_home_editor_open());
    // The lock below lasts until the end of the test body. Put further ticks before it: a tick
    // that polls the window would lock the same mutex on this thread.
    ASSERT_EQ(windows().size(), 1u);
    std::lock_guard lock(windows().front()->mutex);
    EXPECT_TRUE(windows().front()->ended) << "the worker is told to end";
}

// Four seconds without a sign from the worker leave the editor open, so time alone doesn't close
// it. The ended mark, set here under the window's mutex as the worker's end would leave it, closes
// it at the next tick.
TEST_F(HomeTick, AnEndedWorkerClosesTheEditor) {
    start();
    stand_at(kRoom);
    tick();
    press();
    ASSERT_TRUE(is_open());
    tick(4);
    EXPECT_TRUE(is_open()) << "polled in every tick";
    {
        std::lock_guard lock(windows().back()->mutex);
        windows().back()->ended = true;
    }
    tick();
    EXPECT_FALSE(is_open());
    EXPECT_THAT(home_lines(), Contains("home: Pointer released"));
}

// The point is far from both homes' rooms and entrances. The log line gives the reason, which
// tells this close from one asked for by the player.
TEST_F(HomeTick, LeavingTheHomeClosesTheEditor) {
    start();
    stand_at(kRoom);
    tick();
    press();
    ASSERT_TRUE(is_open());
    stand_at({-100, -100, 0});
    tick();
    tick();
    EXPECT_FALSE(is_open());
    EXPECT_THAT(home_lines(), Contains("home: Left the home"));
}

// ---- 5. Saves, the save folder and the start ---------------------------------------------------

TEST_F(HomeTick, AChangedLayoutIsStoredAndItsSaveNoticedOnceTheEditorClosed) {
    start();
    stand_at(kRoom);
    tick();
    press();
    // The value field is unsigned, so one step down is passed as -1 converted to uint32_t, which
    // is 0xFFFFFFFF.
    queue({EditorAction{action::kToggleSettings}, EditorAction{action::kLockDoors},
           EditorAction{action::kStepDistance, 0, 0, static_cast<uint32_t>(-1)}});
    tick();
    // The lock is in force while the gate is still None: the step stopped after the first action
    // that changed the home and left the third one queued. Sending both changes in one queue is
    // what makes this order visible.
    EXPECT_THAT(home_lines(),
                Contains("home: 1a2b0001 changed, 0 edits, access Access { gate: None, garage: "
                         "None, locked: true }"));
    tick();
    EXPECT_THAT(home_lines(),
                Contains("home: 1a2b0001 changed, 0 edits, access Access { gate: Some(11.0), "
                         "garage: None, locked: true }"))
        << "the action after a change waits for the next step";
    {
        // The guard lives in its own block, so the registry is free again before the wait for the
        // save and the ticks that follow.
        marrowick::HomeRegistryReadGuard registry = marrowick::read_home_registry();
        ASSERT_EQ(registry->size(), 1u);
        EXPECT_TRUE(registry->front().access.locked);
        // A layout carries the time of the purchase it belongs to. The outdoor look relies on it
        // to pass over a layout from an earlier ownership.
        EXPECT_EQ(registry->front().receipt_time, kBoughtAt);
    }
    ASSERT_TRUE(wait_until_saved());
    EXPECT_THAT(testing_support::queued_notice_lines(), Not(Contains(HasSubstr("Saved"))))
        << "saved while the editor is still open";
    // The notice is held back until the editor is closed. One tick takes up the close, a later one
    // makes it, and the third leaves room for the notice after it.
    queue({EditorAction{action::kClose}});
    tick();
    tick();
    tick();
    EXPECT_THAT(testing_support::queued_notice_lines(),
                Contains("Saved 1a2b0001: Home / Your changes are saved on this device."));
    // An editor closed without a change asks for no notice.
    press();
    queue({EditorAction{action::kClose}});
    tick();
    EXPECT_FALSE(
        look<bool>([](const HomeState& state) { return state.saved_notice.name.has_value(); }));
    EXPECT_THAT(testing_support::read_text(save.file("marrowick-layout.tsv")),
                HasSubstr("1a2b0001"));
}

TEST_F(HomeTick, AFailedSaveIsNoticedOnceAndAFileChangedElsewhereIsToldAsSuch) {
    start();
    stand_at(kRoom);
    tick();
    press();
    ASSERT_TRUE(is_open());
    // Another program writes the layout file: no save of this run may overwrite it.
    const std::string theirs = "# marrowick layout 1\nend\n\n";
    // Written after the store has read its own file at the start, so the content on disk no longer
    // matches what the store knows when the lock action asks for a save.
    save.write("marrowick-layout.tsv", theirs);
    queue({EditorAction{action::kToggleSettings}, EditorAction{action::kLockDoors}});
    // The ticks move the game's time, while the writer works on a thread of its own in real time.
    // The short sleep lets its answer arrive between ticks. Ten seconds give a repeated notice
    // ample time to show.
    for (int second = 0; second < 10; ++second) {
        tick(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(testing_support::read_text(save.file("marrowick-layout.tsv")), theirs);
    const std::vector<std::string> notices = testing_support::queued_notice_lines();
    EXPECT_EQ(std::count(notices.begin(), notices.end(),
                         "SaveFailed 1a2b0001: Unsaved changes / Your layout file was changed "
                         "outside the game. It is kept as it is."),
              1);
    // This failure can't mend itself, so the text that promises another try must not appear. The
    // next test covers the failure that has that text.
    EXPECT_THAT(notices, Not(Contains(HasSubstr("Retrying automatically"))));
    EXPECT_EQ(count_lines("home: save failed:"), 1u);
}

TEST_F(HomeTick, AFailedSaveThatMayStillSucceedIsNoticedOncePerSpell) {
    start();
    stand_at(kRoom);
    tick();
    press();
    // The layout file's place is taken by a folder for a while.
    const std::string path = save.file("marrowick-layout.tsv");
    // The file has to go before the folder can take its name. With a folder at that path the
    // layout can't be written, but this may pass, so the notice speaks of retrying.
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    queue({EditorAction{action::kToggleSettings}, EditorAction{action::kLockDoors}});
    // The saves fail through all eight ticks, which makes one spell, and so one notice is expected
    // however many tries were made.
    for (int second = 0; second < 8; ++second) {
        tick(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const std::vector<std::string> notices = testing_support::queued_notice_lines();
    EXPECT_EQ(std::count(notices.begin(), notices.end(),
                         "SaveFailed 1a2b0001: Unsaved changes / Retrying automatically. Keep "
                         "the game open."),
              1);
}

// The folder is picked up from the environment variable while the game runs, with no new start.
// One tick must close the editor, drop the visit and open the store in the new folder, so nothing
// of the old folder's home is carried over.
TEST_F(HomeTick, AChangeOfSaveFolderClosesTheEditorAndOpensTheStoreThere) {
    start();
    stand_at(kRoom);
    tick();
    press();
    ASSERT_TRUE(is_open());
    // This folder belongs to the test body, so the last line points the variable back at the
    // fixture's folder before this one goes out of scope.
    testing_support::TempDir other;
    ::setenv(marrowick::pick_data_dir_variable().c_str(), other.path().c_str(), 1);
    tick();
    EXPECT_FALSE(is_open());
    EXPECT_THAT(home_lines(),
                Contains("home: 0 saved layouts in " + other.path() + ", home editor ready"));
    EXPECT_TRUE(look<bool>([](const HomeState& state) { return !state.visit; }));
    EXPECT_TRUE(std::filesystem::exists(other.file("marrowick-layout.tsv")));
    ::setenv(marrowick::pick_data_dir_variable().c_str(), save.path().c_str(), 1);
}

TEST_F(HomeTick, WithoutTheMissionFlagNoHomeStateIsBuilt) {
    *game.image->at(sim::kMissionFlagCall) = 0x90;
    // The byte at the flag's call was changed before this, so the start can't verify the flag. The
    // home tick then builds no state: with_home_state answers false, and a press in a room that
    // would open the editor does nothing.
    start();
    EXPECT_EQ(count_lines("home: no verified free-roam flag"), 1u);
    EXPECT_THAT(home_lines(), Not(Contains(HasSubstr("saved layouts"))))
        << "no layout store is opened";
    stand_at(kRoom);
    tick();
    press();
    EXPECT_FALSE(marrowick::with_home_state([](HomeState&) {}));
    EXPECT_EQ(openings(), 0u);
}

TEST_F(HomeTick, ALayoutFileThatCannotBeUsedIsLoggedOncePerDistinctError) {
    // Held in an optional so that the lock can be given back halfway through the test with
    // reset().
    std::optional<testing_support::LockHeldElsewhere> held;
    held.emplace(save.file("marrowick-layout.lock"));
    ASSERT_TRUE(held->held());
    start();
    stand_at(kRoom);
    tick();
    // Both presses meet the same lock and so the same error. The player can try as often as he
    // likes, but the log gets one line for it.
    press();
    press();
    const std::string locked = "home: editing disabled: " + save.file("marrowick-layout.lock") +
                               " is held by another game on these saves, or by this game's last "
                               "save still being written";
    EXPECT_EQ(count_lines(locked), 1u) << "each press tries the store again";
    EXPECT_THAT(home_lines(), Contains("home: Your layout file is in use. Close other games and "
                                       "try again."));
    // With the lock gone the next press gets as far as the file's content, which is no layout.
    // That is a different error, so it is logged although an error was logged before.
    held.reset();
    save.write("marrowick-layout.tsv", "not a layout\n");
    press();
    EXPECT_EQ(
        count_lines("home: editing disabled: " + save.file("marrowick-layout.tsv") + " is damaged"),
        1u);
}

// The outdoor look of the home tick's slow step against the game double's small world: two owned
// homes with saved layouts, the first with a lot outline and a room north of it, the second with
// its room just east of the first's outline.
class OutdoorHome : public testing_support::WorldTest {
protected:
    static constexpr uint32_t kHome = 0x1a2b0001;
    static constexpr uint32_t kNeighbour = 0x1a2b0002;
    // The same time as in the owned file's rows below. A layout counts for a home when its receipt
    // time equals this.
    static constexpr uint64_t kBought = 1767225600;
    static constexpr Vector3 kRoom{10, 40, 0};
    static constexpr Vector3 kNeighbourRoom{40, 30, 0};

    // Sets up the folder, the properties, the lots and the interiors before a look is made. The
    // order among them doesn't matter here, as nothing reads them until look_at runs.
    OutdoorHome() {
        ::setenv(marrowick::pick_data_dir_variable().c_str(), save.path().c_str(), 1);
        save.write("marrowick-owned.tsv",
                   "# marrowick owned 1: time, key, price, name\n"
                   "1767225600\t1a2b0001\t1000\tHome\n"
                   "1767225600\t1a2b0002\t1000\tNeighbour\n");
        marrowick::install_property_table(
            {{"Home", 1000, PropertySource::Home, 0, kHome, 0, 10, 10, 0},
             {"Neighbour", 1000, PropertySource::Home, 0, kNeighbour, 0, 40, 10, 0}});
        marrowick::LotsTable& lots = marrowick::lots_table();
        std::unique_lock lock(lots.lock);
        // The first home has a square outline from (0, 0) to (30, 30), with its room 10 m north of
        // it. The second has a room and no corners, so it can be found by distance alone. Its room
        // lies 10 m east of the outline.
        lots.rows = {{kHome, LotRowKind::Room, false, kRoom},
                     {kHome, LotRowKind::Corner, false, {0, 0, 0}},
                     {kHome, LotRowKind::Corner, false, {30, 0, 0}},
                     {kHome, LotRowKind::Corner, false, {30, 30, 0}},
                     {kHome, LotRowKind::Corner, false, {0, 30, 0}},
                     {kNeighbour, LotRowKind::Room, false, kNeighbourRoom}};
        // Each room point gets a box reaching 5 m to every side, with its own interior id. The
        // answer of look_at shows that id, which proves that the right room was resolved and not
        // just the right key.
        for (const auto& [at, id] : {std::pair{kRoom, 0x4011u}, std::pair{kNeighbourRoom, 0x4022u}})
            world.interiors.push_back({{at.x - 5, at.y - 5, -3}, {at.x + 5, at.y + 5, 6}, id});
    }
    // The variable belongs to the whole process, so leaving it set would point later tests at this
    // fixture's folder.
    ~OutdoorHome() override { ::unsetenv(marrowick::pick_data_dir_variable().c_str()); }

    static marrowick::HomeLayout layout_of(uint32_t key, uint64_t receipt_time) {
        marrowick::HomeLayout layout;
        layout.key = key;
        layout.receipt_time = receipt_time;
        // One empty row is enough to make the layout count; a layout without rows is passed over,
        // as the last case of the table shows.
        layout.rows.emplace_back();
        return layout;
    }

    // The home found with the player outdoors at the point, as "key interior", or "none".
    std::string look_at(const Vector3& at, const std::vector<marrowick::HomeLayout>& layouts) {
        // The player is moved in the world as well as passed to the call, so both agree on where
        // he is.
        world.entities.player().position = {at.x, at.y, at.z};
        std::string answer;
        run([&] {
            const auto visit = marrowick::find_outdoor_home(layouts, at, 0);
            answer = visit ? fmt::format("{:08x} {:x}", visit->key, visit->interior) : "none";
        });
        return answer;
    }

    testing_support::TempDir save;
};

TEST_F(OutdoorHome, TheRoomInsideWhoseOutlineOrNearestWithinReachIsTheOneWithItsOwnersLayout) {
    const std::vector<marrowick::HomeLayout> both = {layout_of(kHome, kBought),
                                                     layout_of(kNeighbour, kBought)};
    // The layouts are part of the case because they decide who may be found: a nearer room drops
    // out when its layout is of another purchase or has no rows.
    struct Case {
        const char* what;
        Vector3 at;
        std::vector<marrowick::HomeLayout> layouts;
        const char* found;
    };
    // Distances to the first and second room decide most cases: 15 m against 39 m at (10, 55), 38
    // m against 7 m at (45, 25). At (29, 29) they are 22 m and 11 m, yet the outline wins. At (10,
    // 95), 55 m is within reach and 72 m isn't; at (10, 120) both are too far, at 80 m and 95 m.
    // With the neighbour's receipt one second off, the first home answers from 38 m.
    const Case cases[] = {
        {"north of the outline, nearest the first's room", {10, 55, 0}, both, "1a2b0001 4011"},
        {"east of the outline, nearest the second's room", {45, 25, 0}, both, "1a2b0002 4022"},
        {"inside the outline, though the second's room is nearer",
         {29, 29, 0},
         both,
         "1a2b0001 4011"},
        {"the second's room past reach, the first's within it", {10, 95, 0}, both, "1a2b0001 4011"},
        {"both rooms past reach", {10, 120, 0}, both, "none"},
        {"the nearer room's layout of an earlier ownership",
         {45, 25, 0},
         {layout_of(kHome, kBought), layout_of(kNeighbour, kBought - 1)},
         "1a2b0001 4011"},
        {"a layout without rows",
         {10, 55, 0},
         {marrowick::HomeLayout{{}, kBought, {}, kHome}},
         "none"},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, and the text of the case names the one that
    // failed.
    for (const Case& c : cases) {
        EXPECT_EQ(look_at(c.at, c.layouts), c.found) << c.what;
    }
}

}  // namespace
