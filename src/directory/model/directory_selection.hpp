// The moment until which a choice in the directory counts as just made: while it lasts, the
// sale signs keep their prompts away, so that the key that chose does not also press a sign,
// and the pause menu's own action is held back. A choice also raises the request that the
// directory open, which the directory's tick takes.
// Threads: any thread (atomic values, read without a lock; the pause menu's event detour
// chooses on the game's threads).
#pragma once

#include <atomic>
#include <cstdint>

namespace marrowick {

// Milliseconds of the program's monotonic clock (`program_millis`); 0 while no choice was made.
extern std::atomic<uint64_t> directory_selected_until;

// Raised by a choice (a release store); the directory's tick takes it with an exchange.
extern std::atomic<bool> directory_open_requested;

// A choice was made in the directory: unless one is still pending, "directory: selected" is
// logged, the moment becomes now + 4000 ms and the open request is raised.
void select_directory();

}  // namespace marrowick
