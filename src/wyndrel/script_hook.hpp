// The hook that makes the per-tick dispatcher run on the game's script thread after every
// script update, inside a game script's context.
// Threads: each function says its own.
#pragma once

#include <cstdint>

#include "lib/result.hpp"

namespace marrowick {

// The per-tick dispatcher, run on the script thread with the in-script flag set.
using TickCallback = void (*)();

// What the supported build's code tells about its script threads, read once.
struct ScriptUpdateHook {
    uint64_t script_update;
    uint64_t thread_array_global;
    uint64_t thread_count_global;
    uint64_t enter_routine;
    uint64_t leave_routine;
    uint64_t lookup_routine;
    uint32_t thread_id_position;
    uint32_t thread_state_position;
};

// Recognises the script update and redirects the frame task's call of it to the detour. The
// start thread.
Status hook_script_update(uint64_t image_base, TickCallback tick);

// The routine that the redirected call reaches, in the game's calling convention: runs the
// game's script update, then at most one tick (none once the host has unloaded the mod), and
// answers the update's result unchanged. The game's frame task calls it; nothing of ours does.
extern "C" __attribute__((ms_abi)) uint64_t script_tick_detour(uint64_t first, uint64_t second,
                                                               uint64_t third, uint64_t fourth);

// The id of the game script thread that the tick runs as; 0 before the first tick. Any thread.
uint32_t script_thread_id();

// The address of the game's mission-active flag byte. Any thread.
Result<uint64_t> find_mission_flag(uint64_t image_base);

}  // namespace marrowick
