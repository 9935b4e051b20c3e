// The typed natives that read what the game knows of one entity.
// Threads: the script thread only (natives).
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "lib/result.hpp"
#include "lib/vector3.hpp"
#include "natives/entity_handle.hpp"

namespace marrowick {

enum class EntityKind { None, Object, Other };

struct EntityOwnership {
    uint64_t script = 0;      // non-zero: a script's entity
    uint32_t population = 0;  // non-zero: the game's population
    bool operator==(const EntityOwnership&) const = default;
};

using OwnerScript = std::array<uint8_t, 16>;

// The inventory id and item GUID that the game ties an entity to (a vehicle's ownership item).
struct EntityItemLink {
    uint32_t inventory = 0;
    std::array<uint8_t, 16> guid{};
};

// False when the entity is gone.
Result<bool> is_entity_present(EntityHandle entity);
Result<bool> is_entity_visible(EntityHandle entity);
Result<bool> is_entity_object(EntityHandle entity);
Result<EntityKind> get_entity_kind(EntityHandle entity);
// The whole result cell; the model hash is its low 32 bits.
Result<uint64_t> get_entity_model(EntityHandle entity);
Result<Vector3> get_entity_position(EntityHandle entity);
Result<float> get_entity_heading_radians(EntityHandle entity);
Result<float> get_entity_heading_degrees(EntityHandle entity);
// The room id within the entity's interior.
Result<uint32_t> get_entity_room(EntityHandle entity);
// 0 when the entity is in no interior.
Result<uint32_t> get_entity_interior(EntityHandle entity);
// 0 when the point is in no interior.
Result<uint32_t> get_interior_at(Vector3 at);
// The interior that the game's collision at the point belongs to; 0 when none.
Result<uint32_t> get_collision_interior_at(Vector3 at);
Result<EntityOwnership> read_entity_ownership(EntityHandle entity);
// None when the game names no owner script.
Result<std::optional<OwnerScript>> get_entity_owner_script(EntityHandle entity);
Result<EntityItemLink> read_entity_item_link(EntityHandle entity);
// The ped that last sat at the vehicle's wheel; none when the game names no one.
Result<std::optional<EntityHandle>> read_last_driver(EntityHandle vehicle);
// True when the game gives the entity a script pair: a GUID, or an inventory other than 0 and
// 0xFFFFFFFF.
Result<bool> read_entity_script_pair(EntityHandle entity);
// False while the entity is taken up by something it holds or does; the drink fixture
// refuses then.
Result<bool> check_entity_triple(EntityHandle entity);

}  // namespace marrowick
