#include "making/making_tick.hpp"

#include <chrono>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>

#include "lib/activity_board.hpp"
#include "lib/clock.hpp"
#include "lib/game_memory.hpp"
#include "lib/known_build.hpp"
#include "lib/log.hpp"
#include "making/creation_state.hpp"
#include "making/creation_tasks.hpp"
#include "making/task/creation_receivers.hpp"
#include "natives/entity_queries.hpp"
#include "natives/game_calls.hpp"

namespace marrowick {
namespace {

constexpr const char* kReleaseLabel = "releasing a creation task's strong handle";
constexpr Duration kWatchLimit = std::chrono::seconds(5);
constexpr Duration kWaitLimit = std::chrono::seconds(10);

int64_t millis_since(Instant since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(now() - since).count();
}

// The object to look at: the pool entry that the strong handle names, or the task object.
std::optional<uint64_t> watched_object(const WatchedCreation& watched) {
    if (!watched.strong_handle) return watched.task_object;
    auto base = read_game_u64(watched.pool_owner + kPoolBase);
    auto size = read_game_u32(watched.pool_owner + kPoolElementSize);
    if (!base || !size) return std::nullopt;
    const uint64_t index =
        (watched.strong_handle->first_word() >> kPoolIndexShift) & kPoolIndexMask;
    auto entry = read_game_u64(*base + index * *size);
    if (!entry) return std::nullopt;
    return *entry & kPoolAddressMask;
}

void release(WatchedCreation& watched) {
    if (!watched.strong_handle) return;
    call_one_value(kReleaseLabel, watched.image_base + kStrongHandleRelease.offset,
                   reinterpret_cast<uint64_t>(watched.strong_handle->bytes.data()));
    watched.strong_handle.reset();
}

// Ends a record that will not finish: its strong handle is released, its handle let go.
void drop(WatchedCreation& watched, const char* what, const std::string& status) {
    logf("making: {}: the task {} (status {}); the object is not known",
         describe_creation(watched.task), what, status);
    release(watched);
}

// The made entity, checked and handed on.
void finish(WatchedCreation& watched, uint64_t object) {
    const std::string description = describe_creation(watched.task);
    const uint32_t error = read_game_u32(object + kTaskError).value_or(0xFFFFFFFF);
    std::array<uint64_t, 2> cells{};
    if (!read_game_memory(object + kTaskEntity, cells.data(), sizeof cells)) cells = {};
    const EntityHandle entity{cells[0], cells[1]};
    release(watched);
    const CreationTask& task = watched.task;
    if (needs_strong_handle(task, watched.handle.has_value()) && error != 0) {
        logf("making: {}: creation failed with {:#x}", description, error);
        return;
    }
    auto present = is_entity_present(entity);
    Result<uint64_t> model = present && *present ? get_entity_model(entity) : Result<uint64_t>(0);
    if (!present || !model) {
        logf("making: {}: done, the entity not read: {}", description,
             !present ? present.error() : model.error());
        return;
    }
    const int64_t millis = millis_since(watched.asked_at);
    // The game's model is a 32-bit hash in a cell whose high half is not its; the task's model
    // may come widened (with its sign, or as a 64-bit name), so both sides are cut to the hash.
    if (!*present || (*model & 0xFFFFFFFF) != (task.model & 0xFFFFFFFF)) {
        logf("making: {}: done in {} ms, error {:#x}, but {:#x} {:#x} is not it", description,
             millis, error, entity.index, entity.tag);
        return;
    }
    const char* made = watched.handle ? "parked car made" : "made";
    const std::optional<CreationReceiver> receiver = find_creation_receiver(task.kind);
    if (!receiver) {
        // Not asked for without one, and receivers stay; left to the game all the same.
        logf("making: {}: {} in {} ms, entity {} {}, but nothing receives it", description, made,
             millis, entity.index, entity.tag);
        return;
    }
    const Status received = (*receiver)({task, entity, watched.handle});
    logf("making: {}: {} in {} ms, entity {} {}{}", description, made, millis, entity.index,
         entity.tag, received ? std::string() : "; " + received.error());
}

// Looks at one watched creation; false when it has ended.
bool watch(WatchedCreation& watched) {
    const std::optional<uint64_t> object = watched_object(watched);
    std::optional<uint64_t> first_word;
    std::optional<uint8_t> status;
    if (object) {
        first_word = read_game_u64(*object);
        if (uint8_t byte = 0; read_game_memory(*object + kTaskStatus, &byte, 1)) status = byte;
    }
    const std::string status_text = status ? std::to_string(*status) : "unreadable";
    if (!first_word || *first_word == 0 || *first_word != watched.first_word) {
        drop(watched, "moved or was freed", status_text);
        return false;
    }
    if (status == kTaskDone) {
        finish(watched, *object);
        return false;
    }
    if (now() - watched.asked_at < kWatchLimit) return true;
    const CreationKind kind = watched.task.kind;
    if (watched.strong_handle &&
        (kind == CreationKind::Vehicle || kind == CreationKind::TaggedObject)) {
        if (!watched.delay_reported) {
            logf("making: {} delayed (status {}), still watching", describe_creation(watched.task),
                 status_text);
            watched.delay_reported = true;
        }
        return true;
    }
    drop(watched, "did not finish", status_text);
    return false;
}

void watch_creations() {
    WatchList& watch_records = watch_list();
    // Written with the list under its mutex: an empty list needs no lock.
    if (!watch_records.holds_creations.load(std::memory_order_acquire)) return;
    std::vector<WatchedCreation> list;
    {
        std::lock_guard lock(watch_records.mutex);
        if (watch_records.list.empty()) return;
        list.swap(watch_records.list);
        watch_records.holds_creations.store(false, std::memory_order_release);
    }
    // The last asked for first; the natives are called without the list's lock, which the hook
    // takes to append.
    for (size_t i = list.size(); i-- > 0;) {
        if (!watch(list[i])) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    }
    std::lock_guard lock(watch_records.mutex);
    // What the hook appended meanwhile was asked for later.
    std::move(watch_records.list.begin(), watch_records.list.end(), std::back_inserter(list));
    watch_records.list.swap(list);
    watch_records.holds_creations.store(!watch_records.list.empty(), std::memory_order_release);
}

// The task that no game script picked up within 10 s.
void drop_waiting_task() {
    TaskSlot& slot = task_slot();
    if (!slot.task_waiting.load(std::memory_order_acquire)) return;
    std::optional<CreationHandle> dropped;
    std::optional<CreationTask> task;
    {
        // Tried once: a game thread holding the lock is asking the game for the task just now.
        const std::unique_lock lock(slot.mutex, std::try_to_lock);
        if (!lock.owns_lock() || !slot.task || now() - slot.stored_at < kWaitLimit) return;
        task = slot.task;
        dropped = std::move(slot.handle);
        slot.task.reset();
        slot.handle.reset();
        slot.task_waiting.store(false, std::memory_order_release);
    }
    logf(
        "making: {} was not asked for: no game script whose program has its task type called "
        "in {} s",
        describe_creation(*task),
        std::chrono::duration_cast<std::chrono::seconds>(kWaitLimit).count());
}

}  // namespace

void run_creation_task() {
    watch_creations();
    drop_waiting_task();
    publish_creation_busy(is_creation_busy());
}

}  // namespace marrowick
