#include "wyndrel/script_hook.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <optional>

#include "lib/code_patches.hpp"
#include "lib/game_memory.hpp"
#include "lib/host.hpp"
#include "lib/known_build.hpp"
#include "lib/log.hpp"
#include "lib/once_cell.hpp"
#include "lib/patterns.hpp"
#include "natives/game_calls.hpp"
#include "natives/native_table.hpp"
#include "natives/script_context.hpp"

namespace marrowick {
namespace {

constexpr uint32_t kMostThreadsScanned = 1024;

constexpr const char* kLookupLabel = "the script thread lookup";
constexpr const char* kEnterLabel = "entering the game script";
constexpr const char* kLeaveLabel = "leaving the game script";

OnceCell<ScriptUpdateHook> hook_cell;
OnceCell<TickCallback> tick_cell;
std::atomic<bool> tick_running{false};
std::atomic<bool> tick_stopped{false};

// Read and written only inside the detour, under `tick_running`.
struct CachedThread {
    uint64_t pointer = 0;
    uint32_t id = 0;
};
CachedThread cached_thread;
// The id of the cached thread, for the features on any thread.
std::atomic<uint32_t> running_script_id{0};

Result<ScriptUpdateHook> read_script_update(uint64_t image) {
    for (const CodeSite& check : kScriptUpdateSites) {
        if (!is_pattern_at(image + check.offset, check.pattern)) {
            return fail("the script update does not match");
        }
    }
    if (!is_pattern_at(image + kFrameTask.offset, kFrameTask.pattern)) {
        return fail("the frame task does not match");
    }
    const char* unreadable = "the script update could not be read";
    auto enter_displacement = read_game_u32(image + kEnterDisplacement);
    auto leave_displacement = read_game_u32(image + kLeaveDisplacement);
    if (!enter_displacement || !leave_displacement) return fail(unreadable);
    ScriptUpdateHook hook{};
    hook.script_update = image + kScriptUpdate;
    hook.enter_routine = rel32_target(image + kEnterDisplacement, *enter_displacement);
    hook.leave_routine = rel32_target(image + kLeaveDisplacement, *leave_displacement);
    if (!is_pattern_at(hook.enter_routine, kEnterRoutine) ||
        !is_pattern_at(hook.leave_routine, kLeaveRoutine)) {
        return fail("the script update's enter and leave are not the ones known");
    }
    auto lookup_displacement = read_game_u32(hook.enter_routine + kLookupDisplacement);
    if (!lookup_displacement) return fail(unreadable);
    hook.lookup_routine =
        rel32_target(hook.enter_routine + kLookupDisplacement, *lookup_displacement);
    if (!is_pattern_at(hook.lookup_routine, kLookupRoutine)) {
        return fail("the script thread lookup is not the one known");
    }
    auto array_displacement = read_game_u32(image + kThreadArrayDisplacement);
    auto count_displacement = read_game_u32(image + kThreadCountDisplacement);
    auto id_position = read_game_u32(image + kThreadIdOperand);
    auto state_position = read_game_u32(image + kThreadStateOperand);
    if (!array_displacement || !count_displacement || !id_position || !state_position) {
        return fail(unreadable);
    }
    hook.thread_array_global = rel32_target(image + kThreadArrayDisplacement, *array_displacement);
    hook.thread_count_global = rel32_target(image + kThreadCountDisplacement, *count_displacement);
    hook.thread_id_position = *id_position;
    hook.thread_state_position = *state_position;
    return hook;
}

bool is_usable_state(uint8_t state) {
    return (state & ~uint8_t{3}) != 4;
}

struct ThreadLook {
    bool usable;
    uint32_t id;
};

// The most bytes from a thread record's id to its state byte (or back) that one read takes.
constexpr uint32_t kMostThreadLookSpan = 64;

ThreadLook look_at_thread(const ScriptUpdateHook& hook, uint64_t thread) {
    if (thread == 0) return {false, 0};
    // The detour looks at its thread every frame: the id and the state byte in one read where
    // they lie close together, as in the supported build. The id counts only for a usable
    // thread, so a record that cannot be read is simply not usable.
    const uint32_t low = std::min(hook.thread_id_position, hook.thread_state_position);
    const uint64_t high =
        std::max(uint64_t{hook.thread_id_position} + 4, uint64_t{hook.thread_state_position} + 1);
    if (high - low <= kMostThreadLookSpan) {
        std::array<uint8_t, kMostThreadLookSpan> bytes{};
        if (!read_game_memory(thread + low, bytes.data(), high - low)) return {false, 0};
        uint32_t id = 0;
        std::memcpy(&id, bytes.data() + (hook.thread_id_position - low), sizeof id);
        if (id == 0) return {false, 0};
        return {is_usable_state(bytes[hook.thread_state_position - low]), id};
    }
    auto id = read_game_u32(thread + hook.thread_id_position);
    if (!id || *id == 0) return {false, 0};
    uint8_t state = 0;
    if (!read_game_memory(thread + hook.thread_state_position, &state, 1) ||
        !is_usable_state(state)) {
        return {false, *id};
    }
    return {true, *id};
}

// The thread to run the tick as, or 0 when there is none this time.
uint64_t choose_thread(const ScriptUpdateHook& hook) {
    if (cached_thread.pointer != 0) {
        ThreadLook look = look_at_thread(hook, cached_thread.pointer);
        if (look.usable && look.id == cached_thread.id &&
            call_lookup(kLookupLabel, hook.lookup_routine, look.id, cached_thread.pointer)) {
            return cached_thread.pointer;
        }
    }
    auto count = read_game_u16(hook.thread_count_global);
    if (!count) return 0;
    auto array = read_game_u64(hook.thread_array_global);
    if (!array) return 0;
    const uint32_t scanned = std::min<uint32_t>(*count, kMostThreadsScanned);
    uint64_t chosen = 0;
    uint32_t chosen_id = 0;
    // The array's pointers a block at a time; a block that cannot be read whole is read one
    // pointer at a time, each unreadable one passed over.
    constexpr uint32_t kBlock = 64;
    std::array<uint64_t, kBlock> pointers{};
    for (uint32_t first = 0; first < scanned; first += kBlock) {
        const uint32_t block = std::min(kBlock, scanned - first);
        const bool whole = read_game_memory(*array + 8ull * first, pointers.data(), 8ull * block);
        for (uint32_t i = 0; i < block; ++i) {
            std::optional<uint64_t> pointer = whole ? std::optional<uint64_t>(pointers[i])
                                                    : read_game_u64(*array + 8ull * (first + i));
            if (!pointer) continue;
            ThreadLook look = look_at_thread(hook, *pointer);
            if (look.usable && (chosen == 0 || look.id < chosen_id)) {
                chosen = *pointer;
                chosen_id = look.id;
            }
        }
    }
    if (chosen == 0) return 0;
    if (!call_lookup(kLookupLabel, hook.lookup_routine, chosen_id, chosen)) return 0;
    if (chosen != cached_thread.pointer) logf("script tick: running as game script {}", chosen_id);
    cached_thread = {chosen, chosen_id};
    running_script_id.store(chosen_id, std::memory_order_relaxed);
    return chosen;
}

// Runs one tick as the given thread; true when the tick panicked.
bool tick_as(const ScriptUpdateHook& hook, uint64_t thread) {
    ScriptContext context{};
    context.leave_pending = 1;
    call_enter(kEnterLabel, hook.enter_routine, thread, 0, &context, 1, 0);
    if (context.entered == 0) return false;
    bool panicked = false;
    {
        InScriptScope in_script;
        if (const TickCallback* tick = tick_cell.get()) {
            try {
                (*tick)();
            } catch (...) {
                panicked = true;
            }
        }
    }
    if (context.leave_pending == 1) call_leave(kLeaveLabel, hook.leave_routine, &context);
    return panicked;
}

}  // namespace

Status hook_script_update(uint64_t image_base, TickCallback tick) {
    if (hook_cell.get() == nullptr) {
        auto hook = read_script_update(image_base);
        if (!hook) return fail(hook.error());
        hook_cell.set(*hook);
    }
    tick_cell.set(tick);
    return redirect_call(image_base + kFrameTaskCall, hook_cell.get()->script_update,
                         reinterpret_cast<uint64_t>(&script_tick_detour));
}

extern "C" __attribute__((ms_abi)) uint64_t script_tick_detour(uint64_t first, uint64_t second,
                                                               uint64_t third, uint64_t fourth) {
    const ScriptUpdateHook* hook = hook_cell.get();
    using ScriptUpdate = uint64_t(__attribute__((ms_abi))*)(uint64_t, uint64_t, uint64_t, uint64_t);
    const uint64_t result =
        reinterpret_cast<ScriptUpdate>(hook->script_update)(first, second, third, fourth);
    if (tick_stopped.load(std::memory_order_acquire)) return result;
    // After the host unloaded the mod the redirection stays, but the tick has no host to run for.
    if (current_host() == nullptr) return result;
    if (tick_running.exchange(true, std::memory_order_acq_rel)) return result;
    try {
        if (uint64_t thread = choose_thread(*hook); thread != 0 && tick_as(*hook, thread)) {
            tick_stopped.store(true, std::memory_order_release);
            logf("script tick: {}: the tick stops from now on", "our tick panicked");
        }
    } catch (...) {
        // A failure of our own outside the tick (such as no memory for a log line) costs
        // this tick only; the game's update result is answered all the same.
    }
    tick_running.store(false, std::memory_order_release);
    return result;
}

uint32_t script_thread_id() {
    return running_script_id.load(std::memory_order_relaxed);
}

Result<uint64_t> find_mission_flag(uint64_t image_base) {
    auto target = resolve_rel32(image_base + kMissionFlagCall, kCallOpcode);
    if (!target) return fail(target.error());
    const char* unrecognised = "unrecognised mission flag site";
    if (*target != image_base + kMissionFlagRoutine) return fail(unrecognised);
    auto jump = read_game_u16(*target + kFlagJumpPosition);
    uint8_t ret = 0;
    if (!jump || *jump != kFlagJump || !read_game_memory(*target + kFlagReturnPosition, &ret, 1) ||
        ret != 0xC3) {
        return fail(unrecognised);
    }
    auto flag = resolve_rel32(*target, kFlagCompareOpcode);
    if (!flag) return fail(flag.error());
    if (*flag != image_base + kMissionFlag) return fail(unrecognised);
    auto stored = resolve_rel32(*target + kFlagStorePosition, kFlagStoreOpcode);
    if (!stored) return fail(stored.error());
    if (*stored != *flag) return fail(unrecognised);
    return *flag;
}

}  // namespace marrowick
