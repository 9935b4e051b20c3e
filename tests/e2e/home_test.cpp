// The homes through the real library, over the shipped tables: the owner of 14 Larkspur Rise
// walks into the home's room, presses the editor key, and the editor opens on the home's three
// built pieces and closes again at the next press; a change of the home's door settings is
// saved by the layout store; then, on the home's lot, the owner sells the home from the
// editor's settings page: the credit reaches the owned file, the Sold notice is posted, and the
// home's for-sale sign puts its purchase prompt up again. The test plays the editor's worker.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "game/world/shipped_homes.hpp"
#include "game/world/world.hpp"
#include "support/editor_worker_double.hpp"
#include "support/game_fixture.hpp"
#include "support/library.hpp"
#include "support/temp_dir.hpp"

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;
using testing_support::built_library_path;

constexpr uint32_t kHome = 0x1a2b0001;  // 14 Larkspur Rise

class HomeEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::stand_up_shipped_rise(game, world, MARROWICK_SOURCE_DIR "/data");
        game.game->creation.set_object_script();
        game.write_natives();
        ASSERT_EQ(library.enter(&game.host.table(), &game.host.callbacks()), 1);
        ASSERT_TRUE(game.wait_for_start_up_end());
        ASSERT_THAT(game.host.log_texts(), Contains("home: 0 saved layouts in " + game.save_folder +
                                                    ", home editor ready"));
        ASSERT_TRUE(testing_support::hand_worker_double_to(built_library_path(), library.entry()));
    }
    void TearDown() override {
        EXPECT_THAT(world.problems.list(), ::testing::IsEmpty());
        EXPECT_THAT(game.game->natives.layout_errors(), ::testing::IsEmpty());
    }
    size_t logged(const std::string& line) const {
        const std::vector<std::string> lines = game.host.log_texts();
        return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
    }
    // Runs frames (each a script update and a tick) until the log holds the line that often.
    bool frames_until(const std::string& line, size_t times = 1) {
        for (int frame = 0; frame < 400; ++frame) {
            if (logged(line) >= times) return true;
            game.game->thread.run_frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return logged(line) >= times;
    }
    void press_editor_key() { game.press_key('H'); }
    void walk_to(const sim::Vector3& to) { game.walk_player_to(world, to); }

    testing_support::GameFixture game;
    sim::World world;
    testing_support::LoadedLibrary library{built_library_path()};
};

TEST_F(HomeEndToEnd, TheOwnerEditsTheHomeAndThenSellsIt) {
    namespace action = marrowick::editor_action;
    const sim::ShippedPlace& home = sim::shipped_place(kHome);
    world.entities.player().position = {home.entrance.x, home.entrance.y - 30, home.entrance.z};
    game.game->thread.run_frames(2);
    walk_to(home.rooms.at(0));
    ASSERT_NE(world.entities.player().interior, 0u) << "the player stands in the home's room";

    press_editor_key();
    ASSERT_TRUE(frames_until("home: opened 1a2b0001, 3 pieces"));
    press_editor_key();
    ASSERT_TRUE(frames_until("home: closed"));

    // The door settings change: the layout store saves them.
    press_editor_key();
    ASSERT_TRUE(frames_until("home: opened 1a2b0001, 3 pieces", 2));
    ASSERT_TRUE(
        testing_support::queue_editor_actions({marrowick::EditorAction{action::kToggleSettings},
                                               marrowick::EditorAction{action::kLockDoors}}));
    ASSERT_TRUE(frames_until(
        "home: 1a2b0001 changed, 0 edits, access Access { gate: None, garage: None, locked: true "
        "}"));
    ASSERT_TRUE(frames_until("home: layout revision 1 saved"));
    ASSERT_TRUE(testing_support::queue_editor_actions({marrowick::EditorAction{action::kClose}}));
    ASSERT_TRUE(frames_until("home: closed", 2));
    EXPECT_THAT(testing_support::read_text(game.save_folder + "/marrowick-layout.tsv"),
                HasSubstr("home\t1a2b0001\t1767225600\t1"));

    // On the lot, in front of the door, the owner sells the home.
    walk_to(home.entrance);
    press_editor_key();
    ASSERT_TRUE(frames_until("home: opened 1a2b0001, 0 pieces"));
    ASSERT_TRUE(testing_support::queue_editor_actions(
        {marrowick::EditorAction{action::kToggleSettings},
         marrowick::EditorAction{action::kOpenConfirmation, marrowick::confirmation::kSell},
         marrowick::EditorAction{action::kConfirm, marrowick::confirmation::kSell}}));
    ASSERT_TRUE(frames_until("home: sold 1a2b0001, credit 385000"));
    const std::string owned = testing_support::read_text(game.save_folder + "/marrowick-owned.tsv");
    EXPECT_THAT(owned, HasSubstr("# credit\t385000\n"));
    EXPECT_THAT(owned, HasSubstr("# retired\t"));
    EXPECT_THAT(owned, Not(HasSubstr("\t1a2b0001\t385000\t14 Larkspur Rise\n")));

    // Back on sale: the sign's prompt at the kerb comes up again.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (world.prompts.live().empty() && std::chrono::steady_clock::now() < deadline) {
        game.game->thread.run_frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(world.prompts.live().empty()) << "the home's purchase prompt";
    ASSERT_FALSE(world.hud.prompts.empty());
    EXPECT_THAT(world.hud.prompts.back().text, HasSubstr("Buy 14 Larkspur Rise"));
    ASSERT_TRUE(frames_until("home: layout revision 2 saved"));
    EXPECT_THAT(testing_support::read_text(game.save_folder + "/marrowick-layout.tsv"),
                Not(HasSubstr("1a2b0001")));
}

}  // namespace
