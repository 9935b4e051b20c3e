/*
 * Brings one entity to the state a change asks for, or back to its built state, and touches it
 * only where it differs. apply_piece_change picks the path by the kind of action: a hide goes to
 * apply_visibility, a move to apply_move. Both read the entity first and answer false when nothing
 * had to be done, so repeating a call is cheap.
 */
#include "built/apply_piece_change.hpp"

#include <algorithm>
#include <cmath>

#include "natives/entity_actions.hpp"
#include "natives/entity_queries.hpp"
#include "props/tracked_headings.hpp"

namespace marrowick {
namespace {

constexpr float kSamePlace = 0.05f;
constexpr float kSameHeading = 1.0f;

bool is_within_on_each_axis(const Vector3& a, const Vector3& b) {
    return std::fabs(a.x - b.x) <= kSamePlace && std::fabs(a.y - b.y) <= kSamePlace &&
           std::fabs(a.z - b.z) <= kSamePlace;
}

Result<bool> apply_visibility(EntityHandle entity, bool visible) {
    auto shown = is_entity_visible(entity);
    if (!shown) return fail(shown.error());
    if (*shown == visible) return false;
    if (Status set = apply_entity_setting(entity, visible ? 1 : 0); !set) return fail(set.error());
    return true;
}

Result<bool> apply_move(EntityHandle entity, Vector3 current, const PieceChange& change,
                        const PieceMove& move, bool restore) {
    // The offset is counted from the built position and not from where the entity is now, so
    // applying the look twice does not move the piece twice.
    const Vector3 wanted = restore
                               ? change.at
                               : Vector3{change.at.x + move.offset.x, change.at.y + move.offset.y,
                                         change.at.z + move.offset.z};
    const float wanted_heading = restore ? move.built_heading : move.heading;
    bool changed = false;
    if (!is_within_on_each_axis(current, wanted)) {
        auto object = is_entity_object(entity);
        if (!object) return fail(object.error());
        // An entity that is not an object keeps its place but can still be turned below.
        if (*object) {
            if (Status placed = place_entity_at(entity, wanted); !placed) {
                return fail(placed.error());
            }
            changed = true;
        }
    }
    auto heading = get_entity_heading_degrees(entity);
    if (!heading) return fail(heading.error());
    // Reduces the difference to 0 up to 360 and then takes the shorter way round. A heading of 0.2
    // with 359.5 wanted gives -359.3, then 0.7, which is within 1 degree, so nothing is turned.
    float off = std::fmod(*heading - wanted_heading, 360.0f);
    if (off < 0) off += 360.0f;
    if (std::min(off, 360.0f - off) > kSameHeading &&
        find_tracked_heading(entity) != heading_tenths(wanted_heading)) {
        if (Status turned = set_heading_tracked(entity, wanted_heading); !turned) {
            return fail(turned.error());
        }
        changed = true;
    }
    return changed;
}

}  // namespace

Result<bool> apply_piece_change(EntityHandle entity, Vector3 current, const PieceChange& change,
                                bool restore) {
    if (std::holds_alternative<PieceHide>(change.action)) {
        // `restore` serves as the wanted visibility: true shows the piece again, false hides it.
        return apply_visibility(entity, restore);
    }
    if (const auto* move = std::get_if<PieceMove>(&change.action)) {
        return apply_move(entity, current, change, *move, restore);
    }
    return false;
}

}  // namespace marrowick
