// The home registry: a copy of the saved layouts of the homes that are still owned, for the
// features that must know what the owner did to a home's pieces (a look of an interior leaves
// alone the pieces that the owner moved or removed). One global list behind a reader-writer
// lock; the home state rebuilds it whole and each look-up holds the read lock for its copy or
// its test alone.
// Threads: any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "home/layout/layout_file.hpp"
#include "props/piece_change.hpp"

namespace marrowick {

// A copy of one still-owned home's saved layout: its rows, the receipt time of the ownership it
// belongs to, its door settings and its key. At most one record per key, homes only.
using HomeRegistryRecord = HomeLayout;

// Replaces the whole registry.
void replace_home_registry(std::vector<HomeRegistryRecord> records);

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
