// The making side's shared records: the one task waiting for a game script, the creations the
// game is building, and the hook's cell (the finished results are the receivers', in
// making/task/creation_receivers.hpp). Each has its own mutex, held only for the copy or the
// change. The hook holds the slot's mutex from taking the task until the task is on the watch
// list (the slot's mutex before the watch list's, never the other way), and the game's
// creation native runs meanwhile; so nobody waits for the slot's mutex: the hook and the script
// thread only try it, and the script thread takes a held slot as busy.
// Threads: any thread under the records' own mutexes; the creation hook reads `task_waiting`
// and the hook cell without a lock, the script thread `task_waiting` and `holds_creations`.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "lib/clock.hpp"
#include "lib/known_build.hpp"
#include "lib/once_cell.hpp"
#include "making/task/creation_task.hpp"

namespace marrowick {

// The task that waits for a game script's call of PLAYER_PED_ID.
struct TaskSlot {
    std::mutex mutex;
    std::optional<CreationTask> task;
    Instant stored_at{};
    std::optional<CreationHandle> handle;
    // Set while the slot holds a task, and until the hook that took it out has put it on the
    // watch list (or given it up), under the mutex; the hook and the script thread read it
    // without the mutex.
    std::atomic<bool> task_waiting{false};
};

// A buffer that the game fills with a strong handle of a creation task and keeps track of
// until it is released: it stays at one address.
struct StrongHandle {
    alignas(16) std::array<uint8_t, kStrongHandleSize> bytes{};
    uint32_t first_word() const;
};

// Whether the game's task is followed through a strong handle (and its error word looked at):
// a vehicle that parking waits for, and the kinds from the tagged object on.
inline bool needs_strong_handle(const CreationTask& task, bool with_handle) {
    return with_handle || task.kind >= CreationKind::TaggedObject;
}

// A creation that the game builds over the next frames.
struct WatchedCreation {
    CreationTask task;
    Instant asked_at{};
    uint64_t task_object = 0;
    std::unique_ptr<StrongHandle> strong_handle;
    // The value at the asking thread block's + 0x1470: the owner of the game's object pool.
    uint64_t pool_owner = 0;
    uint64_t image_base = 0;
    // The task object's first word when it was asked for.
    uint64_t first_word = 0;
    std::optional<CreationHandle> handle;
    bool delay_reported = false;
};

// In order of asking. `holds_creations` is written under the mutex after every change of the
// list, so that the script thread finds an empty list without the lock exactly as under it.
struct WatchList {
    std::mutex mutex;
    std::vector<WatchedCreation> list;
    std::atomic<bool> holds_creations{false};
};

// Filled by the first task that gets past the handler check, before the CALL is redirected.
struct MakingHookCell {
    uint64_t image_base;
    // Where the redirected CALL went before: the game's own routine.
    uint64_t game_target;
};

TaskSlot& task_slot();
WatchList& watch_list();
OnceCell<MakingHookCell>& making_hook_cell();

}  // namespace marrowick
