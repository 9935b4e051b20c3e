// The window between the home tick and the editor's worker: a poll takes the queued actions and
// the aspect while the worker runs and was polled at most 4 s ago; the worker that shows nothing
// ends once the editor closes, or the tick stops polling it, and sets the window's ended flag.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "home/paint/home_worker.hpp"
#include "lib/host.hpp"
#include "support/fake_clock.hpp"
#include "support/game_fixture.hpp"
#include "support/syscall_counter.hpp"

namespace {

using marrowick::EditorAction;
using marrowick::seconds_f;
using testing::ElementsAre;
using testing::IsEmpty;

std::string show(const marrowick::Result<marrowick::EditorPoll>& poll) {
    if (!poll) return "error: " + poll.error();
    return fmt::format("{} actions, aspect {}", poll->actions.size(), poll->aspect);
}

TEST(EditorWindow, APollTakesTheActionsWhileTheWorkerWasPolledAtMostFourSecondsAgo) {
    testing_support::FakeClock clock;
    auto window = marrowick::make_editor_window(marrowick::now());
    {
        std::lock_guard lock(window->mutex);
        window->actions = {EditorAction{16}, EditorAction{15}};
        window->aspect = 2.0f;
    }
    clock.advance(seconds_f(4));
    EXPECT_EQ(show(marrowick::poll_editor_window(*window, marrowick::now())), "2 actions, aspect 2")
        << "exactly 4 s";
    EXPECT_THAT(window->actions, IsEmpty());
    clock.advance(seconds_f(4.001));
    EXPECT_EQ(show(marrowick::poll_editor_window(*window, marrowick::now())),
              "error: Pointer released");

    auto ended = marrowick::make_editor_window(marrowick::now());
    std::shared_ptr<marrowick::EditorWindow> handle = ended;
    marrowick::drop_editor_window_handle(handle);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(show(marrowick::poll_editor_window(*ended, marrowick::now())),
              "error: Pointer released");
}

// The tick and the worker share the window without either sleeping on its lock in the kernel:
// a tick that finds the worker holding it takes and posts nothing, with no system call, and
// loses nothing (the next tick takes the actions and posts the views); a tick that lets go of the
// lock while the worker is trying for it wakes nobody.
TEST(EditorWindow, ATickThatMeetsTheWorkerOnTheLockMakesNoSystemCallAndLosesNothing) {
    testing_support::FakeClock clock;
    auto window = marrowick::make_editor_window(marrowick::now());
    {
        std::lock_guard lock(window->mutex);
        window->actions = {EditorAction{16}, EditorAction{15}};
    }
    window->aspect = 2.0f;
    marrowick::SessionView views;
    views.first = marrowick::TitleView{};

    // The worker's two stand-ins start before the test's thread is watched, so that only the
    // tick's calls are handed to the counter's supervisor.
    std::atomic<int> step{0};  // 1: hold the window; 2: the holder holds; 3: let go; 4: try
    std::atomic<bool> trying{false};
    std::atomic<bool> taken{false};
    const auto wait_for = [](const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    };
    std::thread holder([&] {
        if (!wait_for([&] { return step.load() >= 1; })) return;
        const std::unique_lock held = marrowick::hold_editor_window(*window);
        step.store(2);
        // Let go after a while in any case, so that a tick that does wait shows as calls.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while (step.load() < 3 && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::thread trier([&] {
        if (!wait_for([&] { return step.load() >= 4; })) return;
        trying.store(true);
        const std::unique_lock held = marrowick::hold_editor_window(*window);
        taken.store(true);
    });
    const auto finish = [&] {
        step.store(4);
        holder.join();
        trier.join();
    };

    // The tick's side runs on a thread of its own: the counter's filter stays on the thread it
    // watches and on every thread started from it, and the leak check's tracer at the end starts
    // from the test's main thread.
    std::string refused;
    std::thread tick_side([&] {
        testing_support::SyscallCounter counter;
        if (!counter.watch_calling_thread()) {
            refused = counter.failure();
            step.store(1);
            finish();
            return;
        }
        step.store(1);
        ASSERT_TRUE(wait_for([&] { return step.load() == 2; })) << (finish(), "no holder");
        counter.start();
        const auto passed_over = marrowick::poll_editor_window(*window, marrowick::now());
        marrowick::post_editor_views(*window, views);
        counter.stop();
        step.store(3);
        EXPECT_EQ(counter.count(), 0u) << "the tick waited for the worker's lock";
        EXPECT_EQ(show(passed_over), "0 actions, aspect 2");
        // The holder lets go; the tick's next poll and post take what waited.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        {
            std::lock_guard lock(window->mutex);
            EXPECT_EQ(window->actions.size(), 2u) << "the actions wait for the next tick";
            EXPECT_FALSE(window->view.has_value());
        }
        EXPECT_EQ(show(marrowick::poll_editor_window(*window, marrowick::now())),
                  "2 actions, aspect 2");
        marrowick::post_editor_views(*window, views);
        {
            std::lock_guard lock(window->mutex);
            EXPECT_EQ(window->view, views);
        }

        // The worker tries for the lock that the tick holds: the tick's letting go is no system
        // call.
        counter.reset();
        std::unique_lock tick_hold(window->mutex);
        step.store(4);
        EXPECT_TRUE(wait_for([&] { return trying.load(); }));
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        counter.start();
        tick_hold.unlock();
        counter.stop();
        holder.join();
        trier.join();
        EXPECT_TRUE(taken.load());
        EXPECT_EQ(counter.count(), 0u) << "the worker slept on the lock and had to be woken";
    });
    tick_side.join();
    if (!refused.empty()) GTEST_SKIP() << refused;
}

class HomeWorker : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(marrowick::claim_host(&game.host.table()));
        game.host.set_screen_size(2560, 1080);
    }
    void TearDown() override { marrowick::release_host(); }
    // Waits (real time) for the worker to end.
    static bool ends(marrowick::EditorWindow& window) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            {
                std::lock_guard lock(window.mutex);
                if (window.ended) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    testing_support::GameFixture game;
};

TEST_F(HomeWorker, TheWorkerKeepsTheAspectAndEndsWhenTheEditorCloses) {
    auto window = marrowick::spawn_home_worker(game.mod_folder + "/marrowick.png");
    ASSERT_TRUE(window) << window.error();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    float aspect = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        std::lock_guard lock((*window)->mutex);
        aspect = (*window)->aspect;
        if (aspect != 16.0f / 9.0f) break;
    }
    EXPECT_FLOAT_EQ(aspect, 2560.0f / 1080.0f);
    std::shared_ptr<marrowick::EditorWindow> kept = *window;
    marrowick::drop_editor_window_handle(*window);
    EXPECT_TRUE(ends(*kept));
    EXPECT_FALSE(game.host.has_logged("home: window: Game inactive"));
}

TEST_F(HomeWorker, AWorkerStartedWhileTheGameIsInactiveEndsAtOnceAndSaysWhy) {
    game.host.set_game_active(false);
    auto window = marrowick::spawn_home_worker("marrowick.png");
    ASSERT_TRUE(window);
    EXPECT_TRUE(ends(**window));
    EXPECT_TRUE(game.host.wait_for_log(
        [](const std::string& line) { return line == "home: window: Game inactive"; }, 10));
}

TEST_F(HomeWorker, AWorkerThatIsNotPolledForMoreThanFourSecondsEnds) {
    testing_support::FakeClock clock;
    auto window = marrowick::spawn_home_worker("marrowick.png");
    ASSERT_TRUE(window);
    clock.advance(seconds_f(4.5));
    EXPECT_TRUE(ends(**window));
}

}  // namespace
