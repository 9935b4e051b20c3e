/*
 * Holds two process-wide records: a table with one receiver slot per creation kind, and the list
 * of finished results. Each has its own mutex, so registering a receiver does not wait for a
 * result being kept. The lookup answers a copy of the function pointer, so the receiver runs after
 * the table's lock is released.
 */
#include "making/task/creation_receivers.hpp"

#include <array>
#include <cstddef>

namespace marrowick {
namespace {

// Pet has the highest value, 4, which gives 5 slots; a kind numbered above it must replace it
// here, or its index is refused.
constexpr size_t kCreationKinds = static_cast<size_t>(CreationKind::Pet) + 1;

struct CreationReceivers {
    std::mutex mutex;
    std::array<CreationReceiver, kCreationKinds> by_kind{};
};

// Never destroyed: a game thread may still run the making side while the process exits.
CreationReceivers& creation_receivers() {
    static auto* receivers = new CreationReceivers();
    return *receivers;
}

}  // namespace

void register_creation_receiver(CreationKind kind, CreationReceiver receiver) {
    const auto index = static_cast<size_t>(kind);
    if (index >= kCreationKinds) return;
    CreationReceivers& receivers = creation_receivers();
    std::lock_guard lock(receivers.mutex);
    receivers.by_kind[index] = receiver;
}

std::optional<CreationReceiver> find_creation_receiver(CreationKind kind) {
    const auto index = static_cast<size_t>(kind);
    if (index >= kCreationKinds) return std::nullopt;
    CreationReceivers& receivers = creation_receivers();
    std::lock_guard lock(receivers.mutex);
    if (receivers.by_kind[index] == nullptr) return std::nullopt;
    return receivers.by_kind[index];
}

FinishedList& finished_list() {
    static auto* list = new FinishedList();
    return *list;
}

void keep_creation_result(const CreationResult& result) {
    FinishedList& finished = finished_list();
    std::lock_guard lock(finished.mutex);
    finished.list.push_back(result);
    finished.holds_results.store(true, std::memory_order_release);
}

}  // namespace marrowick
