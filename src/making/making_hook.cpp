// Sections:
//   1. Reading PLAYER_PED_ID's handler
//   2. Asking the game in a game script's context
//   3. The checks of the game's code and the installation
//   4. The hook
#include "making/making_hook.hpp"

#include <array>
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "lib/code_patches.hpp"
#include "lib/game_memory.hpp"
#include "lib/host.hpp"
#include "lib/known_build.hpp"
#include "lib/log.hpp"
#include "lib/patterns.hpp"
#include "making/creation_state.hpp"
#include "making/script_program.hpp"
#include "natives/game_calls.hpp"
#include "natives/native_call.hpp"
#include "natives/native_table.hpp"

namespace marrowick {
namespace {

// ---- 1. Reading PLAYER_PED_ID's handler -------------------------------------------------------

constexpr const char* kProgramLabel = "asking the script context for its program";
constexpr const char* kFillLabel = "filling a creation task's strong handle";

std::mutex install_mutex;
std::atomic<bool> changed_handler_logged{false};

// The inner CALL's target, when the CALL is there and can be read.
std::optional<uint64_t> read_inner_call(uint64_t image_base) {
    const uint64_t site = image_base + kPlayerPedInnerCall;
    uint8_t opcode = 0;
    auto displacement = read_game_u32(site + 1);
    if (!read_game_memory(site, &opcode, 1) || opcode != 0xE8 || !displacement) {
        return std::nullopt;
    }
    return rel32_target(site + 1, *displacement);
}

// "56 57 53 ...": the handler's first bytes as the log shows them.
std::string dump_handler(uint64_t image_base) {
    std::array<uint8_t, kPlayerPedShownBytes> bytes{};
    if (!read_game_memory(image_base + kPlayerPedHandler.offset, bytes.data(), bytes.size())) {
        return "unreadable memory";
    }
    return fmt::format("{:02x}", fmt::join(bytes, " "));
}

// ---- 2. Asking the game in a game script's context --------------------------------------------

uint64_t task_type_of(CreationKind kind) {
    switch (kind) {
        case CreationKind::Vehicle:
            return kVehicleTaskType;
        case CreationKind::Pet:
            return kPetTaskType;
        case CreationKind::Object:
        case CreationKind::TaggedObject:
        case CreationKind::HomePiece:
            break;
    }
    return kObjectTaskType;
}

// Calls the kind's creation native as the calling script; answers the game's creation task
// object (0 when the game gave none).
Result<uint64_t> create_in_script_context(const CreationTask& task, uint32_t token) {
    InScriptScope in_script;
    const uint64_t model = task.model;
    const uint64_t xy = pack_xy(task.at.x, task.at.y);
    const uint64_t z = float_cell(task.at.z);
    const uint64_t heading = float_cell(task.heading_radians);
    std::array<uint64_t, 1> object{};
    switch (task.kind) {
        case CreationKind::Vehicle: {
            const std::array<uint64_t, kCreateVehicleNative.argument_cells> cells{
                model,   0, 0, 0xFFFFFFFF00000000, xy, z, heading,
                0x10100, 0, 0, 0xBF80000000000000, 0,  0, token};
            if (Status called = call_native(kCreateVehicleNative, cells, object); !called) {
                return fail(called.error());
            }
            break;
        }
        case CreationKind::Pet: {
            const uint64_t outfit_flags = task.extra != 0 ? 0xFF030414 : 0xFF0F0403;
            const std::array<uint64_t, kCreatePedNative.argument_cells> cells{
                model, xy, z, heading, 1, 0, 1, 0, task.extra, outfit_flags, 1, 0, 0, token};
            if (Status called = call_native(kCreatePedNative, cells, object); !called) {
                return fail(called.error());
            }
            break;
        }
        case CreationKind::Object:
        case CreationKind::TaggedObject:
        case CreationKind::HomePiece: {
            const std::array<uint64_t, kCreateObjectNative.argument_cells> cells{
                model, xy, z, 0, 1, 0, 0, 0, 0, 0, token};
            if (Status called = call_native(kCreateObjectNative, cells, object); !called) {
                return fail(called.error());
            }
            break;
        }
    }
    return object[0];
}

// A strong handle of the task object, or none when the pool is unknown or the game gave none.
std::unique_ptr<StrongHandle> fill_strong_handle(uint64_t image_base, uint64_t pool_owner,
                                                 uint64_t task_object) {
    if (pool_owner == 0) return nullptr;
    auto strong = std::make_unique<StrongHandle>();
    call_two_values(kFillLabel, image_base + kStrongHandleFill.offset,
                    reinterpret_cast<uint64_t>(strong->bytes.data()), task_object);
    if (strong->first_word() == 0) return nullptr;
    return strong;
}

// Asks the game for the task taken out of the slot and, when it is to be watched, puts it on
// the watch list.
void ask_game(const MakingHookCell& cell, uint64_t thread_block, const CreationTask& task,
              std::optional<CreationHandle> handle, uint32_t token) {
    auto object = create_in_script_context(task, token);
    if (!object) {
        logf("making: {} was not asked for: {}", describe_creation(task), object.error());
        return;
    }
    if (*object == 0) {
        logf("making: the game gave no task for {}", describe_creation(task));
        return;
    }
    // Nobody waits for a vehicle without a handle.
    if (task.kind == CreationKind::Vehicle && !handle) return;
    WatchedCreation watched;
    watched.task = task;
    watched.asked_at = now();
    watched.task_object = *object;
    watched.pool_owner = read_game_u64(thread_block + kBlockPoolOwner).value_or(0);
    watched.image_base = cell.image_base;
    watched.first_word = read_game_u64(*object).value_or(0);
    if (needs_strong_handle(task, handle.has_value())) {
        watched.strong_handle = fill_strong_handle(cell.image_base, watched.pool_owner, *object);
        if (!watched.strong_handle && (handle || task.kind == CreationKind::Pet)) {
            logf("making: no strong handle for {}", describe_creation(task));
            return;
        }
    }
    watched.handle = std::move(handle);
    WatchList& watch = watch_list();
    std::lock_guard lock(watch.mutex);
    watch.list.push_back(std::move(watched));
    watch.holds_creations.store(true, std::memory_order_release);
}

// The waiting task, asked for in the calling script's context when that script's program
// declares its task type; otherwise it keeps waiting. The slot stays locked until the task is
// on the watch list (or has failed), so that the script thread never finds it in neither
// place and asks for the same vehicle again.
void make_waiting_task(const MakingHookCell& cell) {
    TaskSlot& slot = task_slot();
    std::unique_lock lock(slot.mutex, std::try_to_lock);
    if (!lock.owns_lock() || !slot.task) return;
    const uint64_t thread_block = host_thread_block();
    auto context = find_script_context(thread_block, cell.image_base);
    if (!context) return;
    const uint64_t program =
        call_one_value(kProgramLabel, context->program_routine, context->context);
    auto token = find_task_token(program, task_type_of(slot.task->kind));
    if (!token) return;
    const CreationTask task = *slot.task;
    std::optional<CreationHandle> handle = std::exchange(slot.handle, std::nullopt);
    slot.task.reset();
    // The task counts as waiting until it is on the watch list or given up, however this ends:
    // the script thread, which reads the flag and the list's without their locks, never finds
    // it in neither place.
    const struct TaskTaken {
        TaskSlot& slot;
        ~TaskTaken() { slot.task_waiting.store(false, std::memory_order_release); }
    } taken{slot};
    logf("making: asking the game for {} (program {:#x}, token {})", describe_creation(task),
         program, *token);
    ask_game(cell, thread_block, task, std::move(handle), *token);
}

}  // namespace

// ---- 3. The checks of the game's code and the installation -----------------------------------

bool creation_helpers_match(uint64_t image_base) {
    return is_pattern_at(image_base + kStrongHandleFill.offset, kStrongHandleFill.pattern) &&
           is_pattern_at(image_base + kStrongHandleRelease.offset, kStrongHandleRelease.pattern);
}

Status install_making_hook(uint64_t image_base) {
    std::lock_guard lock(install_mutex);
    OnceCell<MakingHookCell>& cell = making_hook_cell();
    if (cell.get() != nullptr) return {};
    if (!is_pattern_at(image_base + kPlayerPedHandler.offset, kPlayerPedHandler.pattern)) {
        auto target = read_inner_call(image_base);
        if (target && *target == image_base + kPlayerPedRoutine) {
            logf(
                "making: PLAYER_PED_ID's handler was changed by something else ({}); its call "
                "to the player's ped is the game's own and is used",
                dump_handler(image_base));
        } else {
            if (!changed_handler_logged.exchange(true)) {
                logf("making: PLAYER_PED_ID's handler reads {}", dump_handler(image_base));
            }
            return fail("Another mod or trainer changed PLAYER_PED_ID");
        }
    }
    auto target = read_inner_call(image_base);
    if (!target) return fail("PLAYER_PED_ID's inner call cannot be read");
    cell.set({image_base, *target});
    return redirect_call(image_base + kPlayerPedInnerCall, *target,
                         reinterpret_cast<uint64_t>(&making_hook));
}

// ---- 4. The hook ------------------------------------------------------------------------------

extern "C" __attribute__((ms_abi)) uint64_t making_hook(uint64_t first, uint64_t second,
                                                        uint64_t third, uint64_t fourth) {
    const MakingHookCell* cell = making_hook_cell().get();
    using GameRoutine = uint64_t(__attribute__((ms_abi))*)(uint64_t, uint64_t, uint64_t, uint64_t);
    const uint64_t result =
        reinterpret_cast<GameRoutine>(cell->game_target)(first, second, third, fourth);
    // Calls made from our own tick are left alone.
    if (!task_slot().task_waiting.load(std::memory_order_acquire) || in_script_flag()) {
        return result;
    }
    try {
        make_waiting_task(*cell);
    } catch (...) {
        // A failure of ours (no memory for a record or a line) costs this task; the game's
        // call is answered all the same.
    }
    return result;
}

}  // namespace marrowick
