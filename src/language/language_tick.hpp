// Follows the game's language setting: the first step of every tick.
// Threads: the script thread only.
#pragma once

namespace marrowick {

// Asks the game for its language and switches the UI language when it changed. Runs on the
// game's script thread on every tick.
void language_tick();

}  // namespace marrowick
