/*
 * Lists the entities of one interior set through natives and pairs each one's present model and
 * position with the position at which it was first met. A read fetches the game's list, prunes the
 * registry against it, then walks up to the limit and has remember_set_entity look up or store
 * each first position. The registry is one flat vector for all interiors and sets, and each
 * registry function takes its lock itself, so neither may be called with the lock held.
 */
#include "interiors/set_entities.hpp"

#include <algorithm>
#include <mutex>

#include "natives/entity_queries.hpp"
#include "natives/entity_sets.hpp"

namespace marrowick {
namespace {

struct SetEntity {
    EntityHandle entity;
    uint64_t model;
    uint32_t id;
    uint32_t set;
    Vector3 first_seen;
};

struct SetEntityRegistry {
    std::mutex mutex;
    std::vector<SetEntity> list;
};

SetEntityRegistry& set_entity_registry() {
    // Allocated once and never deleted, so that a late caller during program exit still finds a
    // live mutex and list.
    static auto* registry = new SetEntityRegistry();
    return *registry;
}

}  // namespace

Vector3 remember_set_entity(uint32_t id, uint32_t set, EntityHandle entity, uint64_t model,
                            Vector3 position) {
    SetEntityRegistry& registry = set_entity_registry();
    std::lock_guard lock(registry.mutex);
    for (SetEntity& each : registry.list) {
        if (each.id != id || each.set != set || each.entity != entity) continue;
        if (each.model == model) return each.first_seen;
        each.model = model;
        each.first_seen = position;
        return position;
    }
    registry.list.push_back({entity, model, id, set, position});
    return position;
}

void prune_set_entities(uint32_t id, uint32_t set, std::span<const EntityHandle> entities) {
    SetEntityRegistry& registry = set_entity_registry();
    std::lock_guard lock(registry.mutex);
    // An empty list matches no entity, so every entry of this interior and set goes; entries of
    // other sets stay.
    std::erase_if(registry.list, [&](const SetEntity& each) {
        return each.id == id && each.set == set &&
               std::find(entities.begin(), entities.end(), each.entity) == entities.end();
    });
}

Result<std::vector<SetEntityState>> read_set_entities(uint32_t id, uint32_t set, uint32_t limit) {
    std::vector<SetEntityState> states;
    SetEntityStorage storage;
    if (Status read = read_set_entities_into(states, storage, id, set, limit); !read) {
        return fail(read.error());
    }
    return states;
}

Status read_set_entities_into(std::vector<SetEntityState>& states, SetEntityStorage& storage,
                              uint32_t id, uint32_t set, uint32_t limit) {
    states.clear();
    if (Status listed = read_set_entity_array_into(storage.listed, id, set); !listed) {
        return listed;
    }
    std::vector<EntityHandle>& entities = storage.entities;
    entities.clear();
    entities.reserve(storage.listed.size());
    for (const EntityListEntry& entry : storage.listed)
        entities.push_back({entry.first, entry.second});
    // The whole list is used, before the limit applies: with 10 entities listed and a limit of 4,
    // the 6 that are not walked keep their first positions.
    prune_set_entities(id, set, entities);

    const size_t count = std::min<size_t>(entities.size(), limit);
    states.reserve(count);
    for (size_t index = 0; index < count; ++index) {
        const EntityHandle entity = entities[index];
        auto model = get_entity_model(entity);
        // The states pushed before a failure stay in the vector, so a caller must go by the status
        // and not by the size.
        if (!model) return fail(model.error());
        auto position = get_entity_position(entity);
        if (!position) return fail(position.error());
        states.push_back(
            {entity, *model, *position, remember_set_entity(id, set, entity, *model, *position)});
    }
    return {};
}

}  // namespace marrowick
