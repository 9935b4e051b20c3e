// The directory's controller, the game-thread half of the directory. `directory_tick`, the
// thirteenth step of every tick, watches the game's pause state, opens the directory panel once
// the player chose the program's row in the pause menu (or pressed the pause key) and the game
// has stood in a usable pause for 0.1 s, keeps the panel's data fresh, takes the inputs that the
// panel thread queued, applies them through the input handler and carries out the commands
// that come back: a purchase or a payment review, the settings, a Residents action, the
// partner's visits, a waypoint and quick warp. It is the only part of the directory that calls
// natives, writes files or changes what the player owns.
//
// The controller is one global record behind one mutex, held for the whole tick; the pause-menu
// entry's start-up step fills it once, and until then the tick does nothing. Under it the tick
// takes, one at a time, the locks of what it calls (the settings, the property and listing
// tables, the window's).
// Threads: `directory_tick` the script thread only (natives); `start_directory_controller` the
// start thread; `is_directory_controller_present` and `is_directory_ready` any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "lib/clock.hpp"
#include "listings/home_texts.hpp"

namespace marrowick {

// What the controller starts from, handed over once by the pause-menu entry's start-up step.
struct DirectoryControllerStart {
    std::string picture_path;       // marrowick.png in the data folder, the panel's logo
    std::string properties_folder;  // the folder of properties/homes.tsv and its pictures
    HomesMap homes;                 // the directory's texts of homes.tsv, for every refresh
    uint64_t mission_flag = 0;      // the mission flag's address that the gates are given
    Instant first_check{};          // the earliest full check
    // The pause menu has no row of ours: the player is told how to open the directory once.
    bool hint_pending = false;
    // The key of pause-key.txt (a capital letter's code, or 4 for the middle mouse button).
    std::optional<uint16_t> pause_key;
    // All pause-menu detours are in place: the gamepad drives the panel, and a close leaves
    // the game's pause menu too.
    bool pause_menu_hooked = false;
};

// Fills the controller; a second call changes nothing.
void start_directory_controller(DirectoryControllerStart start);

// Whether the controller was filled.
bool is_directory_controller_present();

// Whether the controller can take a choice now: filled, and its mutex free (a try-lock, so that
// the home tick never waits for it).
bool is_directory_ready();

// Step 13 of the tick.
void directory_tick();

}  // namespace marrowick
