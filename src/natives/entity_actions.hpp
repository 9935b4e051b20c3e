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
// The editor's outline of a piece: on with the two strengths, or off.
Status set_entity_outline(EntityHandle entity, bool on, float first, float second);
// The alpha (0 to 255) of a piece that the editor shows as a preview.
Status set_entity_alpha(EntityHandle entity, uint8_t alpha);
// Whether the game's view was reset since the last acknowledgement, and the acknowledgement.
Result<bool> is_view_reset();
Status take_view_reset();

}  // namespace marrowick
