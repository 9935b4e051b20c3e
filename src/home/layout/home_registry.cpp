/*
 * Swaps in a whole new list of saved home layouts under the exclusive lock and answers look-ups by
 * key under the shared lock. Each look-up finds its record by a linear search and finishes its
 * filtering or copying before the lock is released, so no pointer into the list leaves these
 * functions.
 */
#include "home/layout/home_registry.hpp"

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
    // Allocated once and never freed, so a thread still running during process exit cannot meet a
    // destroyed lock.
    static auto* registry = new HomeRegistry();
    return *registry;
}

// The pointer is good only while the caller holds the lock, since a replacement frees the old
// records.
const HomeRegistryRecord* find_locked(const HomeRegistry& registry, uint32_t key) {
    auto found = std::find_if(registry.records.begin(), registry.records.end(),
                              [&](const HomeRegistryRecord& record) { return record.key == key; });
    return found == registry.records.end() ? nullptr : &*found;
}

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

void retain_unlisted_pieces(std::vector<PieceChange>& changes, const HomeRegistryRecord& record) {
    // Rows are compared by their as-built position, so a moved piece counts just like a removed
    // one. With a row built at x 10.00, a change at 10.04 is dropped and one at 10.06 stays.
    std::erase_if(changes, [&](const PieceChange& change) {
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
