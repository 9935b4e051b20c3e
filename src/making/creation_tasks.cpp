#include "making/creation_tasks.hpp"

#include <algorithm>
#include <mutex>

#include "lib/activity_board.hpp"
#include "lib/clock.hpp"
#include "making/creation_state.hpp"
#include "making/making_hook.hpp"
#include "making/task/creation_receivers.hpp"

namespace marrowick {
namespace {

// Removes and answers the first finished result that fits, keeping the order of the rest.
template <class Fits>
std::optional<CreationResult> take_first(Fits fits) {
    FinishedList& finished = finished_list();
    // The flag changes with the list under its mutex: an empty list needs no lock.
    if (!finished.holds_results.load(std::memory_order_acquire)) return std::nullopt;
    std::lock_guard lock(finished.mutex);
    auto found = std::find_if(finished.list.begin(), finished.list.end(), fits);
    if (found == finished.list.end()) return std::nullopt;
    CreationResult result = *found;
    finished.list.erase(found);
    finished.holds_results.store(!finished.list.empty(), std::memory_order_release);
    return result;
}

std::optional<EntityHandle> entity_of(const std::optional<CreationResult>& result) {
    if (!result) return std::nullopt;
    return result->entity;
}

bool is_tagged(const CreationTask& task, uint32_t request_id) {
    return task.kind == CreationKind::TaggedObject && task.request_id == request_id;
}

// The slot's lock as the script thread takes it: tried once, never waited for. A game thread
// holds it while it asks the game for the slot's task, and the script thread must not stop
// for the game's creation native; while it is held the slot counts as busy.
std::unique_lock<std::mutex> try_slot_lock(TaskSlot& slot) {
    return std::unique_lock(slot.mutex, std::try_to_lock);
}

// The parked vehicles' receiver: the made vehicle goes into the handle that its asker waits on.
Status receive_parked_vehicle(const MadeCreation& made) {
    if (!made.handle) return fail("no handle waits for it");
    CreationHandle handle = *made.handle;
    handle.fill(made.entity);
    return {};
}

// Whether a watched creation has not yet been reported as delayed.
bool is_watch_busy() {
    WatchList& watch = watch_list();
    std::lock_guard lock(watch.mutex);
    return std::any_of(watch.list.begin(), watch.list.end(),
                       [](const WatchedCreation& watched) { return !watched.delay_reported; });
}

}  // namespace

Status start_creation_task(uint64_t image_base, const CreationTask& task,
                           std::optional<CreationHandle> handle) {
    // Nobody waits for a vehicle without a handle, and it is not watched.
    const bool handed_on = task.kind != CreationKind::Vehicle || handle.has_value();
    if (handed_on && !find_creation_receiver(task.kind)) {
        return failf("nothing receives {} once it is made", creation_kind_word(task.kind));
    }
    if (needs_strong_handle(task, handle.has_value()) && !creation_helpers_match(image_base)) {
        return fail("creation task helpers do not match");
    }
    if (Status installed = install_making_hook(image_base); !installed) return installed;
    TaskSlot& slot = task_slot();
    const std::unique_lock lock = try_slot_lock(slot);
    if (!lock.owns_lock() || slot.task || is_watch_busy()) {
        return fail("another vehicle or object is being asked for");
    }
    slot.task = task;
    slot.stored_at = now();
    slot.handle = std::move(handle);
    slot.task_waiting.store(true, std::memory_order_release);
    publish_creation_busy(true);
    return {};
}

Result<CreationHandle> request_vehicle_creation(uint64_t image_base, uint64_t model, Vector3 at,
                                                float heading_radians) {
    {
        WatchList& watch = watch_list();
        std::lock_guard lock(watch.mutex);
        for (const WatchedCreation& watched : watch.list) {
            const CreationTask& task = watched.task;
            if (task.kind == CreationKind::Vehicle && watched.handle && task.model == model &&
                task.at == at && task.heading_radians == heading_radians) {
                return *watched.handle;
            }
        }
    }
    register_creation_receiver(CreationKind::Vehicle, receive_parked_vehicle);
    CreationHandle handle;
    const CreationTask task{CreationKind::Vehicle, 0, 0, model, at, heading_radians};
    if (Status started = start_creation_task(image_base, task, handle); !started) {
        return fail(started.error());
    }
    return handle;
}

bool is_creation_busy() {
    // Neither a task in the slot (or one that the hook took and has not yet put on the watch
    // list) nor a watched creation: both flags change with their records under the records'
    // mutexes, the watch list's before the slot's flag is cleared, so this answers as the reads
    // under the locks.
    if (!task_slot().task_waiting.load(std::memory_order_acquire) &&
        !watch_list().holds_creations.load(std::memory_order_acquire)) {
        return false;
    }
    {
        TaskSlot& slot = task_slot();
        const std::unique_lock lock = try_slot_lock(slot);
        if (!lock.owns_lock() || slot.task) return true;
    }
    return is_watch_busy();
}

std::optional<EntityHandle> take_home_creation() {
    return entity_of(take_first(
        [](const CreationResult& result) { return result.task.kind == CreationKind::HomePiece; }));
}

std::optional<EntityHandle> take_object_creation(uint64_t model, Vector3 at) {
    return entity_of(take_first([&](const CreationResult& result) {
        return result.task.kind != CreationKind::TaggedObject && result.task.model == model &&
               result.task.at == at;
    }));
}

std::optional<CreationResult> take_any_creation() {
    return take_first([](const CreationResult& result) {
        return result.task.kind != CreationKind::TaggedObject;
    });
}

TaggedCreation take_tagged_creation(uint32_t request_id) {
    {
        FinishedList& finished = finished_list();
        std::lock_guard lock(finished.mutex);
        for (CreationResult& result : finished.list) {
            if (!is_tagged(result.task, request_id)) continue;
            const EntityHandle entity = result.entity;
            result = finished.list.back();
            finished.list.pop_back();
            finished.holds_results.store(!finished.list.empty(), std::memory_order_release);
            return entity;
        }
    }
    {
        // Held: a game thread is asking the game for the slot's task, which may be this one.
        TaskSlot& slot = task_slot();
        const std::unique_lock lock = try_slot_lock(slot);
        if (!lock.owns_lock() || (slot.task && is_tagged(*slot.task, request_id))) {
            return CreationPending{};
        }
    }
    WatchList& watch = watch_list();
    std::lock_guard lock(watch.mutex);
    for (const WatchedCreation& watched : watch.list) {
        if (is_tagged(watched.task, request_id)) return CreationPending{};
    }
    return CreationUnknown{};
}

bool cancel_pet_creation() {
    TaskSlot& slot = task_slot();
    std::optional<CreationHandle> dropped;
    // Held: a game thread is taking the task out of the slot, too late to cancel it.
    const std::unique_lock lock = try_slot_lock(slot);
    if (!lock.owns_lock() || !slot.task || slot.task->kind != CreationKind::Pet) return false;
    slot.task.reset();
    dropped = std::move(slot.handle);
    slot.handle.reset();
    slot.task_waiting.store(false, std::memory_order_release);
    return true;
}

}  // namespace marrowick
