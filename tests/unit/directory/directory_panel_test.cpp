// The directory's panel thread, pass by pass on the test's thread against the host double: what
// it publishes and at which opacity, which inputs it makes of keys, mouse, wheel, pointer, typed
// text and gamepad and how many it queues, what a lost focus and a missing screen do, and the
// line about a panel the overlay never drew, and what a hover change hands over. One test runs it
// on its own thread, to see its name and that it writes no file.
//
// Sections:
//   1. The tables of inputs and the opacity
//   2. The panel pass by pass
//   3. The thread
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <dirent.h>
#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "directory/directory_panel.hpp"
#include "directory/directory_window.hpp"
#include "directory/paint/directory_painting.hpp"
#include "host/overlay.hpp"
#include "lib/host.hpp"
#include "lib/threads.hpp"
#include "lib/write_faults.hpp"
#include "support/fake_clock.hpp"
#include "support/game_fixture.hpp"
#include "wyndrel/callbacks.hpp"
#include "wyndrel/gamepad.hpp"
#include "wyndrel/input_capture.hpp"
#include "wyndrel/planes/panel_frame.hpp"
#include "wyndrel/planes/panel_registry.hpp"

namespace {

using marrowick::DirectoryAction;
using marrowick::DirectoryInput;
using marrowick::DirectoryPanel;
using marrowick::DirectoryView;
using marrowick::InputKind;
using marrowick::QueuedInput;
using marrowick::WindowLink;
using marrowick::WindowShared;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace action = marrowick::action;

// ---- 1. The tables of inputs and the opacity -------------------------------------------------

std::string show(const DirectoryInput& input) {
    // There is no default case, so a compiler that warns about unhandled enumerators can point at
    // this switch when a kind is added. A kind not listed falls through to the "?" below, which
    // matches no expected text.
    switch (input.kind) {
        case InputKind::Click:
            return fmt::format("Click {}", input.action.kind);
        case InputKind::Hover:
            return fmt::format("Hover {}", input.action.kind);
        case InputKind::Navigate:
            return fmt::format("Navigate {} {}", input.dx, input.dy);
        case InputKind::Back:
            return "Back";
        case InputKind::Type:
            return fmt::format("Type {}", input.code_point);
        case InputKind::Close:
            return "Close";
        case InputKind::Activate:
            return "Activate";
        case InputKind::Step:
            return fmt::format("Step {}", input.step);
        case InputKind::NextTab:
            return "NextTab";
        case InputKind::End:
            return "End";
    }
    return "?";
}

// Turns inputs into text so that one ElementsAre can check count, order and content at once, and a
// failure prints readable words instead of raw structs.
std::vector<std::string> shown(const std::vector<DirectoryInput>& inputs) {
    std::vector<std::string> out;
    for (const DirectoryInput& input : inputs)
        out.push_back(show(input));
    return out;
}

// The same for the panel's queue. The suffix keeps the source visible, so an Activate from the
// Enter key and one from the gamepad compare as different.
std::vector<std::string> shown(const std::vector<QueuedInput>& inputs) {
    std::vector<std::string> out;
    for (const QueuedInput& input : inputs)
        out.push_back(show(input.input) + (input.from_gamepad ? " (pad)" : ""));
    return out;
}

TEST(DirectoryPanelInputs, KeysMouseAndWheelOutsideAndInsideTextEntry) {
    using marrowick::make_button_event;
    using marrowick::make_key_event;
    using marrowick::make_wheel_event;
    // The action of the region under the pointer for the first call below. A click carries it
    // along, which is where the 16 in "Click 16" comes from.
    const DirectoryAction back = marrowick::make_action(action::kBack);
    // The order matters, because the expected lists follow it. Both calls read the same 22 events,
    // so the two lists differ by text entry and by the region under the pointer alone.
    const std::vector<marrowick::InputEvent> events = {
        make_key_event(8, 1, 0),     make_key_event(9, 1, 0),    make_key_event(13, 1, 0),
        make_key_event(27, 1, 0),    make_key_event(32, 1, 0),   make_key_event(33, 1, 0),
        make_key_event(34, 1, 0),    make_key_event(37, 1, 0),   make_key_event(38, 1, 0),
        make_key_event(39, 1, 0),    make_key_event(40, 1, 0),   make_key_event(82, 1, 0),
        make_key_event(65, 1, 0),    make_key_event(13, 0, 0),   make_key_event(13, 1, 0x100),
        make_key_event(8, 1, 0x100), make_button_event(0, true), make_button_event(0, false),
        make_button_event(1, true),  make_wheel_event(-120),     make_wheel_event(120),
        make_wheel_event(0)};
    // Not in text entry, with the pointer over Back. Six of the 22 events give nothing: A, the
    // released Enter, Enter and Backspace with an extra, the mouse release and the wheel's 0. That
    // leaves 16 inputs.
    EXPECT_THAT(shown(marrowick::inputs_from_events(events, {false, back})),
                ElementsAre("Back", "NextTab", "Activate", "Close", "Activate", "Step -1", "Step 1",
                            "Navigate -1 0", "Navigate 0 -1", "Navigate 1 0", "Navigate 0 1",
                            "Back", "Click 16", "Back", "Step 1", "Step -1"))
        << "A is no control; a release, a key with an extra and the wheel's 0 give nothing";
    // In text entry, with no region under the pointer. Space, R and the click drop out as well,
    // while both Backspaces become "Type 8", so 14 inputs remain.
    EXPECT_THAT(shown(marrowick::inputs_from_events(events, {true, std::nullopt})),
                ElementsAre("Type 8", "NextTab", "Activate", "Close", "Step -1", "Step 1",
                            "Navigate -1 0", "Navigate 0 -1", "Navigate 1 0", "Navigate 0 1",
                            "Type 8", "Back", "Step 1", "Step -1"))
        << "in text entry Backspace deletes (with an extra too), Space and R type nothing here, "
           "and a click outside every region gives nothing";
}

TEST(DirectoryPanelInputs, TheGamepadsLowestNewButtonAndTheStick) {
    using marrowick::held_pad_bits;
    using marrowick::input_from_pad;
    // The arguments are the buttons, then the stick's x and y, with positive y up. The stick
    // counts as a direction from 19000 on, and the axis pushed further wins.
    EXPECT_EQ(held_pad_bits(0, 19000, 0), marrowick::kPadRight);
    EXPECT_EQ(held_pad_bits(0, -19000, 100), marrowick::kPadLeft);
    EXPECT_EQ(held_pad_bits(0, 100, 19000), marrowick::kPadUp);
    EXPECT_EQ(held_pad_bits(0, 19000, -19000), marrowick::kPadDown) << "a tie is vertical";
    EXPECT_EQ(held_pad_bits(0, 18999, -18999), 0) << "not past 18999";
    // With a button held the stick is left out altogether: x at 30000 would otherwise have added
    // the right direction.
    EXPECT_EQ(held_pad_bits(marrowick::kPadA, 30000, 0), marrowick::kPadA) << "a button wins";
    struct Case {
        uint16_t newly;
        const char* input;
    };
    // When several buttons are new at once, the lowest bit is picked first and then looked up.
    // Hence Back with A gives none: Back is the lower bit and has no input, and the search does
    // not go on to A.
    const Case cases[] = {
        {marrowick::kPadUp, "Navigate 0 -1"},
        {marrowick::kPadDown, "Navigate 0 1"},
        {marrowick::kPadLeft, "Navigate -1 0"},
        {marrowick::kPadRight, "Navigate 1 0"},
        {marrowick::kPadStart, "Back"},
        {marrowick::kPadLeftShoulder, "Step -1"},
        {marrowick::kPadRightShoulder, "Step 1"},
        {marrowick::kPadA, "Activate"},
        {marrowick::kPadB, "Back"},
        {marrowick::kPadX, "NextTab"},
        {marrowick::kPadA | marrowick::kPadB, "Activate"},
        {marrowick::kPadB | marrowick::kPadX, "Back"},
        {marrowick::kPadBack, "none"},
        {marrowick::kPadY, "none"},
        {marrowick::kPadBack | marrowick::kPadA, "none"},
    };
    for (const Case& c : cases) {
        const auto input = input_from_pad(c.newly);
        // The conditional yields a std::string in both branches, so this compares text and not the
        // addresses of two C strings.
        EXPECT_EQ(input ? show(*input) : "none", c.input) << std::hex << c.newly;
    }
}

TEST(DirectoryPanelInputs, PointerPixelsAndTheOpacityCurve) {
    // Halves round away from zero in both directions, and values beyond the range of a 32-bit
    // integer stop at its ends instead of overflowing in the conversion.
    EXPECT_EQ(marrowick::pointer_pixel(10.5f), 11);
    EXPECT_EQ(marrowick::pointer_pixel(-10.5f), -11);
    EXPECT_EQ(marrowick::pointer_pixel(10.49f), 10);
    EXPECT_EQ(marrowick::pointer_pixel(3e9f), 2147483647);
    // The lowest int is written as a subtraction because 2147483648 does not fit in an int, so its
    // negation would have a wider type.
    EXPECT_EQ(marrowick::pointer_pixel(-3e9f), -2147483647 - 1);
    // Converting NaN to an integer is undefined in C++, so it needs a result of its own, here 0.
    EXPECT_EQ(marrowick::pointer_pixel(std::nanf("")), 0);
    using std::chrono::milliseconds;
    // The expected values follow 255 - ceil((125 - ms)² / 75). At 0 ms that is 15625 / 75 = 208.3,
    // rounded up to 209, which leaves 46; at 124 ms it is 1 / 75, rounded up to 1, which leaves
    // 254. A fade that has not started counts as 0 ms.
    EXPECT_EQ(marrowick::directory_panel_opacity(std::nullopt), 46);
    EXPECT_EQ(marrowick::directory_panel_opacity(milliseconds(0)), 46);
    EXPECT_EQ(marrowick::directory_panel_opacity(milliseconds(62)), 202);   // ceil(3969 / 75)
    EXPECT_EQ(marrowick::directory_panel_opacity(milliseconds(110)), 252);  // ceil(225 / 75)
    EXPECT_EQ(marrowick::directory_panel_opacity(milliseconds(124)), 254);
    EXPECT_EQ(marrowick::directory_panel_opacity(milliseconds(125)), 255);
    EXPECT_EQ(marrowick::directory_panel_opacity(milliseconds(900)), 255);
}

// ---- 2. The panel pass by pass ---------------------------------------------------------------

// The registry's entry of a panel; without a frame when the panel is not registered.
marrowick::RegisteredPanel registered(uint64_t id) {
    // Works on a copy of the registry, so the entry returned is a snapshot: a test has to call
    // this again after a pass to see a new opacity or frame.
    std::vector<marrowick::RegisteredPanel> panels;
    marrowick::copy_registered_panels(panels);
    for (const marrowick::RegisteredPanel& panel : panels) {
        if (panel.id == id) return panel;
    }
    return {};
}

// A view with a settings row in focus, for the test that fills the queue with typed text.
DirectoryView typing_view() {
    DirectoryView view;
    view.page = marrowick::DirectoryPage::Settings;
    view.focus = DirectoryAction{action::kSettingsRow, 0, 0, 0x10001};
    view.gamepad = false;
    return view;
}

// Drives a DirectoryPanel without its thread: a test changes the host double or the shared state,
// runs a pass and then looks at the registry, the queue or the link. As time is the fake clock's,
// limits such as 125 ms or 4 s can be hit exactly.
class Panel : public ::testing::Test {
protected:
    Panel() { marrowick::claim_host(&game.host.table()); }
    ~Panel() override { marrowick::release_host(); }

    // Makes the window and the panel, and begins it.
    void begin(DirectoryView view = {}, bool read_gamepad = false) {
        // Forced to false whatever view the test hands in. The view is a copy, so a test that
        // paints the same view for comparison must clear the flag itself.
        view.gamepad = false;
        shared = marrowick::make_window_shared(
            std::make_shared<const marrowick::DirectoryRecords>(), view);
        // A test may begin twice. The assignment destroys the earlier panel before begin() runs on
        // the new one, which matters because begin() refuses while another panel holds the input.
        panel = std::make_unique<DirectoryPanel>(marrowick::PanelStart{{}, read_gamepad}, shared);
        // A failed ASSERT in a helper returns from the helper alone; the test that called it
        // carries on.
        ASSERT_TRUE(panel->begin());
    }
    // One pass, `after` later; the wait it asked for.
    std::optional<marrowick::Duration> pass(int after_ms = 12) {
        // The clock moves before the round, so the round already sees the later time. Nothing
        // sleeps.
        clock.advance(std::chrono::milliseconds(after_ms));
        auto next = panel->round();
        EXPECT_TRUE(next) << next.error();
        // An empty result means that the panel wants to end, so EXPECT_TRUE(pass()) checks that it
        // goes on. An error also comes back empty, but the line above has already failed the test
        // for it.
        return next ? *next : std::nullopt;
    }
    std::vector<QueuedInput> take_queue() {
        // Takes the queue and leaves it empty under one lock, so the next call shows just what
        // later passes have added.
        std::lock_guard lock(shared->mutex);
        return std::exchange(shared->queue, {});
    }
    // Counts without emptying, so a test can watch the queue grow from pass to pass.
    size_t queued() {
        std::lock_guard lock(shared->mutex);
        return shared->queue.size();
    }
    void set_pad(uint16_t host_buttons) {
        // Value-initialised, so every field except the buttons is zero and the sticks add no
        // direction of their own.
        marrowick::HostPadRecord record{};
        record.buttons = host_buttons;
        game.host.set_pad(record);
    }

    // The order of these members matters. They are destroyed from the last to the first, so the
    // panel goes while the game and the clock still exist.
    testing_support::FakeClock clock;
    testing_support::GameFixture game;
    std::shared_ptr<WindowShared> shared;
    std::unique_ptr<DirectoryPanel> panel;
};

// The host's pad bits of A and B (the host double's order).
constexpr uint16_t kHostA = 1 << 2;
// These are the host's bits, not the kPad values of the table above; they are meant for set_pad
// alone.
constexpr uint16_t kHostB = 1 << 3;

TEST_F(Panel, ItBeginsOnlyInAnActiveGameWithTheInputCaptureFree) {
    game.host.set_game_active(false);
    // Makes a new panel for every attempt and hands back begin()'s result. The fixture's own
    // begin() would not do, since it asserts success.
    auto start = [&] {
        shared = marrowick::make_window_shared(
            std::make_shared<const marrowick::DirectoryRecords>(), DirectoryView{});
        panel = std::make_unique<DirectoryPanel>(marrowick::PanelStart{}, shared);
        return panel->begin();
    };
    EXPECT_EQ(start().error(), "inactive game");
    game.host.set_game_active(true);
    // An arbitrary id plays the other panel that holds the capture. It is ended with the same id
    // below, after which a start succeeds with nothing else changed.
    ASSERT_TRUE(marrowick::begin_input_capture(0x77, {1, 1, 1, 0}));
    EXPECT_EQ(start().error(), "another panel holds the input");
    marrowick::end_input_capture(0x77);
    EXPECT_TRUE(start());
}

TEST_F(Panel, TheFirstFrameIsPublishedAt46AndFadesTo255In125Ms) {
    begin();
    // The fade counts from this first published frame and not from begin(): 12 ms have gone by
    // already, yet the opacity below is still 46.
    EXPECT_EQ(pass(), marrowick::Duration(std::chrono::milliseconds(12)));
    marrowick::RegisteredPanel shown = registered(panel->panel_id());
    ASSERT_NE(shown.frame, nullptr);
    EXPECT_EQ(shown.opacity, 46);
    EXPECT_EQ(shown.frame->width, 1920);
    EXPECT_EQ(shown.frame->height, 1080);
    const uint64_t first_serial = shown.frame->serial;
    {
        // The lock sits in a block of its own because the passes run on this same thread, and a
        // std::mutex must not be locked again by the thread that holds it.
        std::lock_guard lock(shared->mutex);
        EXPECT_TRUE(shared->caught_up);
    }
    // 62 ms after the first frame gives 202, and the 63 ms after that complete the 125 ms for 255.
    pass(62);
    EXPECT_EQ(registered(panel->panel_id()).opacity, 202);
    pass(63);
    shown = registered(panel->panel_id());
    EXPECT_EQ(shown.opacity, 255);
    // The opacity belongs to the registry's entry and not to the frame, so the whole fade gets by
    // with the frame painted first.
    EXPECT_EQ(shown.frame->serial, first_serial) << "nothing changed to paint";
    // A hand-over paints again, and the panel catches up with it.
    marrowick::DirectoryWindow handle(shared);
    DirectoryView next;
    next.page = marrowick::DirectoryPage::Settings;
    next.gamepad = false;
    marrowick::update_directory_window(handle,
                                       std::make_shared<const marrowick::DirectoryRecords>(), next);
    pass();
    EXPECT_NE(registered(panel->panel_id()).frame->serial, first_serial);
    {
        std::lock_guard lock(shared->mutex);
        EXPECT_TRUE(shared->caught_up);
        shared->stopped = false;  // the handle's drop below is not the test's close
    }
}

TEST_F(Panel, KeysMousePointerAndTheGamepadBecomeQueuedInputs) {
    set_pad(kHostA);  // held at the opening: no press
    begin({}, true);
    pass();
    EXPECT_THAT(take_queue(), IsEmpty());
    // Over Back: one Hover, and no other until the pointer moves to another region.
    game.host.set_pointer(std::pair{120.0f, 990.0f});
    // The pointer is over Back in both passes and moves by one pixel between them. The hover
    // compares regions, not positions, so the second pass adds nothing.
    pass();
    game.host.set_pointer(std::pair{121.0f, 991.0f});
    pass();
    EXPECT_THAT(shown(take_queue()), ElementsAre("Hover 16"));
    // The first event clicks what is under the pointer, still Back, and the third goes back. The
    // one between them gives no input.
    marrowick::queue_mouse_event(1, 0);
    marrowick::queue_mouse_event(0, 0);
    marrowick::queue_mouse_event(2, 0);
    marrowick::queue_key_event(39, 1, 0);
    // Letting go of A queues nothing, but it is needed so that the A set further down counts as
    // newly pressed.
    set_pad(0);
    pass();
    EXPECT_THAT(shown(take_queue()), ElementsAre("Click 16", "Back", "Navigate 1 0"));
    // A pass takes one input from the pad. B is not kept for later: in the next pass it is merely
    // held, no longer new.
    set_pad(kHostA | kHostB);
    pass();
    EXPECT_THAT(shown(take_queue()), ElementsAre("Activate (pad)")) << "the lower bit of two";
    pass();
    EXPECT_THAT(take_queue(), IsEmpty()) << "still held";
}

TEST_F(Panel, TheQueueHoldsAtMost47Inputs) {
    begin(typing_view());
    // Far more than a pass accepts, so the counts below show the limits and not the length of the
    // text.
    const std::u32string many(64, U'7');
    game.host.type_text(std::u32string(15, U'7'));
    pass();
    EXPECT_EQ(queued(), 15u) << "the first pass counts as a new screen: typed text only";
    game.host.type_text(many);
    pass();
    EXPECT_EQ(queued(), 31u) << "16 more while it held at most 15";
    // The new size makes this pass a new screen like the first. The count goes from 15 to 31 to 47
    // in steps of 16.
    game.host.set_screen_size(1280, 720);
    game.host.type_text(many);
    pass();
    EXPECT_EQ(queued(), 47u) << "16 more typed while it held at most 31";
    // 1280 by 720 is already the current size, so the first turn is an ordinary pass and the
    // second one a new screen. The full queue takes nothing in either.
    for (const auto& [width, height] : {std::pair{1280u, 720u}, std::pair{1920u, 1080u}}) {
        game.host.set_screen_size(width, height);
        game.host.type_text(many);
        pass();
        EXPECT_EQ(queued(), 47u);
    }
    // A Close takes the place of everything.
    marrowick::queue_key_event(27, 1, 0);
    // Escape gets through although the queue is full: the 47 typed inputs are dropped and the
    // Close stands alone.
    pass();
    EXPECT_THAT(shown(take_queue()), ElementsAre("Close"));
}

TEST_F(Panel, ALostFocusEmptiesTheQueueAndTurnsTheCaptureOffUntilItIsAcknowledged) {
    begin();
    pass();
    marrowick::queue_key_event(13, 1, 0);  // pressed just before the focus goes: dropped too
    game.host.set_game_active(false);
    pass();
    {
        std::lock_guard lock(shared->mutex);
        // The link goes from Waiting, while the game is inactive, to Acknowledged in the first
        // pass with the game active again, and the next poll of the window's handle makes it live.
        EXPECT_EQ(shared->link, WindowLink::Waiting);
        EXPECT_FALSE(shared->caught_up);
        EXPECT_THAT(shared->queue, IsEmpty());
    }
    EXPECT_FALSE(marrowick::queue_key_event(13, 1, 0)) << "the capture takes no keys meanwhile";
    // Without the game active the heartbeat is the tick's to keep: the panel does not end.
    clock.advance(std::chrono::seconds(10));
    EXPECT_TRUE(pass());
    game.host.set_game_active(true);
    {
        std::lock_guard lock(shared->mutex);
        // The last heartbeat is more than 10 s old by now. With the game active the 4 s limit
        // applies again, so without a fresh one this pass would end the panel.
        shared->heartbeat = marrowick::now();
    }
    pass();
    {
        std::lock_guard lock(shared->mutex);
        EXPECT_EQ(shared->link, WindowLink::Acknowledged);
        EXPECT_FALSE(shared->caught_up) << "nothing is shown while the link is not live";
    }
    marrowick::DirectoryWindow handle(shared);
    EXPECT_FALSE(*marrowick::poll_directory_window(handle, true)) << "the first poll after it";
    // The poll alone does not bring the capture back; the panel turns it on in its next pass, so a
    // key sent before that would be refused.
    pass();
    EXPECT_TRUE(marrowick::queue_key_event(13, 1, 0));
    pass();
    // One Activate, from the key just pressed. Neither the Enter before the loss nor the refused
    // one turns up again.
    EXPECT_THAT(shown(take_queue()), ElementsAre("Activate"));
}

TEST_F(Panel, ThePassEndsOnAStopOrALostHeartbeat) {
    begin();
    pass(0);
    // The limit is inclusive: at 4.000 s the panel goes on, and one millisecond later it ends.
    clock.advance(std::chrono::seconds(4));
    EXPECT_TRUE(pass(0)) << "4 s exactly";
    EXPECT_FALSE(pass(1)) << "more than 4 s without a heartbeat";
    // A new shared state with a fresh heartbeat, so the end below comes from the stop and not from
    // the lost heartbeat.
    begin();
    {
        std::lock_guard lock(shared->mutex);
        shared->stopped = true;
    }
    EXPECT_FALSE(pass());
}

TEST_F(Panel, WithoutAScreenSizeThePanelLeavesTheRegistryAndWaits) {
    begin();
    pass();
    ASSERT_NE(registered(panel->panel_id()).frame, nullptr);
    // One side of 0 is enough to count as no screen. The panel then asks for a wait of 40 ms
    // instead of the usual 12, and it comes back by itself once there is a size.
    game.host.set_screen_size(0, 1080);
    EXPECT_EQ(pass(), marrowick::Duration(std::chrono::milliseconds(40)));
    EXPECT_EQ(registered(panel->panel_id()).frame, nullptr);
    game.host.set_screen_size(1920, 1080);
    pass();
    EXPECT_NE(registered(panel->panel_id()).frame, nullptr);
}

TEST_F(Panel, APanelTheOverlayNeverDrewIsLoggedOnceAfterTwoSeconds) {
    begin();
    const std::string line =
        "directory: the panel is not on screen 2 s after opening; Wyndrel ran 0 overlay frames "
        "since";
    // Twenty passes of 100 ms bring the clock to 2 s after begin(). No overlay draws in this test,
    // hence the 0 frames in the line.
    for (int at = 0; at < 2000; at += 100) {
        pass(100);
        {
            std::lock_guard lock(shared->mutex);
            shared->heartbeat = marrowick::now();
        }
    }
    EXPECT_FALSE(game.host.has_logged(line)) << "2 s exactly";
    pass(1);
    pass(100);
    auto lines = game.host.log_texts();
    // Counts the line instead of looking for it, so a panel that logged it again in a later pass
    // would fail.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1);
}

// The pointer moves from nowhere to the sort control and from there to the filter control, at
// 1920 by 1080 and at 3840 by 2160: each change paints its controls again and uploads at most
// two of the panel's blocks (a third of the width by a sixth of the height), and the overlay then
// shows every pixel of the page painted whole with that hover.
TEST_F(Panel, AHoverChangeUploadsAtMostTwoBlocksAndShowsTheWholeFramesPixels) {
    for (const auto& [width, height] : {std::pair{1920, 1080}, std::pair{3840, 2160}}) {
        SCOPED_TRACE(width);
        // The positions below are given for a width of 1920; at 3840 they double with the page.
        const float scale = static_cast<float>(width) / 1920.0f;
        sim::HostOverlay overlay(width, height);
        overlay.draw_frame(marrowick::on_draw);  // the overlay's size, before the first pass
        game.host.set_screen_size(width, height);
        game.host.set_pointer(std::nullopt);
        DirectoryView view;
        view.page = marrowick::DirectoryPage::Listings;
        view.gamepad = false;  // as `begin` has it
        begin(view);
        pass();
        // 200 ms is past the 125 ms of the fade. At a lower opacity the overlay would blend the
        // panel, and the byte comparison with the painted page could not hold.
        pass(200);  // at full opacity
        // Draws the first whole frame now, so that the uploads counted later come from the hover
        // alone.
        overlay.draw_frame(marrowick::on_draw);
        // Four bytes a pixel, the width rounded up to a third: 640 by 180 gives 460800 bytes at
        // 1920 by 1080, and 1280 by 360 gives 1843200 at 3840 by 2160.
        const uint64_t block_bytes = static_cast<uint64_t>((width + 2) / 3) * (height / 6) * 4;
        const std::pair<float, float> hovers[] = {{1418 * scale, 251 * scale},
                                                  {1699 * scale, 251 * scale}};
        const DirectoryAction hovered[] = {marrowick::make_action(action::kSort),
                                           marrowick::make_action(action::kFilter)};
        // The first turn lights one control; the second has to clear that one and light another,
        // which is why two blocks are allowed.
        for (size_t turn = 0; turn < 2; ++turn) {
            overlay.clear_calls();
            const uint64_t serial = registered(panel->panel_id()).frame->serial;
            game.host.set_pointer(hovers[turn]);
            pass();
            overlay.draw_frame(marrowick::on_draw);
            EXPECT_NE(registered(panel->panel_id()).frame->serial, serial);
            const std::vector<sim::CanvasCall> uploads =
                overlay.calls_of(sim::CanvasFunction::Upload);
            EXPECT_GE(uploads.size(), 1u);
            EXPECT_LE(uploads.size(), 2u);
            for (const sim::CanvasCall& upload : uploads)
                EXPECT_LE(upload.byte_count, block_bytes);

            // The reference is painted from scratch with the same empty records and the same view,
            // so a pixel left over from the previous hover shows up as a difference.
            marrowick::DirectoryArt art;
            auto whole = marrowick::paint_directory(marrowick::DirectoryRecords{}, view,
                                                    hovered[turn], width, height, art);
            ASSERT_TRUE(whole) << whole.error();
            const marrowick::PanelFrame expected =
                marrowick::make_panel_frame(0, 0, width, height, whole->canvas.pixels);
            const marrowick::SharedPanelFrame held = registered(panel->panel_id()).frame;
            // Sums the differing pixels and checks once; an expectation for every pixel would run
            // over two million times even at the smaller size.
            size_t wrong_in_frame = 0;
            for (int32_t y = 0; y < height; ++y) {
                for (int32_t x = 0; x < width; ++x) {
                    wrong_in_frame += std::memcmp(marrowick::frame_pixel(*held, x, y),
                                                  marrowick::frame_pixel(expected, x, y), 4) != 0;
                }
            }
            EXPECT_EQ(wrong_in_frame, 0u);
            const std::vector<uint8_t> shown = overlay.composited();
            // Must hold before the memcmp below, which reads this many bytes from both sides. The
            // reference frame keeps the whole page in its first block.
            ASSERT_EQ(shown.size(), static_cast<size_t>(width) * height * 4);
            EXPECT_EQ(std::memcmp(shown.data(), expected.blocks[0]->data(), shown.size()), 0);
        }
        // The panel leaves the registry and one more frame is drawn while this size's overlay
        // still exists, before the next turn makes another.
        panel->take_off_panels();
        overlay.draw_frame(marrowick::on_draw);
    }
    // The last frame was drawn at 3840 by 2160. Drawing one at 1920 by 1080 keeps that size from
    // carrying over into tests that run later in the process.
    sim::HostOverlay restored(1920, 1080);
    restored.draw_frame(marrowick::on_draw);
    game.host.set_pointer(std::nullopt);
}

// ---- 3. The thread ---------------------------------------------------------------------------

// Fails every write of a state file that the panel thread would make, and notes it.
class NoWritesFromThePanel : public marrowick::WriteFaults {
public:
    // Called on whichever thread is writing, so the thread's name tells the panel's writes from
    // others. 0 lets a write go ahead; EPERM makes it fail, so nothing reaches the disk even when
    // the test is about to fail.
    int fault_at(marrowick::WriteStep, const std::string& target) override {
        // Linux keeps at most 15 characters of a thread name and a terminator, so "Marrowick
        // directory" arrives here as "Marrowick direc".
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        if (std::string(name) != "Marrowick direc") return 0;
        std::lock_guard lock(mutex);
        written.push_back(target);
        return EPERM;
    }
    std::mutex mutex;
    std::vector<std::string> written;
};

// Looks through the names of this process's threads in /proc, which shows whether the thread
// really runs or has gone without asking the code under test.
bool has_thread_named(const std::string& name) {
    DIR* tasks = ::opendir("/proc/self/task");
    if (tasks == nullptr) return false;
    bool found = false;
    while (const dirent* task = ::readdir(tasks)) {
        std::ifstream comm(std::string("/proc/self/task/") + task->d_name + "/comm");
        std::string line;
        // A thread can end between the listing and the opening of its file; the read then fails
        // and the entry is skipped.
        if (std::getline(comm, line) && line == name) found = true;
    }
    ::closedir(tasks);
    return found;
}

TEST(DirectoryPanelThread, RunsAsMarrowickDirectoryAndEndsWhenTheDirectoryCloses) {
    testing_support::GameFixture game;
    marrowick::claim_host(&game.host.table());
    NoWritesFromThePanel writes;
    marrowick::replace_write_faults(&writes);
    EXPECT_EQ(marrowick::os_thread_name("Marrowick directory"), "Marrowick direc");

    // An optional, so that the test can close the directory at a moment of its choosing with
    // reset().
    std::optional<marrowick::DirectoryWindow> window;
    {
        auto opened = marrowick::open_directory_window(
            {}, std::make_shared<const marrowick::DirectoryRecords>(), DirectoryView{});
        ASSERT_TRUE(opened) << opened.error();
        window.emplace(std::move(*opened));
    }
    // Real time: the thread runs on its own; wait for its first frame.
    auto wait_until = [](const std::function<bool()>& done) {
        // The 20 s are just an upper bound for a slow machine; the wait ends within about 5 ms of
        // the condition becoming true. The last call of done() also counts a success right at the
        // deadline.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return done();
    };
    auto panel_count = [] {
        std::vector<marrowick::RegisteredPanel> panels;
        marrowick::copy_registered_panels(panels);
        return panels.size();
    };
    // Counts every registered panel, so it relies on earlier tests having left none behind.
    ASSERT_TRUE(wait_until([&] { return panel_count() == 1; }));
    EXPECT_TRUE(has_thread_named("Marrowick direc"));
    window.reset();  // the directory closes
    EXPECT_TRUE(
        wait_until([&] { return panel_count() == 0 && !has_thread_named("Marrowick direc"); }));
    // Taken off before `writes` goes out of scope, since the hook holds a plain pointer to it.
    marrowick::replace_write_faults(nullptr);
    EXPECT_THAT(writes.written, IsEmpty());
    marrowick::release_host();
}

}  // namespace
