// The game's pause menu as the mod meets it: the three functions of its code that the mod's
// entry detours (one pause-menu function, the script-event dispatch and the load of a UI tree),
// each its real prologue followed by a few bytes of the double's own that undo it and jump to
// the game's behaviour in C++; the game's UI thread that calls them with the game's arguments;
// and the stock pause-menu tree that the game loads, in the game's UI tree format.
//
// The calls carry noise where the mod must not look: the high half of the tree's 32-bit size
// and of the event's 32-bit channel hash, the bytes beside the event payload's two words, and
// the other arguments, which the game's functions check they get back as they were passed. The
// code that calls each function keeps known values in the registers that the game's convention
// makes callee-saved and says which came back changed (`faults`).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/game_build.hpp"
#include "game/game_image.hpp"
#include "game/menu_tree.hpp"
#include "game/register_guard.hpp"
#include "job_thread.hpp"

namespace sim {

// The names of the stock menu's nodes whose hashes the game's code looks for; found once by
// scripts/find-ui-names.cpp.
inline constexpr std::string_view kScreenNodeName = "ScreenRootNavSideLineStat";
inline constexpr std::string_view kMenuNodeName = "PauseAlertHubFadeNextPane";
inline constexpr std::string_view kNavigationNodeName = "NavMainBackMouseSubSet";
inline constexpr std::string_view kSettingsRowName = "SettingsPadEntryArtView89";
inline constexpr std::string_view kCounterRowName = "CounterCountOpMapRowZone";
inline constexpr std::string_view kCloakhallRowName = "CloakhallPadSubHintItemBlock";
inline constexpr std::string_view kActionNodeName = "ActionLogoHolderOpFocus94";
inline constexpr std::string_view kLabelNodeName = "LabelMainColorTextTile63";
inline constexpr std::string_view kIconNodeName = "IconTabBodyViewTintGap";
static_assert(menu_hash(kScreenNodeName) == pause_menu::kScreenHash);
static_assert(menu_hash(kMenuNodeName) == pause_menu::kMenuHash);
static_assert(menu_hash(kNavigationNodeName) == pause_menu::kNavigationHash);
static_assert(menu_hash(kSettingsRowName) == pause_menu::kSettingsRowHash);
static_assert(menu_hash(kCounterRowName) == pause_menu::kCounterRowHash);
static_assert(menu_hash(kCloakhallRowName) == pause_menu::kCloakhallRowHash);
static_assert(menu_hash(kActionNodeName) == pause_menu::kActionHash);
static_assert(menu_hash(kLabelNodeName) == pause_menu::kLabelHash);
static_assert(menu_hash(kIconNodeName) == pause_menu::kIconHash);

// The stock pause menu: seven rows (Resume, Map, Journal, Gallery, Help, Settings, the counter)
// or eight (Cloakhall's row between Settings and the counter). The counter's action is a script
// event on the channel `PAUSE_MENU` with the parameter `Counter_Open`; Cloakhall's one on
// `CLOAKHALL` with `OPEN`; the others go to their subscreens.
struct StockMenu {
    size_t rows = 7;
    // The width of every row's icon holder: the game's is 64.
    double icon_width = 64.0;
    // Only the Settings row has an icon: a menu of less than 4096 bytes.
    bool small = false;
};

// The stock tree, which a test may change before it is written.
MenuNode make_stock_pause_menu(const StockMenu& menu = {});
// Its data, padded by a raw node of the backdrop to exactly `size` bytes (none: no padding).
std::vector<uint8_t> write_stock_pause_menu(const MenuNode& root,
                                            std::optional<size_t> size = 16384);
// The rows of a menu's navigation list (under the menu's node, the navigation holder's
// `Children`); null when the tree has none.
std::vector<MenuNode>* navigation_rows(MenuNode& root);
const std::vector<MenuNode>* navigation_rows(const MenuNode& root);

// What reached the game's load function: the data it was handed, and whether that was the
// game's own buffer.
struct TreeLoad {
    std::vector<uint8_t> data;
    bool own_data;
};

// A script event that reached the game's dispatch.
struct MenuEvent {
    uint32_t channel;
    uint32_t word;
    uint32_t parameter;
    bool operator==(const MenuEvent&) const = default;
};

class PauseMenu {
public:
    // What the game's functions answer.
    static constexpr uint64_t kLoadAnswer = 0x10AD00000000002A;
    static constexpr uint64_t kEventAnswer = 0xE0E0000000000000;  // not handled
    static constexpr uint64_t kActionAnswer = 0xAC7100000000FF00;

    explicit PauseMenu(GameImage& image);
    ~PauseMenu();
    PauseMenu(const PauseMenu&) = delete;
    PauseMenu& operator=(const PauseMenu&) = delete;

    // The game loads a UI tree from a buffer of its own, on its UI thread; answers what the
    // load answered.
    uint64_t load_tree(std::span<const uint8_t> data);
    // The game dispatches a script event (its payload in the game's memory).
    uint64_t send_event(uint32_t channel, uint32_t word, uint32_t parameter);
    // The game calls its pause-menu function.
    uint64_t act();
    // The player chooses the row at `position` of the last pause menu that the load function
    // got: a row whose action is a script event dispatches it (the hashes of its channel and
    // parameter), answering the dispatch's answer; none for a row whose action is the menu's own.
    std::optional<uint64_t> choose_row(size_t position);

    // What reached the game's own functions: the order ("load", "event", "action"), the loads,
    // the events and the number of the pause-menu function's calls.
    std::vector<std::string> calls() const;
    std::vector<TreeLoad> loads() const;
    std::vector<MenuEvent> events() const;
    // A register that a call did not keep, an argument that reached a function changed.
    std::vector<std::string> faults() const;

    static PauseMenu* current();

private:
    static uint64_t __attribute__((ms_abi))
    game_load(uint64_t first, uint64_t second, uint64_t data, uint64_t size, uint64_t fifth,
              uint64_t sixth);
    static uint64_t __attribute__((ms_abi))
    game_event(uint64_t first, uint64_t channel, uint64_t payload, uint64_t fourth);
    static uint64_t __attribute__((ms_abi)) game_action(uint64_t record, uint64_t second);

    void write_code();
    // Calls the game's function at `offset` with six arguments on the UI thread, through the
    // guarded call.
    uint64_t call(uint64_t offset, const std::array<uint64_t, 6>& arguments);
    void add_fault(std::string fault);
    void check_argument(const char* what, uint64_t got, uint64_t expected);

    GameImage& image_;
    RegisterGuard registers_;
    uint64_t cells_ = 0;  // the guarded call's arguments, target and answer
    uint64_t caller_ = 0;
    std::vector<uint8_t> action_record_;

    mutable std::mutex mutex_;
    std::array<uint64_t, 6> passed_{};  // the arguments of the call under way
    std::vector<std::string> calls_;
    std::vector<TreeLoad> loads_;
    std::vector<MenuEvent> events_;
    std::vector<std::string> faults_;
    std::set<std::string> register_faults_;
    JobThread ui_thread_;  // last: the game's UI thread
};

}  // namespace sim
