// The editor's worker frame by frame on the test's thread against the host double and the fake
// clock: its start and its ends (with their log lines and teardown), the panel ids, the poll's
// 4 s, the queue's 128, a picture of the wrong size; the input tables (look mode, the pointer on
// panels and over the world, coalesced moves, clicks on what the player saw, the wheel, typed
// text and keys); the repaints only on change. Last, the real thread "Marrowick home" paints
// while the test holds the home state's lock, and calls no native.
//
// Sections:
//   1. The fixture
//   2. Start and ends
//   3. Input
//   4. Painting
//   5. The thread
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "home/home_state.hpp"
#include "home/paint/home_worker.hpp"
#include "lib/host.hpp"
#include "support/fake_clock.hpp"
#include "support/game_fixture.hpp"
#include "support/unit/home_state_world.hpp"
#include "wyndrel/input_capture.hpp"
#include "wyndrel/planes/panel_registry.hpp"

namespace {

using marrowick::EditorAction;
using marrowick::EditorOverlay;
using marrowick::EditorView;
using marrowick::SessionView;
using marrowick::ShelfRow;
using marrowick::ShelfState;
using marrowick::ShelfView;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace editor_action = marrowick::editor_action;

// ---- 1. The fixture ---------------------------------------------------------------------------

constexpr std::string_view kArmchair = "Armchair";

// Two designs can share a label and differ in their model alone. The click tests use that to post
// a fresh shelf that looks the same but is no longer the displayed one.
ShelfRow design(std::string_view label, uint64_t model, uint32_t variants) {
    ShelfRow row;
    row.label = label;
    row.category = 1;
    row.model = model;
    row.variants = variants;
    return row;
}

// The total is taken from the rows before they are moved away, because after the move the vector
// no longer tells the shelf's size.
ShelfView shelf_of(std::vector<ShelfRow> rows) {
    ShelfState state;
    state.total = static_cast<uint32_t>(rows.size());
    state.rows = std::move(rows);
    return ShelfView{"", std::make_shared<const ShelfState>(std::move(state))};
}

// The first two views come out the same on each call, so posts built here differ in the third view
// alone. That is what lets the painting test blame a repaint on one panel.
SessionView views_with(std::optional<EditorView> third) {
    SessionView views;
    views.first = marrowick::TitleView{"14 Larkspur Rise"};
    marrowick::ToolbarView bar;
    bar.can_undo = true;
    views.second = bar;
    views.third = std::move(third);
    return views;
}

// The label that a row's variant step names, among the tests' labels.
std::string label_of(const EditorAction& action) {
    // The action carries a word made from the label, not its text, so the name is found by making
    // the same word from each known label. A test that steps the variants of another design must
    // add its label here, or the action shows as "?".
    for (const std::string_view label : {"Armchair", "Leather sofa", "Stool", "Sofa"}) {
        if (marrowick::design_label_word(label) == action.d) return std::string(label);
    }
    return "?";
}

// An action as the tests name it: its kind, and the values of kinds that carry them.
std::string show(const EditorAction& a) {
    // The position of a move or press travels as the raw bits of two floats and is cast back here;
    // counts are read as signed. A pointer at 200,200 on 1920 × 1080 thus shows as "25
    // 0.104,0.185", and a wheel turned one notch back as "27 -1".
    switch (a.kind) {
        case editor_action::kPointerMoved:
        case editor_action::kPointerPressed:
            return fmt::format("{} {:.3f},{:.3f}{}", a.kind, std::bit_cast<float>(a.a),
                               std::bit_cast<float>(a.b),
                               marrowick::action_shift(a) ? " shift" : "");
        case editor_action::kWheel:
            return fmt::format("27 {}{}", static_cast<int32_t>(a.a),
                               marrowick::action_shift(a) ? " shift" : "");
        case editor_action::kTypeCharacter:
        case editor_action::kShelfPage:
            return fmt::format("{} {}", a.kind, static_cast<int32_t>(a.a));
        case editor_action::kStepRowVariant:
            return fmt::format("9 {} {}", static_cast<int32_t>(a.a), label_of(a));
        default:
            return fmt::format("{}", a.kind);
    }
}

std::vector<std::string> shown(const std::vector<EditorAction>& actions) {
    std::vector<std::string> out;
    for (const EditorAction& a : actions)
        out.push_back(show(a));
    return out;
}

// An id that is not registered gives a default panel, so a caller that reads through its frame
// must know that the panel is up, for example from the paint counts.
marrowick::RegisteredPanel registered(uint64_t id) {
    std::vector<marrowick::RegisteredPanel> panels;
    marrowick::copy_registered_panels(panels);
    for (const auto& panel : panels)
        if (panel.id == id) return panel;
    return {};
}

size_t registered_count() {
    std::vector<marrowick::RegisteredPanel> panels;
    marrowick::copy_registered_panels(panels);
    return panels.size();
}

// A painter whose canvas holds one pixel too few.
marrowick::Result<marrowick::EditorPicture> short_picture(const EditorView& view,
                                                          const std::optional<EditorAction>&,
                                                          uint32_t width, uint32_t height,
                                                          std::string_view) {
    // The rectangle is the right one and the canvas is made from it, so the missing pixel is the
    // one thing that the worker can object to.
    const marrowick::PanelRect rect = marrowick::panel_rect(view, width, height);
    auto canvas = marrowick::make_canvas(rect.width, rect.height);
    canvas->pixels.resize(canvas->pixels.size() - 1);
    return marrowick::EditorPicture{rect, std::move(*canvas)};
}

class Worker : public ::testing::Test {
protected:
    Worker() {
        // The worker reaches the game through the claimed table, so the claim has to come before
        // an overlay begins.
        marrowick::claim_host(&game.host.table());
        // The expected positions below are fractions of this size: 960 of 1920 is 0.500 and 400 of
        // 1080 is 0.370.
        game.host.set_screen_size(1920, 1080);
    }
    ~Worker() override {
        // The overlay goes while the host is still claimed. The mouse event after it lets go of a
        // button that a test left held, as the look-mode test does with both of them.
        overlay.reset();
        marrowick::queue_mouse_event(0, 0);
        marrowick::release_host();
    }

    // A test that wants the start itself, or the whole run, builds its window and overlay by hand
    // instead of calling this.
    void begin(marrowick::EditorPanelPainter painter = marrowick::paint_home_editor) {
        window = marrowick::make_editor_window(marrowick::now());
        overlay =
            std::make_unique<EditorOverlay>(window, game.mod_folder + "/marrowick.png", painter);
        ASSERT_TRUE(overlay->begin());
    }
    // One frame 16 ms later, polled as the home tick does; its wait, or "ended" / the failure.
    std::string frame() {
        // The poll time is set after the clock moves on, so its age is 0 in the round and the 4 s
        // timeout cannot end it. A test of the timeout has to call round() directly.
        clock.advance(std::chrono::milliseconds(16));
        {
            std::lock_guard lock(window->mutex);
            window->last_poll = marrowick::now();
        }
        // A round has three outcomes: a failure with its text, a wait until the next frame, or an
        // empty value for a quiet end. The lock above is let go first, since the round works on
        // the same window.
        auto next = overlay->round();
        if (!next) return next.error();
        return *next ? "next" : "ended";
    }
    void post(const SessionView& views) { marrowick::post_editor_views(*window, views); }
    // Taking empties the window's list, so the next call shows just what was queued in between.
    // Several tests call it for that alone, to drop the move that brought the pointer into place.
    std::vector<std::string> take() {
        std::lock_guard lock(window->mutex);
        return shown(std::exchange(window->actions, {}));
    }
    void point(float x, float y) { game.host.set_pointer(std::pair{x, y}); }
    // A press and its release with the same extra value. The pair gives at most one action, which
    // the queue test relies on when it counts 128 of them.
    static void key(uint32_t code, uint32_t extra = 0) {
        marrowick::queue_key_event(code, 1, extra);
        marrowick::queue_key_event(code, 0, extra);
    }

    testing_support::FakeClock clock;
    testing_support::GameFixture game;
    // The test keeps its own share of the window, so it can still read the actions and the ended
    // flag, under the window's mutex, once the overlay has ended.
    std::shared_ptr<marrowick::EditorWindow> window;
    std::unique_ptr<EditorOverlay> overlay;
};

// ---- 2. Start and ends ------------------------------------------------------------------------

TEST_F(Worker, ItStartsOnlyInAnActiveGameWithTheCaptureFreeAndTakesThreeTaggedIds) {
    // Each attempt gets a new window and overlay, so nothing from a failed start reaches the next
    // one.
    auto start = [&] {
        window = marrowick::make_editor_window(marrowick::now());
        overlay = std::make_unique<EditorOverlay>(window, "");
        return overlay->begin();
    };
    game.host.set_game_active(false);
    EXPECT_EQ(start().error(), "Game inactive");
    game.host.set_game_active(true);
    // Another panel holds the capture; the directory's panels own it by their plain counter
    // ids, so a small one such as 2 must not be taken for the editor's own.
    for (const uint64_t other : {uint64_t{0x77}, uint64_t{2}}) {
        // The other panel takes the capture first and gives it back after the check; otherwise
        // neither the second round of this loop nor the good start below could get it.
        ASSERT_TRUE(marrowick::begin_input_capture(other, {1, 1, 1, 0}));
        EXPECT_EQ(start().error(), "Pointer activation failed") << other;
        marrowick::end_input_capture(other);
    }
    ASSERT_TRUE(start());
    const auto ids = overlay->panel_ids();
    for (size_t i = 0; i < 3; ++i) {
        // The tag has to be present in full, which keeps the editor's ids apart from plain counter
        // ids such as the 2 above.
        EXPECT_EQ(ids[i] & marrowick::kPanelTagHome, marrowick::kPanelTagHome);
        if (i > 0) {
            EXPECT_EQ(ids[i], ids[i - 1] + 1) << "counter values in panel order";
        }
    }
    EXPECT_FALSE(marrowick::begin_input_capture(0x77, {1, 1, 1, 0})) << "the worker holds it";
}

TEST_F(Worker, APollOlderThanFourSecondsEndsItQuietlyExactlyFourStillLives) {
    begin();
    // The window was made at the current time, so after this step its poll is exactly 4 s old.
    // That still gives a wait of 16 ms; the single nanosecond added next is what ends it.
    clock.advance(marrowick::kEditorPollTimeout);
    EXPECT_EQ(overlay->round().value(), marrowick::Duration(std::chrono::milliseconds(16)));
    clock.advance(std::chrono::nanoseconds(1));
    EXPECT_EQ(overlay->round().value(), std::nullopt);
    {
        std::lock_guard lock(window->mutex);
        // The poll is made fresh again, so the ended flag is the one reason left for the round to
        // stop.
        window->last_poll = marrowick::now();
        window->ended = true;
    }
    EXPECT_EQ(overlay->round().value(), std::nullopt) << "the editor closed";
}

TEST_F(Worker, NoScreenOrAnInactiveGameEndsAFrameQuietly) {
    begin();
    EXPECT_EQ(frame(), "next");
    // One side of 0 is enough to count as no screen, even though the width is still good.
    game.host.set_screen_size(1920, 0);
    EXPECT_EQ(frame(), "ended");
    // The screen is put back first, so that it cannot be the reason for the second end.
    game.host.set_screen_size(1920, 1080);
    game.host.set_game_active(false);
    EXPECT_EQ(frame(), "ended");
}

TEST_F(Worker, The129thWaitingActionEndsItWithInputQueueFull) {
    begin();
    // Enter gives one action for each press and release, so these 256 key events become 128
    // actions, and a single frame moves them all into the window.
    for (int i = 0; i < 128; ++i)
        key(13);
    EXPECT_EQ(frame(), "next");
    {
        std::lock_guard lock(window->mutex);
        EXPECT_EQ(window->actions.size(), 128u) << "128 may wait";
    }
    // The home tick does not take them; one more.
    clock.advance(std::chrono::milliseconds(16));
    key(13);
    // The round is called directly to tell a failure from a quiet end: a full queue must come back
    // as an error with its text.
    auto next = overlay->round();
    ASSERT_FALSE(next);
    EXPECT_EQ(next.error(), "Input queue full");
}

TEST_F(Worker, PointerMovesCoalesceInTheWindowByShift) {
    begin();
    point(100, 100);
    EXPECT_EQ(frame(), "next");
    point(200, 200);
    EXPECT_EQ(frame(), "next");
    // Shift splits the moves into two runs. 100 gives way to 200 and 300 to 400, but the first
    // move with Shift does not replace the last one without it, so two of the four remain.
    game.host.set_key_down(16, true);
    point(300, 300);
    EXPECT_EQ(frame(), "next");
    point(400, 400);
    EXPECT_EQ(frame(), "next");
    EXPECT_THAT(take(), ElementsAre("25 0.104,0.185", "25 0.208,0.370 shift"))
        << "the last move of each Shift state replaces the one before it";
}

TEST_F(Worker, EveryEndTakesThePanelsOffEndsTheCaptureAndLogsAFailure) {
    // Run as its thread runs it (here on this thread, with the fake clock's waits): it ends
    // quietly once the home tick stops polling.
    window = marrowick::make_editor_window(marrowick::now());
    // begin() is not called on this overlay, because run_painter() does the start as well as the
    // rounds and the teardown.
    overlay = std::make_unique<EditorOverlay>(window, "");
    post(views_with(marrowick::SelectionView{}));
    size_t panels_while_running = 0;
    // run_painter() returns only when the worker has ended, so the hook in the clock's waits is
    // the test's one chance to look at the panels while they are up. It keeps the highest count
    // seen.
    clock.on_sleep(
        [&] { panels_while_running = std::max(panels_while_running, registered_count()); });
    // Nothing renews the poll time here. With waits of 16 ms, some 250 frames pass before the poll
    // is more than 4 s old and the run ends.
    marrowick::run_painter(*overlay);
    // The hook refers to a local variable and would also run in the second half of the test, so it
    // is taken out first.
    clock.on_sleep(nullptr);
    EXPECT_EQ(panels_while_running, 3u);
    EXPECT_EQ(registered_count(), 0u);
    // That another panel can begin a capture proves the worker's own is over. It is ended again at
    // once, because the second worker below needs it free.
    EXPECT_TRUE(marrowick::begin_input_capture(0x77, {1, 1, 1, 0})) << "the capture ended";
    marrowick::end_input_capture(0x77);
    {
        std::lock_guard lock(window->mutex);
        EXPECT_TRUE(window->ended);
    }
    // A quiet end must leave no line with the prefix that a failure gets.
    for (const std::string& line : game.host.log_texts())
        EXPECT_FALSE(line.starts_with("home: window:")) << line;

    // A picture of the wrong size ends it with its line.
    window = marrowick::make_editor_window(marrowick::now());
    overlay = std::make_unique<EditorOverlay>(window, "", short_picture);
    post(views_with(std::nullopt));
    marrowick::run_painter(*overlay);
    EXPECT_TRUE(game.host.has_logged("home: window: incorrect pixel count"));
    EXPECT_EQ(registered_count(), 0u);
    std::lock_guard lock(window->mutex);
    EXPECT_TRUE(window->ended);
}

// ---- 3. Input ---------------------------------------------------------------------------------

TEST_F(Worker, TheRightButtonLooksAroundOnce) {
    begin();
    post(views_with(marrowick::SelectionView{}));
    point(960, 400);
    EXPECT_EQ(frame(), "next");
    EXPECT_THAT(take(), ElementsAre("25 0.500,0.370"));
    // The first value holds the buttons that are down: 1 for the left, 2 for the right, 3 for both
    // and 0 for none. The second is the wheel.
    marrowick::queue_mouse_event(2, 0);
    EXPECT_EQ(frame(), "next");
    // The second frame with the button still held shows that 29 is queued when look mode starts
    // and not once a frame.
    EXPECT_EQ(frame(), "next");
    EXPECT_THAT(take(), ElementsAre("29")) << "exactly one, and no pointer while it is held";
    marrowick::queue_mouse_event(0, 0);
    EXPECT_EQ(frame(), "next");
    EXPECT_THAT(take(), ElementsAre("25 0.500,0.370")) << "the same position counts as new";

    // During a press in the world the right button changes nothing.
    marrowick::queue_mouse_event(1, 0);
    EXPECT_EQ(frame(), "next");
    // The left button stays down while the right one joins it. The press at 0.500,0.370 remains
    // the one action, with no 29 after it.
    marrowick::queue_mouse_event(3, 0);
    EXPECT_EQ(frame(), "next");
    EXPECT_THAT(take(), ElementsAre("26 0.500,0.370"));
}

TEST_F(Worker, ThePointerOnAPanelLeavesTheWorldAndAPressDragsAcrossPanels) {
    begin();
    post(views_with(marrowick::SelectionView{}));
    EXPECT_EQ(frame(), "next");  // the views are displayed from here on
    // Each step moves the pointer, runs one frame and empties the queue. The second 29 therefore
    // comes from the move onto Done and is not left over from the first step.
    struct Step {
        float x, y;
        const char* queued;
    };
    // The toolbar at 1198..1864 × 48..138; Done at 1736..1844 × 67..119.
    const Step steps[] = {
        {1250, 60, "29"},              // on the toolbar, on no control
        {1800, 80, "29"},              // on Done
        {960, 500, "25 0.500,0.463"},  // over the world
    };
    for (const Step& step : steps) {
        point(step.x, step.y);
        EXPECT_EQ(frame(), "next");
        EXPECT_THAT(take(), ElementsAre(step.queued)) << step.x << ", " << step.y;
    }
    marrowick::queue_mouse_event(1, 0);  // a press in the world
    EXPECT_EQ(frame(), "next");
    point(1800, 80);  // dragged onto Done
    EXPECT_EQ(frame(), "next");
    // The release and the last move reach the worker in the same frame. 1800 and 1801 of 1920 both
    // show as 0.938, so the proof that one move replaced the other is that a single 25 stands
    // before the 28.
    marrowick::queue_mouse_event(0, 0);
    point(1801, 80);
    EXPECT_EQ(frame(), "next");
    EXPECT_THAT(take(), ElementsAre("26 0.500,0.463", "25 0.938,0.074", "28"))
        << "moves over a panel stay moves in the world; the release queues the last move, "
           "which replaces the one before it";
}

TEST_F(Worker, AClickCountsOnlyOnWhatThePlayerSaw) {
    begin();
    const ShelfView three = shelf_of({design(kArmchair, 0xa1, 3), design("Stool", 0xb2, 1)});
    post(views_with(three));
    EXPECT_EQ(frame(), "next");
    // The shelf's corner is at 115, 730 on this screen, so the stool's card is hit at 515, 860 and
    // the armchair's left arrow, further down, at 149, 860.
    const float left = 1920 / 2 - 845, top = 1080 - 350;
    point(left + 300 + 100, top + 130);  // the stool's card
    EXPECT_EQ(frame(), "next");
    take();
    // Press and release are both queued before one frame, so the whole click is judged against the
    // views that were displayed when that frame began.
    marrowick::queue_mouse_event(1, 0);
    marrowick::queue_mouse_event(0, 0);
    EXPECT_EQ(frame(), "next");
    EXPECT_THAT(take(), ElementsAre("8")) << "the card as displayed";

    // The fresh shelf differs from the displayed one: a card's click is dropped...
    post(views_with(shelf_of({design(kArmchair, 0xa1, 3), design("Stool", 0xb3, 1)})));
    marrowick::queue_mouse_event(1, 0);
    marrowick::queue_mouse_event(0, 0);
    EXPECT_EQ(frame(), "next");
    EXPECT_THAT(take(), IsEmpty());
    // ...but a variant arrow that is still under the pointer passes.
    point(left + 24 + 10, top + 130);
    EXPECT_EQ(frame(), "next");
    take();
    // The armchair's model changes and the stool disappears, but the first row still has its arrow
    // in the same place. The step names its row by label, so it still finds the right one.
    post(views_with(shelf_of({design(kArmchair, 0xa2, 3)})));
    marrowick::queue_mouse_event(1, 0);
    marrowick::queue_mouse_event(0, 0);
    EXPECT_EQ(frame(), "next");
    EXPECT_THAT(take(), ElementsAre("9 -1 Armchair"));
    // Here the third view is no longer a shelf. The arrow was displayed when the click came, but
    // the fresh view has nothing to step at that point.
    post(views_with(marrowick::SelectionView{}));
    marrowick::queue_mouse_event(1, 0);
    marrowick::queue_mouse_event(0, 0);
    EXPECT_EQ(frame(), "next");
    EXPECT_THAT(take(), IsEmpty()) << "the arrow is gone from the fresh view";
}

TEST_F(Worker, TheWheelTypedTextAndKeys) {
    begin();
    post(views_with(marrowick::SelectionView{}));
    EXPECT_EQ(frame(), "next");
    point(960, 500);
    EXPECT_EQ(frame(), "next");
    take();
    // The cases of a table run in order on one worker, each with one frame. Keys held through the
    // host stay down into the next case, so moving a case can change what it tests.
    struct Case {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> queued;
    };
    const std::vector<Case> away_from_the_shelf = {
        {"the wheel over the world turns a notch a 120",
         [] { marrowick::queue_mouse_event(0, -120); },
         {"27 -1"}},
        {"two notches at once", [] { marrowick::queue_mouse_event(0, 240); }, {"27 2"}},
        {"a notch and a half", [] { marrowick::queue_mouse_event(0, -180); }, {"27 -1"}},
        {"a fine wheel's part of a notch is one",
         [] {
             // A notch is 120 and the division drops the rest, so -180 gives -1. A turn that would
             // come out as 0 is raised to one notch in its own direction: 1 gives 1 and -30 gives
             // -1. Each event stays an action of its own.
             marrowick::queue_mouse_event(0, 1);
             marrowick::queue_mouse_event(0, -30);
         },
         {"27 1", "27 -1"}},
        {"a wheel of 0", [] { marrowick::queue_mouse_event(0, 0); }, {}},
        {"typed text without the shelf", [&] { game.host.type_text(U"ab"); }, {}},
        {"Enter, Esc, Delete",
         [] {
             key(13);
             key(27);
             key(46);
         },
         {"12", "17", "18"}},
        {"a key with an extra", [] { key(13, 1); }, {}},
        {"Backspace without text entry", [] { key(8); }, {}},
        {"Ctrl+Z, Ctrl+Y",
         [&] {
             // Ctrl stays down for the next case too, which adds Shift to it and turns the same Z
             // from undo, 13, into redo, 14, as Ctrl+Y gives.
             game.host.set_key_down(17, true);
             key(90);
             key(89);
         },
         {"13", "14"}},
        {"Ctrl+Shift+Z",
         [&] {
             game.host.set_key_down(16, true);
             key(90);
         },
         {"14"}},
        {"Z alone",
         [&] {
             // Both keys come up before Z is pressed; they are still held from the two cases
             // before.
             game.host.set_key_down(16, false);
             game.host.set_key_down(17, false);
             key(90);
         },
         {}},
    };
    for (const Case& c : away_from_the_shelf) {
        c.act();
        EXPECT_EQ(frame(), "next");
        EXPECT_EQ(take(), c.queued) << c.what;
    }
    point(1800, 80);  // onto the toolbar: the wheel does nothing over a panel
    EXPECT_EQ(frame(), "next");
    take();
    // A turn of 1 counted as a whole notch over the world, so an empty queue here is due to the
    // panel under the pointer and not to the small value.
    marrowick::queue_mouse_event(0, 1);
    EXPECT_EQ(frame(), "next");
    EXPECT_THAT(take(), IsEmpty());

    post(views_with(shelf_of({design(kArmchair, 0xa1, 3)})));
    EXPECT_EQ(frame(), "next");  // the shelf is shown from here on
    take();
    // The pointer still rests on the toolbar at 1800, 80, where the wheel did nothing a moment
    // ago. With the shelf shown it turns pages from there too: 120 gives -1, -360 gives 3, and 40
    // counts as one notch and gives -1.
    const std::vector<Case> on_the_shelf = {
        {"the wheel pages the shelf a page a notch, negated",
         [] {
             marrowick::queue_mouse_event(0, 120);
             marrowick::queue_mouse_event(0, -360);
             marrowick::queue_mouse_event(0, 40);
         },
         {"6 -1", "6 3", "6 -1"}},
        {"typed text, and Backspace in text entry",
         [&] {
             // The control character between the two letters is dropped. Backspace comes as a key
             // and not as text, and with the extra value 1 it joins the typed characters as 8.
             game.host.type_text(U"a\u0007b");
             key(8, 1);
         },
         {"3 97", "3 98", "3 8"}},
        {"typed text with Ctrl held",
         [&] {
             // Ctrl is held on into the next case, where Backspace then arrives without the extra
             // value and queues nothing.
             game.host.set_key_down(17, true);
             game.host.type_text(U"c");
         },
         {}},
        {"Backspace once Ctrl dropped text entry", [] { key(8); }, {}},
        {"the only row's arrow key",
         [&] {
             // Ctrl has to come up before the arrow key. With a single row on the shelf, the key
             // needs no pointer on that row to know which one to step.
             game.host.set_key_down(17, false);
             key(39);
         },
         {"9 1 Armchair"}},
    };
    for (const Case& c : on_the_shelf) {
        c.act();
        EXPECT_EQ(frame(), "next");
        EXPECT_EQ(take(), c.queued) << c.what;
    }
}

TEST_F(Worker, TheCaptureModeFollowsTheShelfAndTheLookMode) {
    begin();
    // The double keeps every capture call, so the last "text" call tells the current mode. The
    // answer is empty if there was none, which fails the comparison.
    auto last_text = [&] {
        std::string last;
        for (const auto& call : game.host.capture_calls())
            if (call.service == "text") last = fmt::format("{}", call.values.at(0));
        return last;
    };
    // A shelf without rows still takes text, so it is the view that decides and not what it holds.
    post(views_with(shelf_of({})));
    EXPECT_EQ(frame(), "next");
    EXPECT_EQ(frame(), "next");
    marrowick::report_input_capture();
    EXPECT_EQ(last_text(), "1") << "text entry with the shelf shown";
    // The shelf is still posted while the right button goes down, so look mode wins over it.
    marrowick::queue_mouse_event(2, 0);
    EXPECT_EQ(frame(), "next");
    marrowick::report_input_capture();
    EXPECT_EQ(last_text(), "0") << "look mode";
}

// ---- 4. Painting ------------------------------------------------------------------------------

TEST_F(Worker, APanelRepaintsOnlyWhenItsViewHoverOrTheScreenChanged) {
    begin();
    EXPECT_EQ(frame(), "next");
    EXPECT_EQ(registered_count(), 0u) << "no views, no panels";
    post(views_with(marrowick::SelectionView{}));
    EXPECT_EQ(frame(), "next");
    EXPECT_THAT(overlay->paint_counts(), ElementsAre(1, 1, 1));
    const auto ids = overlay->panel_ids();
    // A frame handed over anew would carry another serial. Comparing it catches a picture that is
    // passed on again without being painted, which the paint counts cannot show.
    const uint64_t serial = registered(ids[1]).frame->serial;
    EXPECT_EQ(registered(ids[1]).frame->x, 1198);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(frame(), "next");
    // Neither this point nor the next lies on a control, so the pointer moves and even enters the
    // toolbar while the hover stays empty.
    point(960, 500);  // over the world
    EXPECT_EQ(frame(), "next");
    point(1250, 60);  // on the toolbar, on no control
    EXPECT_EQ(frame(), "next");
    EXPECT_THAT(overlay->paint_counts(), ElementsAre(1, 1, 1)) << "steady: nothing painted";
    EXPECT_EQ(registered(ids[1]).frame->serial, serial) << "nor handed over again";

    point(1800, 80);  // on Done
    EXPECT_EQ(frame(), "next");
    EXPECT_THAT(overlay->paint_counts(), ElementsAre(1, 2, 1)) << "only the toolbar";
    // From one control to another is a change of hover as well, so the toolbar is painted a third
    // time.
    point(1420, 80);  // on Undo
    EXPECT_EQ(frame(), "next");
    EXPECT_THAT(overlay->paint_counts(), ElementsAre(1, 3, 1));

    marrowick::SelectionView selected;
    selected.selected = true;
    post(views_with(selected));
    EXPECT_EQ(frame(), "next");
    EXPECT_THAT(overlay->paint_counts(), ElementsAre(1, 3, 2)) << "only the third";

    SessionView no_third = views_with(std::nullopt);
    post(no_third);
    EXPECT_EQ(frame(), "next");
    EXPECT_EQ(registered(ids[2]).frame, nullptr) << "an absent view leaves the overlay";
    // The same view comes back after a frame without it, and the count stays at 2: the painted
    // picture outlives the panel's absence and is handed over again.
    post(views_with(selected));
    EXPECT_EQ(frame(), "next");
    EXPECT_THAT(overlay->paint_counts(), ElementsAre(1, 3, 2)) << "back as it was painted";
    EXPECT_NE(registered(ids[2]).frame, nullptr);

    // A new size makes the old pictures useless, so all three counts go up by one, from 1, 3, 2 to
    // 2, 4, 3.
    game.host.set_screen_size(3840, 2160);
    EXPECT_EQ(frame(), "next");
    EXPECT_THAT(overlay->paint_counts(), ElementsAre(2, 4, 3));
    EXPECT_EQ(registered(ids[0]).frame->width, 1040);
    {
        std::lock_guard lock(window->mutex);
        // The worker leaves the screen's shape in the window, where other threads can read it
        // under the mutex: 3840 by 2160 is 16 to 9.
        EXPECT_FLOAT_EQ(window->aspect, 16.0f / 9.0f);
    }
}

TEST_F(Worker, ARestingPointerKeepsItsShelfRowLitWhenTheShelfOpens) {
    begin();
    post(views_with(marrowick::SelectionView{}));
    EXPECT_EQ(frame(), "next");
    const float left = 1920 / 2 - 845, top = 1080 - 350;
    point(left + 100, top + 130);  // over the world, where the first card will be
    EXPECT_EQ(frame(), "next");
    EXPECT_FALSE(overlay->hover());
    // The pointer does not move from 215, 860 after this. The hover has to be worked out again
    // from the new views, not just on a move.
    post(views_with(shelf_of({design("Stool", 0xb2, 1)})));
    EXPECT_EQ(frame(), "next");
    ASSERT_TRUE(overlay->hover());
    EXPECT_EQ(overlay->hover()->kind, editor_action::kPickDesign);
}

// ---- 5. The thread ----------------------------------------------------------------------------

class HomeWorkerThread : public testing_support::HomeStateTest {
protected:
    // This destructor runs before the base fixture's, so time passes in sleeps again by the time
    // the base takes the home down.
    ~HomeWorkerThread() override { clock.hold_time_in_sleeps(false); }
};

TEST_F(HomeWorkerThread, PaintsWhileTheHomeStateIsLockedAndCallsNoNative) {
    start();
    stand_at(kRoom);
    tick();
    marrowick::replace_home_worker_start(nullptr);  // the library's own start, its real thread
    game.host.set_screen_size(1920, 1080);
    // The worker's waits leave the clock where it is: a worker that moved it on at once would
    // age the deadlines of the tick that opens the editor while that tick runs.
    clock.hold_time_in_sleeps(true);
    // The calls made while the player was placed are dropped, so the check at the end covers the
    // time from the opening of the editor.
    natives().clear_calls();
    press();
    tick();
    ASSERT_TRUE(is_open());
    // This thread holds the home state's lock while the worker paints the views that the
    // tick posted: a worker that took it would paint nothing.
    bool painted = false;
    ASSERT_TRUE(marrowick::with_home_state([&](marrowick::HomeState&) {
        // The deadline uses the real clock, since the fake one stands still and would never reach
        // it. The 20 s are just a limit for a failing run; the loop ends as soon as three panels
        // are up.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!painted && std::chrono::steady_clock::now() < deadline) {
            painted = registered_count() == 3;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }));
    EXPECT_TRUE(painted) << ::testing::PrintToString(home_lines());
    // The same press that opened the editor closes it at the next tick.
    press();
    tick();
    EXPECT_FALSE(is_open());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The worker takes its panels off in its own time after the tick has closed the editor, so the
    // test waits for it instead of checking at once.
    while (registered_count() != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(registered_count(), 0u) << "the closed editor's worker took its panels off";
    size_t on_the_script_thread = 0;
    for (const auto& call : natives().calls()) {
        EXPECT_NE(call.thread, "Marrowick home") << std::hex << call.hash;
        ++on_the_script_thread;
    }
    // Without this check the loop above would also pass on an empty list of calls.
    EXPECT_GT(on_the_script_thread, 0u) << "the tick's own calls are recorded";
}

}  // namespace
