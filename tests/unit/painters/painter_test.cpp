// The painter loop that the panel workers share: rounds with their waits on the clock, the ways
// a painter ends (its panels always off the overlay before it is told), its thread, and the
// hand-over of a painter's panel to the registry.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "canvas/soft/canvas.hpp"
#include "lib/threads.hpp"
#include "painters/painter.hpp"
#include "support/fake_clock.hpp"
#include "wyndrel/planes/panel_registry.hpp"

namespace marrowick {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Asks the registry itself, in the order it lists its panels, so the tests check what the overlay
// would be given and not what a painter believes it has published.
std::vector<uint64_t> registered_ids() {
    std::vector<RegisteredPanel> panels;
    copy_registered_panels(panels);
    std::vector<uint64_t> ids;
    for (const RegisteredPanel& panel : panels)
        ids.push_back(panel.id);
    return ids;
}

// A painter whose rounds the test scripts: each round paints a canvas into its one panel and
// publishes it, then does what the script says.
class ScriptedPainter : public Painter {
public:
    using Step = std::function<Result<std::optional<Duration>>()>;
    // With begun left out, begin succeeds; a failed Status makes begin return it unchanged.
    ScriptedPainter(std::vector<Step> steps, Status begun = {})
        : steps_(std::move(steps)), begun_(std::move(begun)) {}

    // A failure returns before add_panel, so nothing is registered and panel_ stays null. That
    // holds only as long as the loop runs no round after a failed begin, because round uses panel_
    // unchecked.
    Status begin() override {
        if (!begun_) return begun_;
        panel_ = &add_panel(42);
        return {};
    }
    // The ids are copied after publish, so each entry of registered_in_rounds already includes
    // this round's own panel.
    Result<std::optional<Duration>> round() override {
        Canvas canvas = *make_canvas(4, 2);
        EXPECT_TRUE(panel_->take_canvas(canvas, 10, 20));
        panel_->publish();
        rounds_at.push_back(now());
        registered_in_rounds.push_back(registered_ids());
        // The time was pushed just above, so the first round has size 1 and takes step 0. A round
        // beyond the script makes at() throw std::out_of_range instead of reading past the steps.
        return steps_.at(rounds_at.size() - 1)();
    }
    // A quiet end is stored as an empty string and a failure as its text. The registry is read
    // inside this call, which is how the tests see whether the panels came off before the painter
    // was told.
    void end(const Status& ended) override {
        ends.push_back(ended ? "" : ended.error());
        registered_at_end = registered_ids();
    }

    std::vector<Instant> rounds_at;
    std::vector<std::vector<uint64_t>> registered_in_rounds;
    std::vector<std::string> ends;
    // Starts with an id no test registers, so a check for an empty list fails if end was never
    // called.
    std::vector<uint64_t> registered_at_end{999};

private:
    std::vector<Step> steps_;
    Status begun_;
    PainterPanel* panel_ = nullptr;
};

// A step that returns a duration asks for another round after that wait; the empty optional from
// done() asks for the end.
ScriptedPainter::Step wait_ms(int ms) {
    return [ms] { return std::optional<Duration>{std::chrono::milliseconds(ms)}; };
}
ScriptedPainter::Step done() {
    return [] { return std::optional<Duration>{}; };
}

// On the fake clock the rounds fall at 0, 20 and 50 ms from the start, and the clock must still
// stand at 50 ms once run_painter returns.
TEST(PainterLoopTest, RoundsWaitOnTheClockUntilOneSaysItIsDone) {
    testing_support::FakeClock clock;
    ScriptedPainter painter({wait_ms(20), wait_ms(30), done()});
    run_painter(painter);
    ASSERT_EQ(painter.rounds_at.size(), 3u);
    EXPECT_EQ(painter.rounds_at[1] - painter.rounds_at[0], std::chrono::milliseconds(20));
    EXPECT_EQ(painter.rounds_at[2] - painter.rounds_at[1], std::chrono::milliseconds(30));
    EXPECT_EQ(now(), painter.rounds_at[2]) << "no wait after the last round";
    EXPECT_THAT(painter.registered_in_rounds[0], ElementsAre(42u));
    EXPECT_THAT(painter.ends, ElementsAre("")) << "a quiet end";
    EXPECT_THAT(painter.registered_at_end, IsEmpty()) << "the panel is off before the end";
}

// In each case the first round succeeds and asks for 50 ms, so a panel is already on the overlay
// when the second round fails or throws.
TEST(PainterLoopTest, EveryWayToEndTakesThePanelsOffAndTellsTheEnd) {
    struct Case {
        const char* what;
        ScriptedPainter::Step last;
        std::string ended;
    };
    const Case cases[] = {
        {"a round's failure", [] { return Result<std::optional<Duration>>(fail("no font")); },
         "no font"},
        {"an exception",
         []() -> Result<std::optional<Duration>> { throw std::runtime_error("painting broke"); },
         "painting broke"},
        {"an exception that is no std::exception",
         []() -> Result<std::optional<Duration>> { throw 7; }, std::string(kUnknownException)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::FakeClock clock;
        ScriptedPainter painter({wait_ms(50), c.last});
        run_painter(painter);
        EXPECT_EQ(painter.rounds_at.size(), 2u);
        EXPECT_THAT(painter.ends, ElementsAre(c.ended));
        EXPECT_THAT(painter.registered_at_end, IsEmpty());
        // The line above looks at the moment of end; this one looks after run_painter has
        // returned, so nothing may be put back in between.
        EXPECT_THAT(registered_ids(), IsEmpty());
    }
    // A failed begin takes no round.
    ScriptedPainter unbegun({done()}, fail("no notification art directory"));
    // Even without a successful begin, end is called once, with begin's own error.
    run_painter(unbegun);
    EXPECT_THAT(unbegun.rounds_at, IsEmpty());
    EXPECT_THAT(unbegun.ends, ElementsAre("no notification art directory"));
}

TEST(PainterLoopTest, APainterRunsOnItsNamedThreadAndIsDroppedAfterItsEnd) {
    struct Seen {
        std::mutex mutex;
        std::condition_variable changed;
        std::string thread_name;
        bool ended = false;
        bool dropped = false;
    };
    // Shared by the test and the painter, because the painter is destroyed on its own thread and
    // may outlive a test that gave up waiting.
    auto seen = std::make_shared<Seen>();
    class NamedPainter : public Painter {
    public:
        explicit NamedPainter(std::shared_ptr<Seen> seen) : seen_(std::move(seen)) {}
        ~NamedPainter() override {
            // The guard is local to the destructor's body, so the mutex is released before the
            // member seen_ lets go of the state that holds it.
            std::lock_guard lock(seen_->mutex);
            seen_->dropped = true;
            seen_->changed.notify_all();
        }
        Result<std::optional<Duration>> round() override {
            std::lock_guard lock(seen_->mutex);
            seen_->thread_name = current_thread_name();
            return std::optional<Duration>{};
        }
        void end(const Status&) override {
            std::lock_guard lock(seen_->mutex);
            seen_->ended = true;
        }

    private:
        std::shared_ptr<Seen> seen_;
    };
    ASSERT_TRUE(start_painter("Marrowick test painter", std::make_unique<NamedPainter>(seen)));
    std::unique_lock lock(seen->mutex);
    // The predicate is tested before any waiting, so a painter dropped before this line is not
    // missed. The 20 seconds are only an upper limit. The lock is held again on return, so the
    // fields below can be read.
    ASSERT_TRUE(
        seen->changed.wait_for(lock, std::chrono::seconds(20), [&] { return seen->dropped; }));
    EXPECT_EQ(seen->thread_name, "Marrowick test painter");
    EXPECT_TRUE(seen->ended);
}

// published() turns false when a canvas is taken or the opacity changes, and true again once
// publish() has handed that over.
TEST(PainterPanelTest, AFrameIsHandedOverOnceAndAgainAfterAChange) {
    std::vector<RegisteredPanel> panels;
    // Refills the outer vector on every call and gives an empty frame when nothing is registered.
    auto held = [&] {
        copy_registered_panels(panels);
        return panels.empty() ? SharedPanelFrame{} : panels[0].frame;
    };
    {
        PainterPanel panel(7);
        panel.publish();
        EXPECT_THAT(registered_ids(), IsEmpty()) << "nothing before the first frame";

        Canvas canvas = *make_canvas(3, 2);
        // The frame's first byte is expected to be 0x10, the second highest byte of this value, so
        // a copy in the wrong byte order would show.
        canvas.pixels[0] = 0xFF102030;
        ASSERT_TRUE(panel.take_canvas(canvas, 5, 6));
        EXPECT_FALSE(panel.published());
        panel.publish();
        ASSERT_EQ(held(), panel.frame());
        EXPECT_EQ(panel.frame()->x, 5);
        EXPECT_EQ(panel.frame()->y, 6);
        EXPECT_EQ(marrowick::frame_pixel(*panel.frame(), 0, 0)[0], 0x10);
        // Kept to show later that neither a refused canvas nor a new opacity makes a new frame.
        const uint64_t serial = panel.frame()->serial;

        // A canvas whose pixels do not match its size leaves the frame as it was.
        Canvas broken = canvas;
        // A 3 by 2 canvas needs 6 pixels, and this leaves 5.
        broken.pixels.pop_back();
        Status taken = panel.take_canvas(broken, 0, 0);
        ASSERT_FALSE(taken);
        EXPECT_EQ(taken.error(), "incorrect pixel count");
        EXPECT_EQ(panel.frame()->serial, serial);
        EXPECT_TRUE(panel.published());

        // Another opacity is handed over with the same frame; the same opacity is not.
        panel.set_opacity(46);
        EXPECT_FALSE(panel.published());
        panel.publish();
        copy_registered_panels(panels);
        ASSERT_EQ(panels.size(), 1u);
        EXPECT_EQ(panels[0].opacity, 46);
        EXPECT_EQ(panels[0].frame->serial, serial);
        panel.set_opacity(46);
        EXPECT_TRUE(panel.published());

        // Taken off, the panel keeps its frame and the next publish puts it back.
        panel.take_off();
        EXPECT_THAT(registered_ids(), IsEmpty());
        panel.publish();
        EXPECT_EQ(held(), panel.frame());
    }
    EXPECT_THAT(registered_ids(), IsEmpty()) << "a dropped panel is off the overlay";
}

}  // namespace
}  // namespace marrowick
