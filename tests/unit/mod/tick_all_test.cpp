// The dispatcher as the hook runs it, after every game script update.
#include <gtest/gtest.h>

#include "game/world/world.hpp"
#include "lib/host.hpp"
#include "mod/tick_all.hpp"
#include "natives/native_table.hpp"
#include "support/allocation_counter.hpp"
#include "support/game_fixture.hpp"
#include "wyndrel/script_hook.hpp"

namespace {

using testing_support::GameFixture;

// A game with the natives that the ticks ask every update (the world's among them).
TEST(TickAll, IdleTicksAllocateNothing) {
    GameFixture game;
    sim::World world;
    world.install(game.game->natives);
    game.game->language.set("fr");
    game.game->natives.set_recording(false);
    ASSERT_TRUE(marrowick::claim_host(&game.host.table()));
    game.write_natives();
    ASSERT_TRUE(marrowick::load_native_table(game.mod_folder, game.image->address()));
    ASSERT_TRUE(marrowick::hook_script_update(game.image->address(), marrowick::tick_all));
    // The double keeps a bounded record of its own calls; run past it first.
    game.game->thread.run_frames(4200);

    uint64_t allocations = 0;
    game.game->thread.run_on_thread([&] {
        testing_support::AllocationCounter counter;
        for (int i = 0; i < 200; ++i)
            game.game->scripts.run_frame();
        allocations = counter.count();
    });
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(game.game->scripts.leaves(), 4400u) << "every frame ran a tick";
}

TEST(TickAll, WithoutANativeTableEveryStepStillRuns) {
    GameFixture game;
    ASSERT_TRUE(marrowick::claim_host(&game.host.table()));
    ASSERT_TRUE(marrowick::hook_script_update(game.image->address(), marrowick::tick_all));
    game.game->thread.run_frames(3);
    EXPECT_TRUE(
        game.host.has_logged("language: no native table is loaded; Marrowick stays in English"));
    EXPECT_EQ(game.game->scripts.leaves(), 3u);
}

}  // namespace
