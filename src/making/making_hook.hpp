// The creation hook: the game makes vehicles, objects and peds only for a script whose program
// declares the task type, so a waiting task is carried out inside a call of PLAYER_PED_ID made
// by one of the game's own scripts, whose handler's inner CALL is redirected to `making_hook`.
// Threads: each function says its own.
#pragma once

#include <cstdint>

#include "lib/result.hpp"

namespace marrowick {

// Whether the two creation task routines (the strong handle's fill and release) are the
// build's. Any thread.
bool creation_helpers_match(uint64_t image_base);

// On its first success the handler is checked (and logged when another mod changed it), the
// hook cell filled and the inner CALL redirected; later calls answer at once, also when that
// redirection failed. The script thread (the creators).
Status install_making_hook(uint64_t image_base);

// The routine that the redirected CALL reaches, in the game's calling convention. It calls the
// game's own routine first and always answers its result; when a task waits and this thread
// is not inside our tick, it asks the game for it in the calling script's context. Game threads
// that run a game script; nothing of ours calls it.
extern "C" __attribute__((ms_abi)) uint64_t making_hook(uint64_t first, uint64_t second,
                                                        uint64_t third, uint64_t fourth);

}  // namespace marrowick
