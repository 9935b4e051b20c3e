/*
 * Decides whether an entity may be copied or moved and reads its pose, through native calls that
 * can each fail. The check asks its questions one by one and stops at the first that rules the
 * entity out, so the later natives are asked only of an entity that passed the earlier ones. A
 * native failure travels as the failed result, apart from a refusal, which is a successful result
 * holding text.
 */
#include "yard/outdoor_objects.hpp"

#include <fmt/format.h>

#include "lib/known_build.hpp"
#include "natives/entity_queries.hpp"
#include "natives/native_answers.hpp"
#include "natives/position_cells.hpp"

namespace marrowick {
namespace {

using Reason = std::optional<std::string>;

Reason because(const char* reason) {
    return Reason(reason);
}

// The low 32 bits of the native's one result cell.
Result<uint32_t> entity_word(uint64_t hash, EntityHandle entity) {
    // The cell is 64 bits wide; the cast drops the upper half, so 0x100000001 reads as 1.
    auto cell = call_native_cell(hash, entity_cells(entity));
    if (!cell) return fail(cell.error());
    return static_cast<uint32_t>(*cell);
}

}  // namespace

// Callers must test two levels: a door gives a successful result holding "a door", an acceptable
// object a successful result holding an empty optional.
Result<Reason> check_static_outdoor_object(EntityHandle entity) {
    if (entity.is_none()) return because("no entity");
    auto present = is_entity_present(entity);
    if (!present) return fail(present.error());
    if (!*present) return because("gone");
    auto object = is_entity_object(entity);
    if (!object) return fail(object.error());
    if (!*object) return because("not an object the game moves");
    auto interior = get_entity_interior(entity);
    if (!interior) return fail(interior.error());
    if (*interior != 0) return because("in an interior");
    auto visible = is_entity_visible(entity);
    if (!visible) return fail(visible.error());
    if (!*visible) return because("hidden");
    auto is_static = entity_word(kStaticObjectNative, entity);
    if (!is_static) return fail(is_static.error());
    // Exactly 1 is required here, while the natives below count any non-zero word.
    if (*is_static != 1) return because("not static");
    // Each of these is non-zero for an object that is not the world's own.
    const std::pair<uint64_t, const char*> others[] = {
        {kPopulationNative, "population"},
        {kMissionObjectNative, "a mission's"},
        {kAttachedNative, "attached"},
        {kDoorObjectNative, "a door"},
    };
    for (const auto& [hash, reason] : others) {
        auto word = entity_word(hash, entity);
        if (!word) return fail(word.error());
        if (*word != 0) return because(reason);
    }
    // This answer is compared as the whole 64-bit cell, so a value with only upper bits set still
    // counts as a script's.
    auto script = call_native_cell(kScriptEntityNative, entity_cells(entity));
    if (!script) return fail(script.error());
    if (*script != 0) return because("a script's");
    return Reason();
}

Result<YardPose> read_object_pose(EntityHandle entity) {
    auto at = get_entity_position(entity);
    if (!at) return fail(at.error());
    auto heading = get_entity_heading_degrees(entity);
    if (!heading) return fail(heading.error());
    auto tint = entity_word(kObjectModelNative, entity);
    if (!tint) return fail(tint.error());
    return YardPose{at->x, at->y, at->z, *heading, *tint};
}

// One decimal each: 12.34, -5.06 and 7 give "12.3 -5.1 7.0".
std::string format_point(float x, float y, float z) {
    return fmt::format("{:.1f} {:.1f} {:.1f}", x, y, z);
}

std::string format_point(const Vector3& at) {
    return format_point(at.x, at.y, at.z);
}

}  // namespace marrowick
