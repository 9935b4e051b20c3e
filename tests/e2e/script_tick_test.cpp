// The road into the game through the real library: entry, start-up, the native table, the
// hooked script update, and game frames that run the tick on the game's script thread.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "support/game_fixture.hpp"
#include "support/library.hpp"

namespace {

using ::testing::Contains;
using testing_support::built_library_path;
using testing_support::GameFixture;
using testing_support::LoadedLibrary;

TEST(ScriptTick, GameFramesRunTheTickThroughTheRealLibrary) {
    GameFixture game;
    sim::ScriptEngine& scripts = game.game->scripts;
    // The id the log names below, 5, is the smallest and sits in the middle, so picking the first,
    // the last or the highest thread would fail the test.
    scripts.set_threads({scripts.make_thread(12), scripts.make_thread(5), scripts.make_thread(30)});
    game.write_natives();

    LoadedLibrary library(built_library_path());
    // Entry returns 1 before start-up is known to be over, so the wait has to come before any
    // frame runs.
    ASSERT_EQ(library.enter(&game.host.table(), &game.host.callbacks()), 1);
    ASSERT_TRUE(game.wait_for_start_up_end());
    auto lines = game.host.log_texts();
    EXPECT_THAT(lines, Contains("natives: 2 from natives.tsv"));
    // Asserted, not just expected: without the hook the frame counts below would say nothing about
    // the tick.
    ASSERT_THAT(lines, Contains("script tick installed: runs after the game's script update"));

    game.game->thread.run_frames(100);
    EXPECT_EQ(scripts.updates(), 100u);
    // The script thread must still see the result of the game's own update, here that of the
    // 100th, with the detour in between.
    EXPECT_EQ(game.game->thread.last_result(), sim::ScriptEngine::update_result(100));
    EXPECT_EQ(scripts.leaves(), 100u) << "one tick in a game script's context every frame";
    // Read again because the earlier lines were taken before the frames ran.
    lines = game.host.log_texts();
    // Logged once, though the tick ran 100 times.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "script tick: running as game script 5"), 1);
    EXPECT_TRUE(game.game->natives.layout_errors().empty());
}

TEST(ScriptTick, TheLanguageFollowsTheGameFromTheNextFrame) {
    GameFixture game;
    game.write_natives();
    LoadedLibrary library(built_library_path());
    ASSERT_EQ(library.enter(&game.host.table(), &game.host.callbacks()), 1);
    ASSERT_TRUE(game.wait_for_start_up_end());
    game.game->thread.run_frames(5);
    // Five frames in the starting language show that the line comes from the change below.
    EXPECT_FALSE(game.host.has_logged("language: Japanese (game id 8cc421eb)"));
    game.game->language.set("ja");
    game.game->thread.run_frames(1);
    EXPECT_TRUE(game.host.has_logged("language: Japanese (game id 8cc421eb)"));
    // Five frames before the change and one after make 6 calls.
    EXPECT_EQ(game.game->natives.calls_of(sim::native::kGameLanguage.hash).size(), 6u)
        << "every tick asks";
}

TEST(ScriptTick, ThePatchedLibraryStaysLoaded) {
    GameFixture game;
    game.write_natives();
    // Opened by hand so that the test itself can close the library midway and check the result.
    void* handle = dlopen(built_library_path().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr);
    using Entry = uint8_t (*)(sim::HostTable * host, sim::HostCallbacks * callbacks);
    auto entry = reinterpret_cast<Entry>(dlsym(handle, "wyndrel_mod_entry"));
    ASSERT_EQ(entry(&game.host.table(), &game.host.callbacks()), 1);
    ASSERT_TRUE(game.wait_for_start_up_end());
    game.host.callbacks().on_unload(nullptr);
    // The host lets go of the library; the game's patched call still jumps into it.
    EXPECT_EQ(dlclose(handle), 0);
    // RTLD_NOLOAD never maps a library afresh, so a handle here proves that the close left it in
    // memory.
    void* again = dlopen(built_library_path().c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(again, nullptr) << "the library is still mapped";
    game.game->thread.run_frames(10);
    EXPECT_EQ(game.game->scripts.updates(), 10u);
    EXPECT_EQ(game.game->scripts.leaves(), 0u) << "without a host the detour ticks nothing";
}

}  // namespace
