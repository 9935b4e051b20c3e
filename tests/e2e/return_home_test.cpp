// The return home through the real library: the launcher starts the game with its session and a
// boot ticket that names a spot in an owned home of the shipped tables; a save is loaded in the
// game double, far from that home; once the loaded game lets the player go and the player has
// stood steady, the library lands the player on the home's floor, and from then on keeps the
// stop marker with where the player stands.
//
// The library's clock is the test's (replaced through the library's own `replace_clock`, found
// in its symbol table before its entry): the frames are 0.1 s apart on it, so the seconds of
// waiting take no time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "game/world/world.hpp"
#include "host/launcher.hpp"
#include "host/library_symbols.hpp"
#include "lib/clock.hpp"
#include "support/game_fixture.hpp"
#include "support/library.hpp"
#include "support/stepped_clock.hpp"

namespace {

using ::testing::Contains;
using ::testing::IsEmpty;
using testing_support::built_library_path;

constexpr uint64_t kCharacter = 0xc0ffee01;
constexpr uint32_t kHome = 0x1a2b0001;  // 14 Larkspur Rise of data/
constexpr uint32_t kInterior = 0x0005a100;
// The spot saved in the home: its room point, on its floor at 38.6.
constexpr sim::Vector3 kSaved{-1193.5f, -331.0f, 39.6f};
constexpr float kFloor = 38.6f;
// Where the loaded save puts the player: in the street, on the flat ground at 30.
constexpr sim::Vector3 kStreet{-1150, -300, 31};

using testing_support::SteppedClock;

using ReplaceClock = void (*)(marrowick::ClockSource* clock);
using PickDataDirVariable = const std::string& (*)();

class ReturnHome : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy(MARROWICK_SOURCE_DIR "/data", game.mod_folder,
                              std::filesystem::copy_options::recursive);
        std::filesystem::create_directories(game.save_folder);
        std::ofstream(game.save_folder + "/marrowick-owned.tsv")
            << "# marrowick owned 1: time, key, price, name\n"
               "1767225600\t1a2b0001\t385000\t14 Larkspur Rise\n";

        world.install(game.game->natives);
        world.follow_frames(game.game->scripts);
        world.inventories.inventory_of = {{sim::kFirstProtagonist, kCharacter}};
        sim::Entity& player = world.entities.player();
        player.position = kStreet;
        player.model = 0x705e61f2;
        world.probes.ground_z = 30;
        // The home's floor over its grounds, and its interior.
        world.probes.patches.push_back({-1215, -352, -1181, -322, kFloor});
        world.interiors.push_back(
            {{-1215, -352, kFloor - 1}, {-1181, -322, kFloor + 6}, kInterior});
        // The game still holds the player while the save loads.
        world.gates.player_blocked = true;
        game.write_natives();

        // The library's clock before its entry, and the launcher's run.
        library.symbol<ReplaceClock>(sim::kReplaceClockSymbol)(clock);
        launcher.start_run(library.symbol<PickDataDirVariable>(sim::kPickDataDirVariableSymbol)(),
                           game.save_folder);
        launcher.leave_ticket(game.mod_folder, game.save_folder,
                              sim::sample_line(kCharacter, kHome, kSaved));

        ASSERT_EQ(library.enter(&game.host.table(), &game.host.callbacks()), 1);
        ASSERT_TRUE(game.wait_for_start_up_end());
        ASSERT_THAT(game.host.log_texts(),
                    Contains("script tick installed: runs after the game's script update"));
    }
    void TearDown() override {
        EXPECT_THAT(world.problems.list(), IsEmpty());
        EXPECT_THAT(game.game->natives.layout_errors(), IsEmpty());
    }
    std::vector<std::string> lines(std::string_view prefix) const {
        std::vector<std::string> found;
        for (const std::string& line : game.host.log_texts()) {
            if (line.starts_with(prefix)) found.push_back(line);
        }
        return found;
    }
    // One frame, 0.1 s after the one before.
    void frame() {
        clock->advance(0.1);
        game.game->thread.run_frames(1);
    }

    testing_support::GameFixture game;
    sim::World world;
    testing_support::LoadedLibrary library{built_library_path()};
    sim::Launcher launcher;
    // Like the host double, the clock outlives the test: the library's threads may read it
    // until the process ends.
    SteppedClock* clock = new SteppedClock();
};

TEST_F(ReturnHome, ALoadedSaveBringsThePlayerHomeOntoItsFloor) {
    frame();
    EXPECT_THAT(lines("return: "), testing::ElementsAre("return: matched copy, pending true"));
    world.gates.player_blocked = false;

    const sim::Entity& player = world.entities.player();
    bool landed = false;
    for (int i = 0; i < 300 && !landed; ++i) {
        frame();
        landed = !lines("land: landed").empty();
    }
    ASSERT_TRUE(landed) << "the log: " << testing::PrintToString(game.host.log_texts());
    EXPECT_EQ(player.position, kSaved);
    EXPECT_FALSE(player.frozen);
    EXPECT_THAT(lines("return: "),
                Contains(testing::StartsWith(
                    "return: land at -1193.5 -331.0 on the saved floor below 39.6 in 0x5a100, ")));
    EXPECT_THAT(lines("land: "),
                testing::ElementsAre(
                    testing::StartsWith("land: put on the ground met at -1193.5 -331.0 39.6 "),
                    "land: landed: the player stands at -1193.5 -331.0 39.6, interior 0x5a100, "
                    "0.0 m from where put, no fall"));

    // Standing there, the player is the stop marker's sample, which the library's writer thread
    // writes a moment later.
    for (int i = 0; i < 10; ++i)
        frame();
    const std::string sample =
        launcher.session() + " " + sim::sample_line(kCharacter, kHome, kSaved) + "\n";
    for (int i = 0; i < 1000 && launcher.read_stop_marker(game.mod_folder) != sample; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(launcher.read_stop_marker(game.mod_folder), sample);
}

}  // namespace
