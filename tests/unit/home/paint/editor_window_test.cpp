// The window between the home tick and the editor's worker: a poll takes the queued actions and
// the aspect while the worker runs and was polled at most 4 s ago; the worker that shows nothing
// ends once the editor closes, or the tick stops polling it, and sets the window's ended flag.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "home/paint/home_worker.hpp"
#include "lib/host.hpp"
#include "support/fake_clock.hpp"
#include "support/game_fixture.hpp"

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
