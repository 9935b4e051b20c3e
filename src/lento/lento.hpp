// Key Lento, the fire-damaged home of the game world: listed once the story has reached the
// point where the game itself offers it, restored (its world parts and its interior's entity
// sets) while the player owns it, and returned to its fire damage when the player no longer
// does. Its availability decides whether it is listed and whether its key counts as owned.
// Threads: the script thread only (natives).
#pragma once

#include "lib/result.hpp"

namespace marrowick {

// Step 2 of the tick: under its own mutex, every tick; it looks at ownership and switches the
// game's state at most once a second.
void lento_tick();

// Whether the story has reached Key Lento.
Result<bool> story_allows_special_property();

// The purchase's last check before buying Key Lento: the player is free, the story allows it
// and the home still stands fire-damaged.
Result<bool> check_special_property_ready();

}  // namespace marrowick
