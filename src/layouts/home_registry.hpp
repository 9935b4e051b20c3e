// The home registry: a copy of the saved layouts of the homes that are still owned, for the
// features that must know what the owner did to a home's pieces (a look of an interior leaves
// alone the pieces that the owner moved or removed). One global list behind a reader-writer
// lock; the home state rebuilds it whole and each look-up holds the read lock for its copy or
// its test alone. Only the script thread writes it: the home state rebuilds it when its layout
// store opens and after a sale, and puts a home's layout in after each saved edit.
// Threads: any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <shared_mutex>
#include <vector>

#include "layouts/layout_file.hpp"
#include "props/piece_change.hpp"

namespace marrowick {

// A copy of one still-owned home's saved layout: its rows, the receipt time of the ownership it
// belongs to, its door settings and its key. At most one record per key, homes only.
using HomeRegistryRecord = HomeLayout;

// Replaces the whole registry.
void replace_home_registry(std::vector<HomeRegistryRecord> records);

// Replaces the whole registry with the records that `keep` leaves of them; `keep` runs under the
// registry's write lock, so that no reader ever sees a record that it drops.
void rebuild_home_registry_with(std::vector<HomeRegistryRecord> records,
                                const std::function<void(std::vector<HomeRegistryRecord>&)>& keep);

// Puts one home's saved layout in place of its record (an empty layout takes the record out),
// under the write lock.
void put_home_registry_layout(HomeLayout layout);

// A read lock on the registry: hold it only to look at the records.
class HomeRegistryReadGuard {
public:
    HomeRegistryReadGuard(std::shared_mutex& mutex, const std::vector<HomeRegistryRecord>& records)
        : lock_(mutex), records_(&records) {}

    const std::vector<HomeRegistryRecord>& operator*() const { return *records_; }
    const std::vector<HomeRegistryRecord>* operator->() const { return records_; }

private:
    std::shared_lock<std::shared_mutex> lock_;
    const std::vector<HomeRegistryRecord>* records_;
};

HomeRegistryReadGuard read_home_registry();

// The instance ids of the pieces of that model that the owner added to the home under that
// ownership (the rows with an instance id and a target), in row order; none without a record.
std::vector<uint64_t> find_registry_entities(uint32_t key, uint64_t receipt_time, uint64_t model);

// Removes from the changes every change of a piece that the record's layout took over: a built
// piece's row (no instance id) of the change's tag (its set hash), model and a position within
// 0.05 of the change's on each axis. The order of the rest is kept.
void retain_unlisted_pieces(std::vector<PieceChange>& changes, const HomeRegistryRecord& record);

// Under the registry's read lock, both lists through `retain_unlisted_pieces` with the record of
// the key; both stay as they are when the key has no record.
void find_registry_record(uint32_t key, std::vector<PieceChange>& first,
                          std::vector<PieceChange>& second);

// Under the registry's read lock, the door settings of the key's record; a key without a record
// is not locked and has no opening distances.
Access find_registry_access(uint32_t key);

}  // namespace marrowick
