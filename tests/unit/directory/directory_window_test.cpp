// The directory's window as its tick sees it: the poll's heartbeat and link hand-shake, the
// inputs that wait until the panel shows the current state (but a Close), the hand-over that
// keeps only what still applies, and the handle whose drop stops the panel.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>

#include "directory/directory_window.hpp"
#include "lib/activity_board.hpp"
#include "listings/directory_selection.hpp"
#include "support/fake_clock.hpp"

namespace {

using marrowick::DirectoryAction;
using marrowick::DirectoryInput;
using marrowick::DirectoryView;
using marrowick::DirectoryWindow;
using marrowick::InputKind;
using marrowick::QueuedInput;
using marrowick::WindowLink;
using marrowick::WindowShared;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace action = marrowick::action;

// The second member stays false in every input built here, and no test in this suite looks at it.
// The code point matters only for Type, so the other kinds leave it at 0.
QueuedInput queued(InputKind kind, uint32_t code_point = 0) {
    DirectoryInput input;
    input.kind = kind;
    input.code_point = code_point;
    return {input, false};
}

// Keeps the order of the queue but drops the code points, so a comparison by kinds cannot tell one
// Type from another.
std::vector<InputKind> kinds(const std::vector<QueuedInput>& inputs) {
    std::vector<InputKind> out;
    for (const QueuedInput& each : inputs)
        out.push_back(each.input.kind);
    return out;
}

// A view on the Settings page with the focus on a number row that takes typed text.
DirectoryView typing_view(uint64_t row = 0x10002) {
    DirectoryView view;
    view.page = marrowick::DirectoryPage::Settings;
    view.focus = DirectoryAction{action::kSettingsRow, 0, 0, row};
    return view;
}

// The tests play the panel's side by locking shared->mutex and writing the record, and the tick's
// side by polling the window. Members are built in the order they are declared: shared has to
// stand before window, which is constructed from it.
class Window : public ::testing::Test {
protected:
    Window()
        : shared(marrowick::make_window_shared(
              std::make_shared<const marrowick::DirectoryRecords>(), DirectoryView{})),
          window(shared) {}
    // Replaces the whole queue instead of adding to it. It takes the mutex itself, so the caller
    // must not hold it.
    void put(std::vector<QueuedInput> inputs, bool caught_up) {
        std::lock_guard lock(shared->mutex);
        shared->queue = std::move(inputs);
        shared->caught_up = caught_up;
    }
    // The poll's answer as text: "closed: ..." , "nothing", or the inputs' count and mark.
    std::string poll(bool focused = true) {
        // The answer has two layers: an error means the window is closed, and a value may still be
        // an empty optional, which means the link delivers nothing in this tick. That differs from
        // a delivery with no inputs, "0 inputs". The mutex must be free here, or the poll passes
        // the record over.
        auto polled = marrowick::poll_directory_window(window, focused);
        if (!polled) return "closed: " + polled.error();
        if (!*polled) return "nothing";
        return fmt::format("{} inputs{}", (*polled)->inputs.size(),
                           (*polled)->caught_up ? ", caught up" : "");
    }

    testing_support::FakeClock clock;
    std::shared_ptr<WindowShared> shared;
    DirectoryWindow window;
};

TEST_F(Window, WithoutAHeartbeatForMoreThanFourSecondsTheWindowIsClosed) {
    // The limit is inclusive: a heartbeat 4.000 s old still counts. The second advance is over the
    // limit by itself, so the result does not depend on whether the poll in between renewed the
    // heartbeat.
    clock.advance(std::chrono::seconds(4));
    EXPECT_EQ(poll(), "0 inputs") << "4 s exactly";
    clock.advance(std::chrono::seconds(4) + std::chrono::milliseconds(1));
    EXPECT_EQ(poll(), "closed: window closed");
}

TEST_F(Window, AStoppedPanelClosesTheWindowAtTheNextPoll) {
    {
        std::lock_guard lock(shared->mutex);
        shared->stopped = true;
    }
    EXPECT_EQ(poll(), "closed: window closed");
}

TEST_F(Window, ALostFocusEmptiesTheQueueAndTheFirstPollAfterTheAcknowledgementDeliversNothing) {
    // The Close is in the queue to show that a lost focus drops it as well, although a Close
    // otherwise does not wait for anything.
    put({queued(InputKind::Activate), queued(InputKind::Close)}, true);
    EXPECT_EQ(poll(false), "nothing");
    {
        std::lock_guard lock(shared->mutex);
        EXPECT_THAT(shared->queue, IsEmpty());
        EXPECT_FALSE(shared->caught_up);
        EXPECT_EQ(shared->link, WindowLink::Waiting);
    }
    // While the link waits, every poll keeps the heartbeat: no close after 10 s of it.
    for (int second = 0; second < 10; ++second) {
        // Ten steps of 1 s add up to more than the 4 s limit while each stays below it, so the
        // window survives only if the waiting polls renew the heartbeat.
        clock.advance(std::chrono::seconds(1));
        EXPECT_EQ(poll(true), "nothing");
    }
    // The panel sees the game active again and acknowledges.
    put({queued(InputKind::Activate)}, true);
    {
        std::lock_guard lock(shared->mutex);
        shared->link = WindowLink::Acknowledged;
    }
    // The acknowledging poll answers "nothing" but leaves the queue and its mark alone: the
    // Activate put in before it arrives with the second poll.
    EXPECT_EQ(poll(), "nothing") << "the first poll after the acknowledgement";
    EXPECT_EQ(poll(), "1 inputs, caught up");
}

TEST_F(Window, InputsWaitForThePanelToCatchUpButACloseIsDeliveredAtOnce) {
    put({queued(InputKind::Activate)}, false);
    EXPECT_EQ(poll(), "0 inputs");
    {
        std::lock_guard lock(shared->mutex);
        EXPECT_EQ(shared->queue.size(), 1u) << "kept";
        // One Close releases the whole queue in its order, including the Activate that was held
        // back before it. The delivery still says that the panel has not caught up.
        shared->queue.push_back(queued(InputKind::Close));
    }
    auto polled = marrowick::poll_directory_window(window, true);
    ASSERT_TRUE(polled && *polled);
    EXPECT_THAT(kinds((*polled)->inputs), ElementsAre(InputKind::Activate, InputKind::Close));
    EXPECT_FALSE((*polled)->caught_up);
    put({queued(InputKind::Activate), queued(InputKind::Back)}, true);
    EXPECT_EQ(poll(), "2 inputs, caught up");
    // A delivery empties the queue but leaves caught_up set, so later inputs need no new
    // hand-shake.
    EXPECT_EQ(poll(), "0 inputs, caught up") << "taken";
}

TEST_F(Window, APollWhileThePanelHoldsTheRecordTakesNothingAndChangesNothing) {
    put({queued(InputKind::Close)}, true);
    // Three things wait for this poll: a heartbeat beyond 4 s, a lost focus and a queued Close. A
    // poll that got the lock would have to act on them.
    clock.advance(std::chrono::seconds(5));
    // The panel's thread holds the record until the poll has answered (or 20 s at most, so that
    // a poll that waits for the lock answers late instead of never).
    std::promise<void> held, polled;
    std::thread panel([&] {
        std::lock_guard lock(shared->mutex);
        held.set_value();
        (void)polled.get_future().wait_for(std::chrono::seconds(20));
    });
    // Without this wait the poll could take the mutex before the panel's thread does, and the test
    // would check an ordinary poll.
    held.get_future().wait();
    const std::string passed_over = poll(false);
    polled.set_value();
    panel.join();
    EXPECT_EQ(passed_over, "0 inputs") << "neither closed, nor a link that restarts";
    {
        std::lock_guard lock(shared->mutex);
        EXPECT_THAT(kinds(shared->queue), ElementsAre(InputKind::Close));
        EXPECT_TRUE(shared->caught_up);
        EXPECT_EQ(shared->link, WindowLink::Live);
    }
    EXPECT_EQ(poll(), "closed: window closed") << "the next poll finds the old heartbeat";
}

TEST_F(Window, AHandOverKeepsTheClosesAndTheTextTypedIntoTheSameField) {
    struct Case {
        const char* name;
        DirectoryView before;
        DirectoryView after;
        std::vector<InputKind> kept;
    };
    DirectoryView listings;
    const Case cases[] = {
        {"the same number row",
         typing_view(),
         typing_view(),
         {InputKind::Type, InputKind::Close, InputKind::Type}},
        {"another number row", typing_view(), typing_view(0x10003), {InputKind::Close}},
        {"a row without text", typing_view(), typing_view(0x10005), {InputKind::Close}},
        {"no text field", listings, listings, {InputKind::Close}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint64_t revision = 0;
        {
            std::lock_guard lock(shared->mutex);
            shared->view = c.before;
            shared->caught_up = true;
            // Click and Activate refer to what the old view showed, so they are dropped in every
            // case. The two Types stand on both sides of the Close to show that the kept inputs
            // stay in order. They survive only when the focus is on the same text row before and
            // after.
            shared->queue = {queued(InputKind::Type, 'a'), queued(InputKind::Click),
                             queued(InputKind::Close), queued(InputKind::Type, 'b'),
                             queued(InputKind::Activate)};
            revision = shared->revision;
        }
        // A new object for each case, since the comparison of shared pointers below checks that
        // this very object was stored, not an equal one.
        auto records = std::make_shared<const marrowick::DirectoryRecords>();
        marrowick::update_directory_window(window, records, c.after);
        std::lock_guard lock(shared->mutex);
        EXPECT_EQ(kinds(shared->queue), c.kept);
        EXPECT_EQ(shared->revision, revision + 1);
        EXPECT_FALSE(shared->caught_up);
        EXPECT_EQ(shared->view, c.after);
        EXPECT_EQ(shared->records, records);
    }
}

TEST_F(Window, DroppingTheHandleStopsThePanelAndClearsTheChoice) {
    marrowick::select_directory();
    // Makes sure there is a choice to clear, or the 0 after the drop would prove nothing.
    ASSERT_NE(marrowick::directory_selected_until(), 0u);
    { DirectoryWindow dropped = std::move(window); }
    EXPECT_EQ(marrowick::directory_selected_until(), 0u);
    EXPECT_FALSE(marrowick::take_directory_open_request());
    // The fixture's own pointer keeps the record alive after the handle is gone, so the stop mark
    // can still be read.
    std::lock_guard lock(shared->mutex);
    EXPECT_TRUE(shared->stopped);
}

}  // namespace
