/*
 * Keeps one process-wide list of home records behind a shared mutex: writers replace or edit it
 * under the exclusive lock, readers search it under the shared one. Results leave as copies,
 * except through the read guard, which holds the lock as long as it lives. The mutex is not
 * recursive, so a thread holding a guard must not call a function here that locks.
 */
#include "layouts/home_registry.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <shared_mutex>

namespace marrowick {
namespace {

constexpr float kSameSpot = 0.05f;

struct HomeRegistry {
    std::shared_mutex lock;
    std::vector<HomeRegistryRecord> records;
};

HomeRegistry& home_registry() {
    // Never destroyed, so the lock and the list stay usable while the process shuts down.
    static auto* registry = new HomeRegistry();
    return *registry;
}

// The caller must hold the lock for as long as it uses the pointer, since a write may move or
// erase the record.
const HomeRegistryRecord* find_locked(const HomeRegistry& registry, uint32_t key) {
    auto found = std::find_if(registry.records.begin(), registry.records.end(),
                              [&](const HomeRegistryRecord& record) { return record.key == key; });
    return found == registry.records.end() ? nullptr : &*found;
}

// The test is a box, not a sphere: pieces 0.04 apart on all three axes match, though their
// distance is about 0.069.
bool is_within_on_each_axis(const Vector3& a, const Vector3& b) {
    return std::fabs(a.x - b.x) <= kSameSpot && std::fabs(a.y - b.y) <= kSameSpot &&
           std::fabs(a.z - b.z) <= kSameSpot;
}

}  // namespace

void replace_home_registry(std::vector<HomeRegistryRecord> records) {
    HomeRegistry& registry = home_registry();
    std::unique_lock lock(registry.lock);
    registry.records = std::move(records);
}

void rebuild_home_registry_with(std::vector<HomeRegistryRecord> records,
                                const std::function<void(std::vector<HomeRegistryRecord>&)>& keep) {
    HomeRegistry& registry = home_registry();
    std::unique_lock lock(registry.lock);
    // The callback must not call back into the registry, which would deadlock on this lock. If it
    // throws, the old records stay.
    keep(records);
    registry.records = std::move(records);
}

void put_home_registry_layout(HomeLayout layout) {
    HomeRegistry& registry = home_registry();
    std::unique_lock lock(registry.lock);
    put_home_layout(registry.records, std::move(layout));
}

HomeRegistryReadGuard read_home_registry() {
    HomeRegistry& registry = home_registry();
    return HomeRegistryReadGuard(registry.lock, registry.records);
}

std::vector<uint64_t> find_registry_entities(uint32_t key, uint64_t receipt_time, uint64_t model) {
    std::vector<LayoutRow> rows;
    {
        HomeRegistry& registry = home_registry();
        std::shared_lock lock(registry.lock);
        auto found =
            std::find_if(registry.records.begin(), registry.records.end(),
                         [&](const HomeRegistryRecord& record) {
                             // The receipt time must match too, so rows saved under another
                             // ownership of the same home give no ids.
                             return record.key == key && record.receipt_time == receipt_time;
                         });
        if (found == registry.records.end()) return {};
        // The rows are copied so that the filtering below runs after the lock is released.
        rows = found->rows;
    }
    std::vector<uint64_t> ids;
    for (const LayoutRow& row : rows) {
        if (row.key.instance_id != 0 && row.key.model == model && row.target) {
            ids.push_back(row.key.instance_id);
        }
    }
    return ids;
}

void retain_unlisted_pieces(std::vector<PieceChange>& changes, const HomeRegistryRecord& record) {
    std::erase_if(changes, [&](const PieceChange& change) {
        // The row's target is not looked at: a moved piece and a removed one both take their
        // change out.
        return std::any_of(record.rows.begin(), record.rows.end(), [&](const LayoutRow& row) {
            return row.key.instance_id == 0 && row.key.tag == change.set &&
                   row.key.model == change.model &&
                   is_within_on_each_axis(row.key.position, change.at);
        });
    });
}

void find_registry_record(uint32_t key, std::vector<PieceChange>& first,
                          std::vector<PieceChange>& second) {
    HomeRegistry& registry = home_registry();
    std::shared_lock lock(registry.lock);
    // One lock spans both lists, so the same state of the record filters them.
    const HomeRegistryRecord* record = find_locked(registry, key);
    if (record == nullptr) return;
    retain_unlisted_pieces(first, *record);
    retain_unlisted_pieces(second, *record);
}

Access find_registry_access(uint32_t key) {
    HomeRegistry& registry = home_registry();
    std::shared_lock lock(registry.lock);
    const HomeRegistryRecord* record = find_locked(registry, key);
    return record == nullptr ? Access{} : record->access;
}

}  // namespace marrowick
