// The lamps tick: keeps the survey of the owned place the player is in current (when the place
// changes, every 5 s, and while lookups wait) and once a second gives each of its lamps the
// lights that its mode and the game's clock ask for; it gives the lamps their own lights back
// when the player leaves the place or the lamps are switched off.
// Threads: the script thread only (natives): the dispatcher is its one caller.
#pragma once

#include "lamps/lamps_state.hpp"

namespace marrowick {

// Step 26 of the tick.
void lamps_tick();

}  // namespace marrowick
