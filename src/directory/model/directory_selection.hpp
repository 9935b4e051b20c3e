// A choice in the directory: the moment until which it counts as just made goes on the activity
// board (`directory_selected_until`, `is_directory_selected_recently`), where the features that
// keep off the player's input meanwhile ask for it: the sale signs keep their prompts away, so
// that the key that chose does not also press a sign.
// Threads: any thread (an atomic store; the pause-menu detours choose on game threads).
#pragma once

namespace marrowick {

// A choice was made in the directory: the moment becomes now + 4000 ms of `program_millis`.
void select_directory();

}  // namespace marrowick
