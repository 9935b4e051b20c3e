// The shipped tables of the simulated world through the real library: the catalogue loads them
// at start-up, and the fire-damaged home is listed once the game's story allows it and restored
// once the player owns it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "game/world/world.hpp"
#include "support/game_fixture.hpp"
#include "support/library.hpp"

namespace {

using ::testing::Contains;
using testing_support::built_library_path;
using testing_support::GameFixture;
using testing_support::LoadedLibrary;

// Prepares the whole world and the profile first, then enters the library, waits for start-up to
// end, runs three frames and reads the outcome from both the log and the simulated world.
TEST(Catalogue, TheShippedTablesAndKeyLentoThroughTheRealLibrary) {
    GameFixture game;
    std::filesystem::copy(MARROWICK_SOURCE_DIR "/data", game.mod_folder,
                          std::filesystem::copy_options::recursive);
    constexpr uint32_t kInterior = 0x51;
    sim::World world;
    world.install(game.game->natives);
    // The same interior is damaged, is the home's own and is ready, so the restoration has a
    // single interior to act on.
    world.world_parts.make_home_damaged(kInterior);
    world.world_parts.home_interior = kInterior;
    world.world_parts.ready_interiors.insert(kInterior);
    const sim::Vector3 inside = sim::key_lento::kInside;
    // A box reaching 1 to each side of the inside point, which ties that point to the interior.
    world.interiors.push_back({{inside.x - 1, inside.y - 1, inside.z - 1},
                               {inside.x + 1, inside.y + 1, inside.z + 1},
                               kInterior});
    world.world_parts.story_done.insert(sim::key_lento::kStoryOtherwise);
    // The ownership row is on disk before the library is entered, so the home counts as owned
    // without a purchase in the test.
    game.root.write("profile/marrowick-owned.tsv",
                    "# marrowick owned 1: time, key, price, name\n"
                    "1767225600\tffb7abc1\t75000\tKey Lento\n");
    game.write_natives();

    // Declared after the game and the world, so it is destroyed before them.
    LoadedLibrary library(built_library_path());
    ASSERT_EQ(library.enter(&game.host.table(), &game.host.callbacks()), 1);
    ASSERT_TRUE(game.wait_for_start_up_end());
    EXPECT_THAT(game.host.log_texts(),
                Contains("catalogue: 1 places, 3 listings, pack homes: 2, safehouses: 2"));
    // An assertion that ends the test, since the frames below are of use only with the tick
    // installed.
    ASSERT_THAT(game.host.log_texts(),
                Contains("script tick installed: runs after the game's script update"));

    game.game->thread.run_frames(3);
    EXPECT_THAT(game.host.log_texts(), Contains("Key Lento: restored interior 0x51"));
    EXPECT_THAT(game.host.log_texts(), Contains("Key Lento: listed=true"));
    // Checks the world itself, as the log line alone would not show that the interior changed.
    EXPECT_TRUE(world.world_parts.is_home_restored(kInterior));
    EXPECT_TRUE(world.problems.list().empty());
    EXPECT_TRUE(game.game->natives.layout_errors().empty());
}

}  // namespace
