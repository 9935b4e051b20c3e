// The directory's entry in the game's pause menu: the start-up step that reads the entry's
// files and detours three functions of the game's code, and the three detours.
//
// - The tree detour sits on the game's load of a UI tree: when the game loads its pause menu,
//   our row is added before the last stock row and the game gets the changed tree. The first
//   change is kept for the whole process, and every later load of the same stock data gets the
//   same changed data; any other data passes through untouched.
// - The event detour sits on the game's script-event dispatch: the event of our row (on the
//   channel `PAUSE_MENU` with the parameter `Marrowick_Browse`) selects the directory and never
//   reaches the game.
// - The hold detour sits on one pause-menu function: while a choice in the directory is fresh,
//   it answers true without the game's function, so that the menu does not act on the input
//   that chose.
// Without the detours, the key of pause-key.txt opens the directory while the game is paused.
// Threads: `install_directory_entry` and `hook_pause_menu` the start thread; the detours the
// game's own threads (they call no native); the rest any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/clock.hpp"
#include "lib/result.hpp"
#include "pause_menu/entry_files.hpp"

namespace marrowick {

// What the directory's controller starts from, handed over once by the start-up step.
struct DirectoryStartRecord {
    std::string picture_path;       // marrowick.png in the data folder
    std::string properties_folder;  // the folder of homes.tsv
    HomesMap homes;
    uint64_t gate_argument = 0;  // the mission flag's address
    Instant first_check{};       // the time of the start-up step
    bool hint_pending = false;   // the detours are missing: the pause key opens the directory
};

// The start-up step: with the mission flag's site found, the detours (the texts of the result
// in the log), the homes of homes.tsv, the pause key and the start record. Never fails the
// start-up: without the mission flag's site the directory is disabled, with one log line.
void install_directory_entry(uint64_t image_base, const std::string& data_folder,
                             const std::string& tables_folder);

// Checks the three functions' patterns (only the first two without the tree's load) and
// detours them; "unknown UI entry 0x..." names the offset of the first that does not match,
// and nothing is patched then. A detour's failure leaves those before it in place.
Status hook_pause_menu(uint64_t image_base, bool with_tree);

// Whether all detours are in place.
bool is_pause_menu_hooked();

// The key of pause-key.txt; none when it names none.
std::optional<uint16_t> pause_key();

// The start record; null until the start-up step has filled it.
const DirectoryStartRecord* directory_start_record();

// The stock pause-menu data as the game handed it and the changed data that replaces it; null
// until the first row was added.
struct PauseMenuTreeCache {
    std::vector<uint8_t> stock;
    std::vector<uint8_t> changed;
};
const PauseMenuTreeCache* pause_menu_tree_cache();

// The detours, in the game's calling convention; nothing of ours calls them.
// The game's load of a UI tree: the tree's data third, its size (the low 32 bits) fourth.
extern "C" __attribute__((ms_abi)) uint64_t on_pause_menu_load(uint64_t first, uint64_t second,
                                                               uint64_t data, uint64_t size,
                                                               uint64_t fifth, uint64_t sixth);
// The script-event dispatch: the channel hash (the low 32 bits) second, the payload third.
extern "C" __attribute__((ms_abi)) uint64_t on_pause_menu_event(uint64_t first, uint64_t channel,
                                                                uint64_t payload, uint64_t fourth);
// The pause-menu function of two arguments.
extern "C" __attribute__((ms_abi)) uint64_t hold_pause_menu_action(uint64_t first, uint64_t second);

}  // namespace marrowick
