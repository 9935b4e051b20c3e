// The pause-menu entry through the game double's real code: the game's UI thread calls the
// detoured load, dispatch and pause-menu function with its own arguments, and the way back
// through each detour's stub runs the game's prologue. The start-up step: the detours, the
// refusals, the files and the start record, and the directory disabled without the mission
// flag's site.
//
// Sections:
//   1. The fixture
//   2. The tree detour
//   3. The event and hold detours
//   4. The start-up step
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>

#include "lib/activity_board.hpp"
#include "lib/clock.hpp"
#include "lib/host.hpp"
#include "listings/directory_selection.hpp"
#include "pause_menu/pause_menu_entry.hpp"
#include "support/fake_clock.hpp"
#include "support/game_fixture.hpp"
#include "wyndrel/script_hook.hpp"

namespace {

using sim::MenuNode;
using sim::PauseMenu;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// ---- 1. The fixture ------------------------------------------------------------------------

std::vector<uint8_t> stock_data(sim::StockMenu menu = {}, std::optional<size_t> size = 16384) {
    // The size is that of the whole data. The default of 16384 bytes lies well inside the range
    // that the load detour looks at, 4096 to 4194304, so a test that passes no size is not about
    // the limits.
    return sim::write_stock_pause_menu(sim::make_stock_pause_menu(menu), size);
}

// Parses the data again as the game's menu and looks for our row by its Name. False also covers
// data that is no tree and a tree without navigation rows, and true says nothing about the row's
// place.
bool holds_our_row(const std::vector<uint8_t>& data) {
    std::optional<MenuNode> tree = sim::read_menu_tree(data);
    if (!tree) return false;
    const std::vector<MenuNode>* rows = sim::navigation_rows(*tree);
    return rows != nullptr && std::any_of(rows->begin(), rows->end(), [](const MenuNode& row) {
               return sim::menu_child_text(row, "Name") == "Marrowick_Properties";
           });
}

// Installing is left to each test, because several first change bytes of the game's image, write
// files or move the clock, and the start-up step must find those changes.
class PauseMenuEntry : public ::testing::Test {
protected:
    // The host must be claimed before a test installs anything, since log lines and patches are
    // read back from it. If the claim fails, the assertion keeps the test's body from running.
    void SetUp() override { ASSERT_TRUE(marrowick::claim_host(&game.host.table())); }
    uint64_t base() const { return game.image->address(); }
    // Both folder arguments are the same here, so these tests do not show which of the two a path
    // is built from.
    void install() { marrowick::install_directory_entry(base(), game.mod_folder, game.mod_folder); }
    sim::PauseMenu& menu() { return game.game->menu; }
    // Gives the directory's own lines in log order, so lines of other parts do not upset the exact
    // lists and counts.
    std::vector<std::string> directory_lines() const {
        std::vector<std::string> lines;
        for (const std::string& line : game.host.log_texts()) {
            if (line.starts_with("directory: ")) lines.push_back(line);
        }
        return lines;
    }
    uint32_t hash(std::string_view text) const { return sim::menu_hash(text); }

    // Members are built in this order and destroyed in reverse, so the fake clock is there before
    // the game double and outlasts it.
    testing_support::FakeClock clock;
    testing_support::GameFixture game;
};

// ---- 2. The tree detour --------------------------------------------------------------------

TEST_F(PauseMenuEntry, TheGameLoadsItsPauseMenuWithOurRowFromThenOn) {
    install();
    const std::vector<uint8_t> stock = stock_data();
    // The double's answer goes up by one with each load. Seeing + 1, + 2 and + 3 shows that the
    // detour calls the real function once each time and hands its answer back.
    EXPECT_EQ(menu().load_tree(stock), PauseMenu::kLoadAnswer + 1) << "the game's own answer";
    std::vector<sim::TreeLoad> loads = menu().loads();
    ASSERT_EQ(loads.size(), 1u);
    // own_data is false for a changed tree and true for data passed on as it came.
    EXPECT_FALSE(loads[0].own_data);
    EXPECT_TRUE(holds_our_row(loads[0].data));
    // The cache pairs the stock bytes with the changed ones, which lets a repeated load give the
    // same result.
    const marrowick::PauseMenuTreeCache* trees = marrowick::pause_menu_tree_cache();
    ASSERT_NE(trees, nullptr);
    EXPECT_EQ(trees->stock, stock);
    EXPECT_EQ(trees->changed, loads[0].data);
    EXPECT_THAT(directory_lines(),
                ElementsAre("directory: native menu installed",
                            fmt::format("directory: native row after Settings ({} bytes)",
                                        loads[0].data.size())));

    // The same stock data again: the same changed data, without a word; other data untouched.
    EXPECT_EQ(menu().load_tree(stock), PauseMenu::kLoadAnswer + 2);
    // Eight rows make this a different tree from the cached one. It reaches the game as it is and
    // adds no log line.
    const std::vector<uint8_t> other = stock_data({.rows = 8});
    EXPECT_EQ(menu().load_tree(other), PauseMenu::kLoadAnswer + 3);
    loads = menu().loads();
    ASSERT_EQ(loads.size(), 3u);
    EXPECT_FALSE(loads[1].own_data);
    EXPECT_EQ(loads[1].data, loads[0].data);
    EXPECT_TRUE(loads[2].own_data);
    EXPECT_EQ(loads[2].data, other);
    EXPECT_EQ(directory_lines().size(), 2u);
    EXPECT_THAT(menu().calls(), ElementsAre("load", "load", "load"));
}

TEST_F(PauseMenuEntry, OnlyTreesOf4096To4194304BytesAreLookedAt) {
    install();
    // One byte below the range and one above it. Both ends are inclusive: 4194304 (4 MiB) is
    // loaded further down, 4096 in the next test.
    const std::vector<uint8_t> cases[] = {stock_data({.small = true}, 4095),
                                          stock_data({}, 4194305)};
    for (const std::vector<uint8_t>& data : cases) {
        menu().load_tree(data);
        EXPECT_TRUE(menu().loads().back().own_data) << data.size();
        EXPECT_EQ(menu().loads().back().data, data);
    }
    // Data outside the range leaves no trace in the cache, so the valid tree after it is still
    // changed.
    EXPECT_EQ(marrowick::pause_menu_tree_cache(), nullptr);
    menu().load_tree(stock_data({}, 4194304));
    EXPECT_TRUE(holds_our_row(menu().loads().back().data));
}

TEST_F(PauseMenuEntry, ATreeOfTheLeastSizeIsChanged) {
    install();
    // The lower end has a fixture of its own, because data other than the first changed tree can
    // pass untouched, as the eight-row menu above does.
    menu().load_tree(stock_data({.small = true}, 4096));
    EXPECT_FALSE(menu().loads().back().own_data);
    EXPECT_TRUE(holds_our_row(menu().loads().back().data));
}

TEST_F(PauseMenuEntry, ARefusalIsLoggedOnceAndTheNextMenuIsTriedAgain) {
    install();
    MenuNode six = sim::make_stock_pause_menu();
    // Without the first row, Settings moves from sixth to fifth place, which the change refuses.
    sim::navigation_rows(six)->erase(sim::navigation_rows(six)->begin());
    const std::vector<uint8_t> refused = sim::write_stock_pause_menu(six);
    menu().load_tree(refused);
    menu().load_tree(refused);
    // Data of the size that is no tree, and a menu without script events, pass without a word.
    menu().load_tree(std::vector<uint8_t>(8192, 0x52));
    // Only the script events are taken out; the rows and their order stay, so the refusal about
    // the rows does not apply to this menu.
    MenuNode quiet = sim::make_stock_pause_menu();
    for (MenuNode& row : *sim::navigation_rows(quiet)) {
        MenuNode* action = sim::find_menu_node(row, sim::pause_menu::kActionHash);
        std::erase_if(action->children,
                      [](const MenuNode& child) { return child.name == "ScriptEventOp"; });
    }
    const std::vector<uint8_t> without_events = sim::write_stock_pause_menu(quiet);
    menu().load_tree(without_events);
    for (const sim::TreeLoad& load : menu().loads())
        EXPECT_TRUE(load.own_data);
    EXPECT_THAT(directory_lines(),
                ElementsAre("directory: native menu installed",
                            "directory: no native row, the pause menu stays stock: its rows are "
                            "not the stock ones: Settings sixth, then the counter or Cloakhall's "
                            "row"));
    // A refusal is not final: the next menu with the stock rows gets our row.
    menu().load_tree(stock_data());
    EXPECT_TRUE(holds_our_row(menu().loads().back().data));
}

// ---- 3. The event and hold detours ---------------------------------------------------------

TEST_F(PauseMenuEntry, ChoosingOurRowSelectsTheDirectoryAndOtherEventsReachTheGame) {
    install();
    menu().load_tree(stock_data());
    EXPECT_EQ(menu().choose_row(0), std::nullopt) << "Resume's action is the menu's own";
    // The fake clock stands still between this line and the choice, so the end of the choice can
    // be checked to the millisecond.
    const uint64_t now = marrowick::program_millis();
    // Counted from 0, Settings is row 5, our row is 6 and the counter has moved from 6 to 7. The
    // answer 1 comes from the detour; an event that the game handles gives kEventAnswer.
    EXPECT_EQ(menu().choose_row(6), 1u) << "handled";
    EXPECT_EQ(marrowick::directory_selected_until(), now + 4000);
    EXPECT_TRUE(marrowick::take_directory_open_request());
    EXPECT_THAT(menu().events(), IsEmpty()) << "our event never reaches the game";
    EXPECT_EQ(directory_lines().back(), "directory: selected");

    // An event is ours only if channel, word and event all match. The counter's row shares the
    // first two, and each of the three sends after it changes one value; the last flips a single
    // bit of the event.
    const uint32_t channel = hash("PAUSE_MENU");
    const uint32_t word = sim::pause_menu::kScriptEventWord;
    const uint32_t ours = hash("Marrowick_Browse");
    EXPECT_EQ(menu().choose_row(7), PauseMenu::kEventAnswer) << "the counter's own event";
    EXPECT_EQ(menu().send_event(hash("CLOAKHALL"), word, ours), PauseMenu::kEventAnswer);
    EXPECT_EQ(menu().send_event(channel, word + 1, ours), PauseMenu::kEventAnswer);
    EXPECT_EQ(menu().send_event(channel, word, ours ^ 0x100), PauseMenu::kEventAnswer);
    EXPECT_THAT(menu().events(), ElementsAre(sim::MenuEvent{channel, word, hash("Counter_Open")},
                                             sim::MenuEvent{hash("CLOAKHALL"), word, ours},
                                             sim::MenuEvent{channel, word + 1, ours},
                                             sim::MenuEvent{channel, word, ours ^ 0x100}));

    // Chosen again while the choice is fresh: handled, and nothing more is logged.
    const size_t lines = directory_lines().size();
    EXPECT_EQ(menu().send_event(channel, word, ours), 1u);
    EXPECT_EQ(directory_lines().size(), lines);
    // Still the counter's event and the three altered ones; the repeated choice did not get
    // through.
    EXPECT_EQ(menu().events().size(), 4u);
}

TEST_F(PauseMenuEntry, ThePauseMenusFunctionIsHeldWhileAChoiceIsFresh) {
    install();
    EXPECT_EQ(menu().act(), PauseMenu::kActionAnswer) << "no choice yet";
    // Selecting directly needs no loaded tree: the hold depends on the time of the choice alone.
    marrowick::select_directory();
    EXPECT_EQ(menu().act(), 1u);
    // At 3999 ms the choice is still fresh, and one millisecond later it is not, so the end of the
    // 4 s is exclusive. The held calls in between do not lengthen it.
    clock.advance(std::chrono::milliseconds(3999));
    EXPECT_EQ(menu().act(), 1u);
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(menu().act(), PauseMenu::kActionAnswer) << "4 s later";
    // Four calls were made, but only the first and the last reached the game's function.
    EXPECT_THAT(menu().calls(), ElementsAre("action", "action"));
}

// ---- 4. The start-up step ------------------------------------------------------------------

TEST_F(PauseMenuEntry, AFunctionThatIsNotTheBuildsIsNamedAndNothingIsPatched) {
    const uint64_t offsets[] = {sim::pause_menu::kActionFunction, sim::pause_menu::kEventDispatch,
                                sim::pause_menu::kTreeLoad};
    // Each pass spoils one function and restores it, as the same XOR twice gives the old byte
    // back. The error must therefore name that function and not one left over from the pass
    // before.
    for (uint64_t offset : offsets) {
        // One byte of each pattern differs.
        uint8_t& byte = *game.image->at(offset + 4);
        byte ^= 0x01;
        // The message gives the offset in the image, not the address in memory.
        EXPECT_EQ(marrowick::hook_pause_menu(base(), true).error(),
                  fmt::format("unknown UI entry {:#x}", offset));
        byte ^= 0x01;
    }
    // In each pass two of the three functions were right, yet nothing was patched: all are checked
    // before the first patch, so a failure cannot leave the menu half hooked.
    EXPECT_THAT(game.host.patch_calls(), IsEmpty());
    EXPECT_FALSE(marrowick::is_pause_menu_hooked());

    // The step logs the first one with the editor key; the directory then opens by its key.
    *game.image->at(sim::pause_menu::kActionFunction + 4) ^= 0x01;
    install();
    EXPECT_THAT(directory_lines(),
                ElementsAre("directory: no native entry (unknown UI entry 0x22bee30). Pause in "
                            "free roam and press H."));
    // The missing hooks do not stop the directory: it has its start record, and the pending hint
    // marks that the player must be told of the key.
    ASSERT_NE(marrowick::directory_start_record(), nullptr);
    EXPECT_TRUE(marrowick::directory_start_record()->hint_pending);
    EXPECT_THAT(game.host.patch_calls(), IsEmpty());
}

TEST_F(PauseMenuEntry, WithoutTheTreeOnlyTheLoadMayDiffer) {
    *game.image->at(sim::pause_menu::kTreeLoad + 4) ^= 0x01;
    // With false the tree load is left out, so its spoiled byte does no harm and two patches are
    // made instead of three.
    ASSERT_TRUE(marrowick::hook_pause_menu(base(), false));
    EXPECT_EQ(game.host.patch_calls().size(), 2u);
    EXPECT_TRUE(marrowick::is_pause_menu_hooked());
    // The hold detour works without a row of ours in the menu.
    marrowick::select_directory();
    EXPECT_EQ(menu().act(), 1u);
}

// Without the mission flag's site, the directory is off, and the log says why.
TEST_F(PauseMenuEntry, WithoutTheMissionFlagsSiteTheDirectoryIsDisabled) {
    *game.image->at(sim::kMissionFlagCall) = 0x90;
    // The pause menu's functions are intact here, but the step stops before it hooks them or makes
    // a record. Unlike the UI entry's message, this one gives the address in memory, base
    // included.
    install();
    EXPECT_THAT(directory_lines(),
                ElementsAre(fmt::format("directory: disabled (the code at {:#x} is not the "
                                        "instruction this build has)",
                                        base() + sim::kMissionFlagCall)));
    EXPECT_THAT(game.host.patch_calls(), IsEmpty());
    EXPECT_EQ(marrowick::directory_start_record(), nullptr);
    EXPECT_FALSE(marrowick::is_pause_menu_hooked());
}

TEST_F(PauseMenuEntry, TheStartRecordHoldsTheFilesAndTheGate) {
    // Both files must be there before the install, which reads them. The comment line in homes.tsv
    // gives no home, so one is expected.
    game.root.write(
        "mods/properties/homes.tsv",
        "# the directory's homes\n1a2b0001\tLarkspur\tA cottage\tNear the sea.\tHill\n");
    game.root.write("mods/pause-key.txt", " k\n");
    // Moves the time away from the fixture's start, so that first_check can only match if it was
    // taken at the install.
    clock.advance(std::chrono::seconds(5));
    install();
    const marrowick::DirectoryStartRecord* record = marrowick::directory_start_record();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->picture_path, game.mod_folder + "/marrowick.png");
    EXPECT_EQ(record->properties_folder, game.mod_folder + "/properties");
    ASSERT_EQ(record->homes.size(), 1u);
    EXPECT_EQ(record->homes.at(0x1a2b0001).location, "Hill");
    // The gate gets the address of the flag, not that of the call site that the test above spoils.
    EXPECT_EQ(record->gate_argument, base() + sim::kMissionFlag);
    EXPECT_EQ(record->first_check, marrowick::now());
    // With the native entry in place there is no hint to give, in contrast to the failed install
    // above.
    EXPECT_FALSE(record->hint_pending);
    EXPECT_EQ(marrowick::pause_key(), uint16_t{'K'});
    EXPECT_TRUE(marrowick::is_pause_menu_hooked());
    // One patch each for the tree load, the event dispatch and the pause menu's function.
    EXPECT_EQ(game.host.patch_calls().size(), 3u);
}

}  // namespace
