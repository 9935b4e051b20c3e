// The pause-menu entry through the real library: start-up detours the game's three functions,
// the game loads its stock pause menu through the patched load and gets the tree with our row,
// and choosing the row selects the directory: the event never reaches the game, the choice's
// moment is set (read in the library's symbol table), the pause menu's own function is held
// while the choice is fresh, and the directory opens.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "game/pause_menu.hpp"
#include "game/world/world.hpp"
#include "host/library_symbols.hpp"
#include "support/game_fixture.hpp"
#include "support/library.hpp"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_support::built_library_path;
using testing_support::GameFixture;
using testing_support::LoadedLibrary;

TEST(PauseMenu, ThePlayerChoosesOurRowInTheGamesPauseMenu) {
    GameFixture game;
    sim::World world;
    world.install(game.game->natives);
    std::filesystem::copy(MARROWICK_SOURCE_DIR "/data", game.mod_folder,
                          std::filesystem::copy_options::recursive);
    game.write_natives();
    LoadedLibrary library(built_library_path());
    ASSERT_EQ(library.enter(&game.host.table(), &game.host.callbacks()), 1);
    ASSERT_TRUE(game.wait_for_start_up_end());
    ASSERT_THAT(game.host.log_texts(), Contains("directory: native menu installed"));
    game.game->thread.run_frames(2);

    using Moment = uint64_t (*)();
    auto selected_until = library.symbol<Moment>(sim::kDirectorySelectedUntilSymbol);
    ASSERT_NE(selected_until, nullptr);

    // The game loads its pause menu: the tree it gets holds our row before the counter.
    sim::PauseMenu& menu = game.game->menu;
    const std::vector<uint8_t> stock =
        sim::write_stock_pause_menu(sim::make_stock_pause_menu(), 65536);
    EXPECT_EQ(menu.load_tree(stock), sim::PauseMenu::kLoadAnswer + 1);
    ASSERT_EQ(menu.loads().size(), 1u);
    const sim::TreeLoad load = menu.loads()[0];
    EXPECT_FALSE(load.own_data);
    std::optional<sim::MenuNode> tree = sim::read_menu_tree(load.data);
    ASSERT_TRUE(tree);
    std::vector<std::string> labels;
    for (const sim::MenuNode& row : *sim::navigation_rows(*tree)) {
        const sim::MenuNode* label = sim::find_menu_node(row, sim::pause_menu::kLabelHash);
        ASSERT_NE(label, nullptr);
        labels.push_back(sim::menu_child_text(*label, "Text")
                             .value_or(sim::menu_child_text(*label, "RawText").value_or("")));
    }
    EXPECT_THAT(labels, ElementsAre("PM_RESUME", "PM_MAP", "PM_JOURNAL", "PM_GALLERY", "PM_HELP",
                                    "PM_SETTINGS", "Marrowick", "PM_COUNTER"));
    EXPECT_THAT(
        game.host.log_texts(),
        Contains(fmt::format("directory: native row after Settings ({} bytes)", load.data.size())));

    // Before a choice the pause menu's function is the game's; the player chooses our row.
    EXPECT_EQ(menu.act(), sim::PauseMenu::kActionAnswer);
    EXPECT_EQ(selected_until(), 0u);
    world.gates.pause_menu = true;
    EXPECT_EQ(menu.choose_row(6), 1u);
    EXPECT_THAT(menu.events(), IsEmpty()) << "our event never reaches the game";
    EXPECT_THAT(game.host.log_texts(), Contains("directory: selected"));
    EXPECT_NE(selected_until(), 0u);
    EXPECT_EQ(menu.act(), 1u) << "held while the choice is fresh";
    // The directory takes the choice once the pause has lasted (real time: the library's clock
    // is the system's).
    const auto opened = [&] {
        for (const std::string& line : game.host.log_texts()) {
            if (line.starts_with("directory: opened, ")) return true;
        }
        return false;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!opened() && std::chrono::steady_clock::now() < deadline) {
        game.game->thread.run_frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(opened()) << "the directory opens on the choice";

    // The game's own rows keep working, and the game's frames run on.
    EXPECT_EQ(menu.choose_row(7), sim::PauseMenu::kEventAnswer);
    EXPECT_EQ(menu.events().size(), 1u);
    EXPECT_THAT(menu.calls(), ElementsAre("load", "action", "event"));
    game.game->thread.run_frames(2);
    EXPECT_TRUE(game.game->natives.layout_errors().empty());
    EXPECT_THAT(world.problems.list(), IsEmpty());
}

}  // namespace
