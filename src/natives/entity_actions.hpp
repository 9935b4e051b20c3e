// The typed natives that change one entity: its settings, its place, and its removal.
// Threads: the script thread only (natives).
#pragma once

#include <cstdint>

#include "lib/result.hpp"
#include "lib/vector3.hpp"
#include "natives/entity_handle.hpp"

namespace marrowick {

Status apply_entity_setting(EntityHandle entity, uint32_t value);
Status apply_entity_setting_2(EntityHandle entity, uint32_t value);
Status place_entity_at(EntityHandle entity, Vector3 at);
// Gives an object a tint.
Status set_entity_tint(EntityHandle entity, uint32_t tint);
// Makes the entity the program's own before it is removed.
Status claim_entity(EntityHandle entity);
// Claims the entity, then removes it; nothing is removed when the claim fails.
Status delete_entity(EntityHandle entity);
Status delete_vehicle(EntityHandle vehicle);

}  // namespace marrowick
