// The script context record that the game's enter routine fills when it enters a script
// thread's context, and that its leave routine takes back. Its layout is the game's; the
// fields that are not named belong to the game.
// Threads: layouts only.
#pragma once

#include <cstddef>
#include <cstdint>

namespace marrowick {

struct alignas(16) ScriptContext {
    uint8_t game_00[24];
    // Non-zero once the enter routine has entered the thread's context.
    uint64_t entered;  // 24
    uint8_t game_20[64];
    // Set to 1 before the enter routine; still 1 afterwards when the context must be left.
    uint8_t leave_pending;  // 96
    uint8_t game_61[159];
};

static_assert(sizeof(ScriptContext) == 256);
static_assert(offsetof(ScriptContext, entered) == 24);
static_assert(offsetof(ScriptContext, leave_pending) == 96);

}  // namespace marrowick
