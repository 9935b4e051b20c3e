// The notices tick inside real ticks against the world's HUD: the head shown as a tip, the tip
// followed until it is over or retired, the player's state that holds tips back, and what
// happens to a notice the HUD refuses.
//
// Sections:
//   1. The fixture
//   2. The tip on display
//   3. When no tip is shown, and refusals
//   4. Changes under a tip: routine notices off, a superseding notice, another save folder
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "game/world/hud.hpp"
#include "lib/activity_board.hpp"
#include "notices/notice_queue.hpp"
#include "notices/notices.hpp"
#include "settings/settings.hpp"
#include "support/fake_clock.hpp"
#include "support/temp_dir.hpp"
#include "support/unit/world_test.hpp"

namespace {

using marrowick::NoticeDisplayState;
using marrowick::NoticeKind;
using sim::TipState;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// ---- 1. The fixture --------------------------------------------------------------------------

class NoticesTick : public testing_support::WorldTest {
protected:
    void SetUp() override { ::setenv("VUNT_DATA_DIR", game.save_folder.c_str(), 1); }
    void TearDown() override {
        ::unsetenv("VUNT_DATA_DIR");
        // The base class takes its world down last, after the variable no longer points at that
        // world's save folder.
        WorldTest::TearDown();
    }

    // One tick, a tenth of a second after the last.
    void tick() {
        // The tick ignores calls that come less than 0.1 s after its last work, so without this
        // step a second call would do nothing.
        clock.advance(std::chrono::milliseconds(100));
        run([] { marrowick::notices_tick(); });
    }

    // Keeps only the lines of the notices, so that tests can compare the complete list without
    // being upset by what other parts of the program log.
    std::vector<std::string> notice_lines() const {
        std::vector<std::string> lines;
        for (const std::string& line : game.host.log_texts()) {
            if (line.starts_with("notices:")) lines.push_back(line);
        }
        return lines;
    }

    // The world's HUD keeps tips that are over or withdrawn, so this is the history of all tips
    // shown, oldest first, not just what is on screen.
    std::vector<std::string> tip_texts() const {
        std::vector<std::string> texts;
        for (const sim::HudTip& tip : world.hud.tips)
            texts.push_back(tip.text);
        return texts;
    }

    // The notice on display is counted too: it stays at the head of the queue until its tip is
    // over or retired.
    size_t queue_size() const { return marrowick::queued_notices().size(); }

    testing_support::FakeClock clock;
};

// ---- 2. The tip on display -------------------------------------------------------------------

TEST_F(NoticesTick, TheHeadIsShownAsATipAndTheNextFollowsWhenItIsOver) {
    marrowick::post_notice_text(NoticeKind::Sold, 0x2a, "Villa", "Credit");
    marrowick::post_notice_text(NoticeKind::Lamp, 0x2b, "Lamp <3>", "");
    tick();
    // The title, text and detail are joined by line breaks. An empty detail still leaves its
    // break, which is why the lamp's tip further down ends in one.
    ASSERT_THAT(tip_texts(), ElementsAre("~bold~PROPERTY SOLD~bold~~n~Villa~n~Credit"));
    EXPECT_FLOAT_EQ(world.hud.tips[0].display_seconds, 4.2f);
    tick();
    tick();
    EXPECT_EQ(world.hud.tips.size(), 1u) << "the tip is still on screen";

    // The simulated HUD numbers its tips in steps of 0x100: the first is 0x100 (256 in the log),
    // the second 0x200 (512).
    world.hud.set_state(0x100, TipState::Over);
    tick();
    EXPECT_THAT(tip_texts(), ElementsAre("~bold~PROPERTY SOLD~bold~~n~Villa~n~Credit",
                                         "~bold~LAMP~bold~~n~Lamp &lt;3&gt;~n~"))
        << "the next notice in the same tick";
    EXPECT_FALSE(world.hud.tips[0].withdrawn) << "a tip that is over is not withdrawn";

    world.hud.set_state(0x200, TipState::Over);
    tick();
    EXPECT_EQ(queue_size(), 0u);
    // Clearing the record after the last tip has ended means that any native call seen below comes
    // from a tick with an empty queue.
    natives().clear_calls();
    tick();
    tick();
    EXPECT_THAT(called(), IsEmpty()) << "nothing posted: the tick asks nothing";
    EXPECT_THAT(notice_lines(), ElementsAre("notices: Sold 0000002a HUD tip 256",
                                            "notices: Lamp 0000002b HUD tip 512"));
}

// The early call must not restart the interval. Work happens at 0 ms, the call at 60 ms is
// ignored, and the one at 100 ms works because it is measured from the first; measured from the
// ignored call it would be only 40 ms later.
TEST_F(NoticesTick, TheTickDoesItsWorkAtMostEveryTenthOfASecond) {
    marrowick::post_notice_text(NoticeKind::Safe, 1, "Safe", "");
    tick();
    world.hud.set_state(0x100, TipState::Over);
    natives().clear_calls();
    // The clock is moved by hand here because the fixture's own tick would add a full 100 ms.
    clock.advance(std::chrono::milliseconds(60));
    run([] { marrowick::notices_tick(); });
    EXPECT_THAT(called(), IsEmpty()) << "60 ms after the last";
    EXPECT_EQ(queue_size(), 1u);
    clock.advance(std::chrono::milliseconds(40));
    run([] { marrowick::notices_tick(); });
    EXPECT_EQ(queue_size(), 0u);
}

// Two limits are covered: a tip in a known state is given up after 60 s, and one in an unknown
// state at the very next tick. Either way it is withdrawn from the HUD and its notice leaves the
// queue.
TEST_F(NoticesTick, ATipThatIsNeitherOverNorPendingIsRetiredAndWithdrawn) {
    struct Case {
        const char* what;
        TipState state;
        double seconds;  // waited before the tick that retires it
        const char* line;
    };
    const Case cases[] = {
        {"pending for 60 s", TipState::Pending, 59.8, "notices: retiring HUD tip 256 (Ok(0))"},
        {"shown for 60 s", TipState::Shown, 59.8, "notices: retiring HUD tip 512 (Ok(4))"},
        {"a state the tick does not know", TipState::Dropped, 0,
         "notices: retiring HUD tip 768 (Ok(9))"},
    };
    uint32_t tip = 0;
    for (const Case& c : cases) {
        // Follows the HUD's own numbering, so the same value finds the tip and serves as a fresh
        // key for the notice: 0x100, 0x200, 0x300 are 256, 512 and 768 in the log.
        tip += 0x100;
        // Must be set before the tick that shows the tip, because the HUD gives this state to new
        // tips.
        world.hud.new_tip_state = c.state;
        marrowick::post_notice_text(NoticeKind::Safe, tip, "Safe", "");
        tick();
        ASSERT_NE(world.hud.find(tip), nullptr) << c.what;
        // With 59.8 s here and 0.1 s in each tick, the first tick below sees a tip 59.9 s old and
        // keeps it; the second sees 60.0 s and retires it. The case with 0 s is retired by the
        // first.
        clock.advance(marrowick::seconds_f(c.seconds));
        tick();
        if (c.seconds > 0) {
            EXPECT_EQ(queue_size(), 1u) << c.what << ": still within 60 s";
            tick();
        }
        EXPECT_EQ(queue_size(), 0u) << c.what;
        EXPECT_TRUE(world.hud.find(tip)->withdrawn) << c.what;
        // Showing the tip logged a line as well, so only the newest line is the one about
        // retiring.
        EXPECT_EQ(notice_lines().back(), c.line) << c.what;
    }
}

// The first tick shows the tip and the second asks for its state. The failed question retires the
// tip at once instead of waiting out the 60 s, and the error goes into the log line.
TEST_F(NoticesTick, ATipWhoseStateCannotBeAskedIsRetired) {
    break_native(sim::kTipStateNative);
    marrowick::post_notice_text(NoticeKind::Safe, 1, "Safe", "");
    tick();
    tick();
    EXPECT_THAT(notice_lines(),
                ElementsAre("notices: Safe 00000001 HUD tip 256",
                            "notices: retiring HUD tip 256 (Err(\"broken takes 9 argument cells "
                            "and gives 1, not 2 and 1\"))"));
    EXPECT_TRUE(world.hud.find(0x100)->withdrawn);
}

// ---- 3. When no tip is shown, and refusals ---------------------------------------------------

TEST_F(NoticesTick, NoTipIsShownWhileThePlayerIsBusyOrTheGameIsNotInPlay) {
    struct Case {
        const char* what;
        // Called with true to put the obstacle in place and with false to remove it. The entries
        // for an active game, player control and a free player invert the value to keep that
        // meaning.
        std::function<void(bool)> set;
    };
    const Case cases[] = {
        {"the editor is open", [](bool on) { marrowick::publish_home_editor(on); }},
        {"a fixture's activity", [](bool on) { marrowick::publish_fixture_activity(on); }},
        {"a gym workout", [](bool on) { marrowick::publish_workout(on ? 0x1000000 : 0); }},
        {"the game is not active", [this](bool on) { game.host.set_game_active(!on); }},
        {"a cutscene", [this](bool on) { world.gates.cutscene = on; }},
        {"a load", [this](bool on) { world.gates.loading = on; }},
        {"the pause menu", [this](bool on) { world.gates.pause_menu = on; }},
        {"the player is blocked", [this](bool on) { world.gates.player_blocked = on; }},
        {"no player control", [this](bool on) { world.gates.player_control = !on; }},
        {"the player is not free", [this](bool on) { world.gates.player_free = !on; }},
    };
    uint32_t key = 0;
    for (const Case& c : cases) {
        // Tips of earlier cases stay in the list, so each case compares against the count at its
        // start.
        const size_t shown = world.hud.tips.size();
        c.set(true);
        marrowick::post_notice_text(NoticeKind::Safe, ++key, "Safe", "");
        // Two ticks with nothing shown mean the notice is held back. The idle state also rules out
        // that it went to the banner instead.
        tick();
        tick();
        EXPECT_EQ(world.hud.tips.size(), shown) << c.what;
        EXPECT_EQ(marrowick::notice_display_state(), NoticeDisplayState::Idle) << c.what;
        c.set(false);
        // The held notice was neither lost nor refused: it appears at the first tick after the
        // obstacle is gone.
        tick();
        ASSERT_EQ(world.hud.tips.size(), shown + 1) << c.what << ", then not";
        // Ends this tip and lets a tick remove it, so that the next case starts with an empty
        // queue and an idle display.
        world.hud.tips.back().state = TipState::Over;
        tick();
    }
}

// Home is a routine notice, so a refusal ends it. Safe is not, and is handed to the banner's
// worker, which here has no picture to paint with and drops it too.
TEST_F(NoticesTick, ARefusedRoutineNoticeIsDroppedAndAnyOtherGoesToTheBanner) {
    world.hud.refuse_tips = true;
    marrowick::post_notice_text(NoticeKind::Home, 0, "Hi", "");
    tick();
    EXPECT_EQ(queue_size(), 0u);
    marrowick::post_notice_text(NoticeKind::Safe, 5, "Safe", "Cash moved.");
    // The refusal is handled inside this tick, but the worker reports from its own thread, so the
    // test has to wait for its line before it looks at the queue.
    tick();
    // Start-up recorded no key picture here, so the worker cannot show the banner.
    ASSERT_TRUE(game.host.wait_for_log(
        [](const std::string& line) { return line == "notices: no notification art directory"; },
        10));
    EXPECT_EQ(queue_size(), 0u);
    EXPECT_EQ(marrowick::notice_display_state(), NoticeDisplayState::Idle);
    EXPECT_THAT(notice_lines(), ElementsAre("notices: Home 00000000: HUD declined tip",
                                            "notices: Safe 00000005: HUD declined tip",
                                            "notices: no notification art directory"));
}

// The means to withdraw a tip is checked before one is shown. Otherwise a tip could be put up that
// a later tick has no way to take down.
TEST_F(NoticesTick, ANoticeIsNotShownAsATipTheGameCannotFollow) {
    natives().remove(sim::kWithdrawTipNative);
    marrowick::post_notice_text(NoticeKind::Saved, 3, "Villa", "");
    tick();
    EXPECT_THAT(notice_lines(),
                ElementsAre("notices: Saved 00000003: missing HUD request controls"));
    EXPECT_TRUE(world.hud.tips.empty());
    EXPECT_EQ(queue_size(), 0u) << "a routine notice is dropped";
}

// ---- 4. Changes under a tip: routine notices off, a superseding notice, another save folder ---

TEST_F(NoticesTick, RoutineNoticesSwitchedOffLeaveTheQueueAndTheirTipIsWithdrawn) {
    marrowick::post_notice_text(NoticeKind::Home, 1, "Hollyfen", "");
    tick();
    ASSERT_THAT(tip_texts(), ElementsAre("~bold~Hollyfen~bold~~n~"));
    // Both routine notices are posted while the switch is still on, so the drop at the post does
    // not touch them; it is the tick that has to clear them out.
    marrowick::post_notice_text(NoticeKind::Saved, 2, "Villa", "");
    marrowick::post_notice_text(NoticeKind::Sold, 3, "Shack", "");
    // Settings version 2 with the flags 0x1020: quick warp and routine notices off.
    game.root.write("profile/marrowick-settings.tsv",
                    "# marrowick settings 2\n100\t100\t6\t4128\t72\n# end\n");
    ASSERT_TRUE(marrowick::load_settings());
    // One tick does all of it: it withdraws the Home tip, drops the waiting Saved notice and shows
    // Sold, which then is the one notice left in the queue.
    tick();
    EXPECT_TRUE(world.hud.find(0x100)->withdrawn);
    EXPECT_THAT(tip_texts(),
                ElementsAre("~bold~Hollyfen~bold~~n~", "~bold~PROPERTY SOLD~bold~~n~Shack~n~"));
    EXPECT_EQ(queue_size(), 1u);
}

// The sale removes the purchase with the same key from the queue while the purchase's tip is still
// on screen.
TEST_F(NoticesTick, ANoticeThatSupersedesTheTipOnDisplayHasItWithdrawn) {
    marrowick::post_notice_text(NoticeKind::Purchased, 9, "Villa", "");
    tick();
    ASSERT_EQ(world.hud.tips.size(), 1u);
    EXPECT_FLOAT_EQ(world.hud.tips[0].display_seconds, 5.2f);
    marrowick::post_notice_text(NoticeKind::Sold, 9, "Villa", "");
    // The post only marks the old tip for withdrawal. The call to the HUD is left to the next
    // tick, so the state has to be checked before that tick runs.
    EXPECT_EQ(marrowick::notice_display_state(), NoticeDisplayState::TipToWithdraw);
    tick();
    EXPECT_TRUE(world.hud.tips[0].withdrawn);
    // The new tip goes up in the same tick that takes the old one down; both stay in the HUD's
    // history.
    EXPECT_THAT(tip_texts(), ElementsAre("~bold~PROPERTY PURCHASED~bold~~n~Villa~n~",
                                         "~bold~PROPERTY SOLD~bold~~n~Villa~n~"));
}

// Nothing is posted after the change, so here the tick itself must notice the new folder.
TEST_F(NoticesTick, AnotherSaveFolderEmptiesTheQueueAndWithdrawsItsTip) {
    marrowick::post_notice_text(NoticeKind::Safe, 1, "Safe", "");
    marrowick::post_notice_text(NoticeKind::Lamp, 2, "Lamp", "");
    tick();
    testing_support::TempDir other;
    ::setenv("VUNT_DATA_DIR", other.path().c_str(), 1);
    tick();
    EXPECT_TRUE(world.hud.find(0x100)->withdrawn);
    // Still just the first tip: Lamp was waiting in the old folder's queue and must not be shown
    // after the change.
    EXPECT_EQ(world.hud.tips.size(), 1u);
    EXPECT_EQ(queue_size(), 0u);
}

}  // namespace
