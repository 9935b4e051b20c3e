// The moment until which a choice in the directory counts as just made: while it lasts, the
// sale signs keep their prompts away, so that the key that chose does not also press a sign.
// Threads: any thread (an atomic value, read without a lock).
#pragma once

#include <atomic>
#include <cstdint>

namespace marrowick {

// Milliseconds of the program's monotonic clock (`program_millis`); 0 while no choice was made.
extern std::atomic<uint64_t> directory_selected_until;

// A choice was made in the directory: the moment becomes now + 4000 ms.
void select_directory();

}  // namespace marrowick
