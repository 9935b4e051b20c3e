/*
 * Changes one entity per call through natives that take its index and tag as their first two
 * cells; the removal instead passes the address of a copy. The plain value setters share one
 * helper and differ only in the native they name. Removal runs the claim first and hands back its
 * error if that fails. The view-reset pair takes no entity: one asks, the other acknowledges.
 */
#include "natives/entity_actions.hpp"

#include <array>

#include "lib/known_build.hpp"
#include "natives/address_cell.hpp"
#include "natives/native_answers.hpp"
#include "natives/native_call.hpp"
#include "natives/native_table.hpp"
#include "natives/position_cells.hpp"

namespace marrowick {

namespace {

Status setting(uint64_t hash, EntityHandle entity, uint32_t value) {
    const std::array<uint64_t, 3> arguments{entity.index, entity.tag, value};
    return call_native(hash, arguments, {});
}

}  // namespace

Status apply_entity_setting(EntityHandle entity, uint32_t value) {
    return setting(kSettingNative, entity, value);
}

Status apply_entity_setting_2(EntityHandle entity, uint32_t value) {
    return setting(kSecondSettingNative, entity, value);
}

Status place_entity_at(EntityHandle entity, Vector3 at) {
    const auto position = position_cells(at);
    const std::array<uint64_t, 8> arguments{
        entity.index, entity.tag, position[0], position[1], 0, 0, 0, float_cell(-1.0f)};
    return call_native(kPlaceNative, arguments, {});
}

Status set_entity_tint(EntityHandle entity, uint32_t tint) {
    return setting(kTintNative, entity, tint);
}

Status claim_entity(EntityHandle entity) {
    const std::array<uint64_t, 4> arguments{entity.index, entity.tag, 1, 1};
    return call_native(kClaimNative, arguments, {});
}

Status delete_entity(EntityHandle entity) {
    if (Status claimed = claim_entity(entity); !claimed) return claimed;
    // The game takes the entity by reference and may clear the copy.
    std::array<uint64_t, 2> copy = entity_cells(entity);
    // The one argument cell holds the address of both handle cells, so the copy must stay alive
    // until the call returns. The caller's own handle is not cleared and must not be used as a
    // live entity afterwards.
    const std::array<uint64_t, 1> arguments{address_cell(copy.data())};
    return call_native(kDeleteNative, arguments, {});
}

Status delete_vehicle(EntityHandle vehicle) {
    return delete_entity(vehicle);
}

Status set_entity_outline(EntityHandle entity, bool on, float first, float second) {
    // Both strengths travel in one cell, and they are passed on as given even when the outline is
    // turned off.
    const std::array<uint64_t, 5> arguments{entity.index, entity.tag, on ? 1u : 0u,
                                            pack_xy(first, second), 0};
    return call_native(kOutlineNative, arguments, {});
}

// The parameter's type keeps the range: a wider value is cut before it gets here, so 256 would
// arrive as 0.
Status set_entity_alpha(EntityHandle entity, uint8_t alpha) {
    const std::array<uint64_t, 4> arguments{entity.index, entity.tag, alpha, 0};
    return call_native(kPreviewAlphaNative, arguments, {});
}

Result<bool> is_view_reset() {
    return call_native_byte_bool(kViewResetNative, {});
}

Status take_view_reset() {
    return call_native(kViewResetTakenNative, {}, {});
}

}  // namespace marrowick
