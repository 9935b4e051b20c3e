// The test tick itself: work handed to it runs in the game's script context on its thread.
#include <gtest/gtest.h>

#include <array>
#include <thread>

#include "natives/native_table.hpp"
#include "support/unit/tick_runner.hpp"

namespace {

TEST(TestTick, RunsWorkInsideTheScriptContext) {
    testing_support::GameFixture game;
    game.game->natives.add(0x42, "answer", 0, 1,
                           [](sim::NativeContext& call) { call.results[0] = 42; });
    std::thread::id where;
    std::array<uint64_t, 1> result{};
    ASSERT_TRUE(testing_support::run_in_tick(game, [&] {
        where = std::this_thread::get_id();
        EXPECT_TRUE(marrowick::call_native(0x42, {}, result));
    }));
    EXPECT_EQ(result[0], 42u);
    EXPECT_NE(where, std::this_thread::get_id());
    EXPECT_FALSE(marrowick::in_script_flag());
}

}  // namespace
