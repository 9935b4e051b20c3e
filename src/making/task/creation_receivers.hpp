// Where a made entity goes. Each creator registers the receiver of its kind of creation, and
// the making tick hands that receiver every entity of the kind that the game made and that
// passed the tick's checks; so entity creation knows no feature. The finished results that a
// receiver keeps wait here, in order of finishing, until their takers take them
// (making/creation_tasks.hpp).
// Threads: any thread under the records' own mutexes; the making tick calls a receiver on the
// script thread.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

#include "lib/result.hpp"
#include "making/task/creation_task.hpp"
#include "natives/entity_handle.hpp"

namespace marrowick {

// What the making tick hands a receiver.
struct MadeCreation {
    CreationTask task;
    EntityHandle entity;
    std::optional<CreationHandle> handle;  // the asker's, when it gave one
};

// Takes a made entity; its failure text is added to the making tick's line of the entity.
using CreationReceiver = Status (*)(const MadeCreation& made);

// The kind's receiver from now on, in place of any before it.
void register_creation_receiver(CreationKind kind, CreationReceiver receiver);

// The kind's receiver, or none while no creator registered one.
std::optional<CreationReceiver> find_creation_receiver(CreationKind kind);

// The finished results that receivers keep for their takers. `holds_results` is written under
// the mutex after every change of the list, so that a taker finds an empty list without the lock
// exactly as it would under it.
struct FinishedList {
    std::mutex mutex;
    std::vector<CreationResult> list;
    std::atomic<bool> holds_results{false};
};
FinishedList& finished_list();

// Appends a result to the finished list.
void keep_creation_result(const CreationResult& result);

}  // namespace marrowick
