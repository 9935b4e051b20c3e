// The entities of an interior's entity sets as the game lists them, each with the position at
// which this program first saw it: one global registry behind a mutex, held for each look-up
// or change alone.
// Threads: the script thread only (natives); the registry's two functions any thread.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "lib/game_lists.hpp"
#include "lib/result.hpp"
#include "lib/vector3.hpp"
#include "natives/entity_handle.hpp"

namespace marrowick {

struct SetEntityState {
    EntityHandle entity;
    uint64_t model = 0;  // the model native's whole cell
    Vector3 position;    // now
    Vector3 first_seen;
    bool operator==(const SetEntityState&) const = default;
};

// Every caller reads a set whole.
inline constexpr uint32_t kMostSetEntities = 4096;

// The game's list of the set's entities (its registry entries of entities no longer listed are
// dropped), then the model and position of at most `limit` of them, in list order; the first
// failing native ends the walk with its text.
Result<std::vector<SetEntityState>> read_set_entities(uint32_t id, uint32_t set, uint32_t limit);

// What one read of a set works in: the game's list and its entities' handles, kept by a caller
// that reads sets again and again, so that a read allocates only to grow them.
struct SetEntityStorage {
    std::vector<EntityListEntry> listed;
    std::vector<EntityHandle> entities;
};

// The same into `states` (emptied first, its storage kept).
Status read_set_entities_into(std::vector<SetEntityState>& states, SetEntityStorage& storage,
                              uint32_t id, uint32_t set, uint32_t limit);

// The position at which the entity of this interior and set was first seen: the stored one while
// its model stays the same, else (a new entity, or a model the game replaced) this position,
// which is stored.
Vector3 remember_set_entity(uint32_t id, uint32_t set, EntityHandle entity, uint64_t model,
                            Vector3 position);

// Drops the registry entries of this interior and set whose entity is not in the list.
void prune_set_entities(uint32_t id, uint32_t set, std::span<const EntityHandle> entities);

}  // namespace marrowick
