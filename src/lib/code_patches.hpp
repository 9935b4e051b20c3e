// The two ways in which the program changes the game's code, both through the host's live
// patch with the old bytes as a check. Nothing is ever undone.
// Threads: each function names the threads that call it; `make_jump_stub` any thread.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "lib/result.hpp"

namespace marrowick {

// 14 bytes: an indirect jump through the 8 bytes that follow it.
std::array<uint8_t, 14> make_jump_stub(uint64_t target);

// Points the 5-byte CALL at the call site, which must now go to `expected_target`, at
// `own_routine` (through a jump stub near the game). Called on the start thread (the script
// tick's hook) and on the script thread: the creation hook is installed by the first creation
// task that a feature's tick starts.
Status redirect_call(uint64_t call_site, uint64_t expected_target, uint64_t own_routine);

// Sends the game function at `entry` to `own_routine`; the way back into the game's function
// (its first `displaced_length` bytes, then a jump behind them) goes into `way_back` first.
// Called on the start thread only: every entry detour is installed at start-up.
Status detour_entry(uint64_t entry, uint32_t displaced_length, uint64_t own_routine,
                    uint64_t* way_back);

// Keeps this library mapped for the rest of the process: the start thread runs in it from the
// entry on, and the game jumps into it from the patched code, so it must never be unloaded.
// Called on the entry (a host callback) and by both patches above, so on the start thread and
// the script thread.
void pin_library_in_memory();

}  // namespace marrowick
