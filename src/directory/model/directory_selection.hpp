// A choice in the directory: the moment until which it counts as just made goes on the activity
// board (`directory_selected_until`, `is_directory_selected_recently`), where the features that
// keep off the player's input meanwhile ask for it: the sale signs keep their prompts away, so
// that the key that chose does not also press a sign, and the pause menu's own function is held
// back. A choice also raises the request that the directory open, which the directory's tick
// takes.
// Threads: any thread (atomic stores; the pause-menu detours choose on game threads).
#pragma once

#include <atomic>

namespace marrowick {

// Raised by a choice (a release store); the directory's tick takes it with an exchange.
extern std::atomic<bool> directory_open_requested;

// A choice was made in the directory: unless one is still fresh, "directory: selected" is
// logged, the moment becomes now + 4000 ms of `program_millis` and the open request is raised.
void select_directory();

}  // namespace marrowick
