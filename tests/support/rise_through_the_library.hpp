// The shipped world with 14 Larkspur Rise owned, run through the real library: the player stands
// beside the Rise's lot, the library's clock is the test's (replaced through the library's own
// `replace_clock`, found in its symbol table before its entry), each frame moves it on by
// 0.25 s, and the test waits for what it looks for with a real-time deadline. The world's
// problems and the natives' layout errors are checked at the end.
// Threads: the test's thread.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "game/world/world.hpp"
#include "host/library_symbols.hpp"
#include "lib/clock.hpp"
#include "support/game_fixture.hpp"
#include "support/library.hpp"
#include "support/stepped_clock.hpp"

namespace testing_support {

class RiseThroughTheLibrary : public ::testing::Test {
protected:
    // On the Rise's lot (its corners run from -1215 to -1181 and -352 to -322), and beside it.
    static constexpr sim::Vector3 kOnTheLot{-1200, -345, 38};
    static constexpr sim::Vector3 kBesideTheLot{-1196.8f, -318, 39};

    void SetUp() override {
        using ReplaceClock = void (*)(marrowick::ClockSource * clock);
        laid = stand_up_shipped_rise(game, world, MARROWICK_SOURCE_DIR "/data");
        game.write_natives();
        world.entities.player().position = kBesideTheLot;
        auto replace = sim::find_library_symbol(built_library_path(), library.entry(),
                                                sim::kReplaceClockSymbol);
        ASSERT_TRUE(replace) << "the library's symbol table has no replace_clock";
        reinterpret_cast<ReplaceClock> (*replace)(clock);
    }
    void enter() {
        ASSERT_EQ(library.enter(&game.host.table(), &game.host.callbacks()), 1);
        ASSERT_TRUE(game.wait_for_start_up_end());
    }
    void TearDown() override {
        EXPECT_THAT(world.problems.list(), ::testing::IsEmpty());
        EXPECT_THAT(game.game->natives.layout_errors(), ::testing::IsEmpty());
    }
    bool logged(const std::string& line) const {
        const std::vector<std::string> all = game.host.log_texts();
        return std::find(all.begin(), all.end(), line) != all.end();
    }
    // Frames a quarter second apart on the library's clock until the test holds, for at most 60
    // s of real time.
    bool frames_until(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            if (done()) return true;
            clock->advance(0.25);
            game.game->thread.run_frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    GameFixture game;
    sim::World world;
    std::vector<sim::ShippedInterior> laid;  // the interiors of the shipped homes
    LoadedLibrary library{built_library_path()};
    // Like the host double, the clock outlives the test.
    SteppedClock* clock = new SteppedClock();
};

}  // namespace testing_support
