/*
 * Answers whether an outdoor object may be hidden or moved, by asking the game and stopping at the
 * first condition that fails. The saved ray finds the object, and its pose and model then confirm
 * that it is still the one the edit names. The model's box, turned to a pose, gives both the
 * corners tested against the lot and the points probed for ground. No answer is kept between
 * calls, so each one describes only the moment it was asked.
 */
#include "yard/outside/site/outside_site_checks.hpp"

#include <algorithm>
#include <cmath>

#include "built/model_hides.hpp"
#include "lots/lot_geometry.hpp"
#include "natives/entity_queries.hpp"
#include "natives/model_extents.hpp"
#include "natives/ped_wrappers.hpp"
#include "natives/probe.hpp"
#include "owned/owned_keys.hpp"
#include "props/piece_key.hpp"
#include "return_session/return_session.hpp"
#include "yard/moves/yard_checks.hpp"
#include "yard/moves/yard_state.hpp"
#include "yard/outdoor_objects.hpp"
#include "yard/yard_survey.hpp"

namespace marrowick {
namespace {

constexpr float kMostPlayerDistance = 30.0f;
constexpr float kPlayerClearance = 0.4f;
// Both ray factors multiply the saved direction, whose length a parsed row keeps within 0.001 of
// 1, so the probe runs from about 0.25 before the saved point to 0.15 past it.
constexpr float kRayBefore = -0.25f;
constexpr float kRayAfter = 0.15f;
constexpr float kLeastSiteDistance = 0.21f;
constexpr float kSampleStep = 0.4f;
constexpr int kMostSamples = 8;
constexpr float kGroundAbove = 0.35f;
constexpr float kGroundBelow = 0.25f;
constexpr float kMostGroundStep = 0.13f;
constexpr float kLeastDoorReach = 2.0f;
constexpr float kBayMargin = 0.5f;
constexpr uint32_t kProbeEverything = 7;

// The segment is only about 0.4 long and depends on the edit alone, so the result does not change
// with where the player stands or looks.
Result<std::optional<ProbeHit>> probe_along_ray(const OutsideEdit& edit) {
    return probe_ray(point_along_ray(edit, kRayBefore), point_along_ray(edit, kRayAfter), {},
                     kProbeEverything);
}

// The origin is tested as well as the corners because a model's box need not contain it: with x
// from 1 to 3, the origin lies outside the footprint.
bool is_footprint_on(const LotEntries& lot, const ObjectBox& box, const YardPose& pose) {
    const std::array<Vector3, 4> corners = box_corners_at_pose(box, pose);
    return point_in_lot(lot, pose.point(), 0) && is_footprint_in_lot(lot, corners);
}

}  // namespace

Status check_outside_edit_allowed(uint32_t key) {
    if (!is_lot_outline_valid(lot_entries(key).corners)) {
        return fail("draw a closed lot in Rooms and lot first");
    }
    // Two failures are kept apart here: a lookup that failed passes on its own text, while a clear
    // "not owned" gets the text about buying.
    auto owned = is_key_owned(key);
    if (!owned) return fail(owned.error());
    if (!*owned) return fail("buy this home before editing outside");
    auto ped = get_player_ped();
    if (!ped) return fail(ped.error());
    auto at = get_entity_position(*ped);
    if (!at) return fail(at.error());
    auto listing = find_owned_listing_at(*at);
    // No listing and a different listing are refused alike, so owning the place is not enough
    // while the player stands elsewhere.
    if (!listing || *listing != key) {
        return fail("stand inside this home's lot, clear of overlapping lots");
    }
    return {};
}

Status check_outside_conditions(std::optional<uint64_t> mission_flag, uint32_t key) {
    if (Status player = check_yard_player_state(mission_flag); !player) return player;
    return check_outside_edit_allowed(key);
}

// The model is cut to its low 32 bits for the lookup. A failed call and a model without extents
// are separate errors, since the result holds an optional.
Result<ObjectBox> read_model_box(uint64_t model) {
    auto extents = get_model_extents(static_cast<uint32_t>(model));
    if (!extents) return fail(extents.error());
    if (!*extents) return fail("object has no dimensions");
    const ModelExtents& box = **extents;
    for (auto [low, high] :
         {std::pair{box.minimum.x, box.maximum.x}, std::pair{box.minimum.y, box.maximum.y},
          std::pair{box.minimum.z, box.maximum.z}}) {
        // An infinite side could pass the order test alone and would later reach the conversion to
        // int in destination_samples. Equal bounds are refused too, so an accepted box has some
        // extent on each axis.
        if (!std::isfinite(low) || !std::isfinite(high) || !(low < high)) {
            return fail("invalid object dimensions");
        }
    }
    return ObjectBox{box.minimum, box.maximum, footprint_radius(box)};
}

// The corners go round the rectangle, so neighbours in the array share an edge. All four take the
// pose's own z; the box's height plays no part.
std::array<Vector3, 4> box_corners_at_pose(const ObjectBox& box, const YardPose& pose) {
    const float h = pose.heading * kDegreesToRadians;
    const float c = std::cos(h);
    const float s = std::sin(h);
    // Turns a box offset by the heading, then adds the position: at (10, 20) with heading 90, the
    // offset (1, 0) lands at (10, 21).
    auto turned = [&](float u, float v) {
        return Vector3{pose.x + u * c - v * s, pose.y + u * s + v * c, pose.z};
    };
    return {turned(box.minimum.x, box.minimum.y), turned(box.minimum.x, box.maximum.y),
            turned(box.maximum.x, box.maximum.y), turned(box.maximum.x, box.minimum.y)};
}

bool is_box_on_lot(const LotEntries& lot, const YardPose& pose, const ObjectBox& box) {
    return is_footprint_on(lot, box, pose);
}

Vector3 point_along_ray(const OutsideEdit& edit, float factor) {
    const Vector3& p = edit.ray_point;
    const Vector3& d = edit.ray_direction;
    return {p.x + factor * d.x, p.y + factor * d.y, p.z + factor * d.z};
}

Result<EntityHandle> verify_outside_object(std::optional<uint64_t> mission_flag,
                                           const OutsideEdit& edit,
                                           std::optional<EntityHandle> expected) {
    // Ownership, lot and distance are settled before the probe, so an edit that is not allowed
    // gets that reason rather than one about the object.
    if (Status conditions = check_outside_conditions(mission_flag, edit.key); !conditions) {
        return fail(conditions.error());
    }
    const LotEntries lot = lot_entries(edit.key);
    auto at = get_player_position();
    if (!at) return fail(at.error());
    // The ray's point and the object's origin can lie apart, so both must be on the lot. The
    // distance is measured to the ray's point.
    if (!point_in_lot(lot, edit.ray_point, 0) || !point_in_lot(lot, edit.site.point(), 0) ||
        ground_distance(at->x, at->y, edit.ray_point.x, edit.ray_point.y) > kMostPlayerDistance) {
        return fail("get closer to an object inside this lot");
    }
    constexpr const char* kChanged = "object changed, already hidden or obstructed";
    auto hit = probe_along_ray(edit);
    if (!hit) return fail(hit.error());
    if (!*hit) return fail("object no longer present");
    const EntityHandle entity = (*hit)->entity;
    // Without an expected entity, whatever the ray meets goes on to the pose and model tests; with
    // one, a different handle ends the check even if it looks the same.
    if (expected && entity != *expected) return fail(kChanged);
    auto pose = read_movable_piece(entity);
    if (!pose) return fail(pose.error());
    if (!pose_matches(edit.site, *pose)) return fail(kChanged);
    auto model = get_entity_model(entity);
    if (!model) return fail(model.error());
    if (!is_same_model_hash(*model, edit.model) ||
        is_model_hidden_near(edit.model, edit.site.point())) {
        return fail(kChanged);
    }
    // A surveyed yard move involves three poses: source, neighbour and target. An object of the
    // same model at one of them is refused while that move is being edited or saved, so the two
    // kinds of edit do not both act on it.
    if (std::optional<YardView> yard = read_yard_view()) {
        if (is_same_model_hash(yard->survey.model, edit.model) && yard->edit_or_saved_move &&
            (pose_matches(edit.site, yard->survey.source) ||
             pose_matches(edit.site, yard->survey.neighbour) ||
             pose_matches(edit.site, yard->target))) {
            return fail("undo the surveyed move first");
        }
    }
    auto box = read_model_box(edit.model);
    if (!box) return fail(box.error());
    // The box is laid at the saved site, which the live pose has already been found to match.
    if (!is_box_on_lot(lot, edit.site, *box)) return fail("the object extends outside this lot");
    return entity;
}

std::vector<Vector3> destination_samples(const ObjectBox& box, const YardPose& pose) {
    const float x_extent = box.maximum.x - box.minimum.x;
    const float y_extent = box.maximum.y - box.minimum.y;
    // A side of 1.0 gives ceil(2.5) = 3 steps and 4 points; a side of 10 would need 25, is held to
    // 8, and gets 9 points 1.25 apart. The lower bound of 1 keeps the divisions below from
    // dividing by zero.
    const int nx = std::clamp(static_cast<int>(std::ceil(x_extent / kSampleStep)), 1, kMostSamples);
    const int ny = std::clamp(static_cast<int>(std::ceil(y_extent / kSampleStep)), 1, kMostSamples);
    const float h = pose.heading * kDegreesToRadians;
    const float c = std::cos(h);
    const float s = std::sin(h);
    std::vector<Vector3> samples;
    // Both ends are included, so the box's edges and corners are sampled as well as its inside.
    for (int i = 0; i <= nx; ++i) {
        for (int j = 0; j <= ny; ++j) {
            const float u = box.minimum.x + x_extent * static_cast<float>(i) / nx;
            const float v = box.minimum.y + y_extent * static_cast<float>(j) / ny;
            samples.push_back({pose.x + u * c - v * s, pose.y + u * s + v * c, pose.z});
        }
    }
    return samples;
}

bool is_near_door_or_bay(const Vector3& point, std::span<const ParkingSpace> spaces,
                         std::span<const DoorSpot> doors, float radius) {
    for (const DoorSpot& door : doors) {
        // A stored reach can only widen the zone: none or 1.5 counts as 2, while 3 stays 3. With a
        // radius of 0.5, a door without a reach blocks points up to 2.5 away.
        const float reach = std::max(door.reach.value_or(kLeastDoorReach), kLeastDoorReach);
        if (ground_distance(point.x, point.y, door.position.x, door.position.y) <= reach + radius) {
            return true;
        }
    }
    for (const ParkingSpace& space : spaces) {
        // The bay is treated as a circle through its corners, so its heading is not needed. A bay
        // of 4 by 3 has a half diagonal of 2.5; with a radius of 0.5 and the margin, centres
        // within 3.5 are refused.
        const float half_diagonal = std::hypot(space.length, space.width) / 2;
        if (ground_distance(point.x, point.y, space.x, space.y) <=
            half_diagonal + radius + kBayMargin) {
            return true;
        }
    }
    return false;
}

// False also when there is no yard view or the survey belongs to another place, so paths are
// protected only for the place surveyed. The path's full width, not half of it, is added to the
// radius.
bool is_on_surveyed_path(const OutsideEdit& edit, const Vector3& point, float radius) {
    const std::optional<YardView> yard = read_yard_view();
    if (!yard || yard->survey.listing != edit.key) return false;
    return std::any_of(yard->survey.paths.begin(), yard->survey.paths.end(),
                       [&](const YardPath& path) {
                           return distance_to_path(path, point.x, point.y) <= path.width + radius;
                       });
}

Status check_outdoor_destination(const OutsideEdit& edit, std::optional<EntityHandle> copy) {
    if (!edit.is_move()) return {};
    auto box = read_model_box(edit.model);
    if (!box) return fail(box.error());
    const YardPose to = edit.destination_pose();
    const LotEntries lot = lot_entries(edit.key);
    constexpr const char* kOutdoors = "keep the entire object outdoors on this lot";
    if (!is_footprint_on(lot, *box, to) || !is_footprint_on(lot, *box, edit.site)) {
        return fail(kOutdoors);
    }
    // Only the destination's origin is looked up for an interior, not its corners.
    auto interior = get_interior_at(to.point());
    if (!interior) return fail(interior.error());
    if (*interior != 0) return fail(kOutdoors);
    if (ground_distance(to.x, to.y, edit.site.x, edit.site.y) <= kLeastSiteDistance ||
        is_model_hidden_near(edit.model, to.point())) {
        return fail("move farther from the original or another hide");
    }
    auto at = get_player_position();
    if (!at) return fail(at.error());
    const float player_distance = ground_distance(at->x, at->y, to.x, to.y);
    // The player must be outside the footprint's circle with room to spare: with a radius of 0.6,
    // from 1.0 up to 30 away.
    if (player_distance < box->radius + kPlayerClearance || player_distance > kMostPlayerDistance) {
        return fail("stand near the destination but clear of it");
    }
    const std::vector<ParkingSpace> spaces = snapshot_parking_spaces();
    auto doors = find_place_doors(edit.key);
    if (!doors) return fail(doors.error());
    if (is_near_door_or_bay(to.point(), spaces, *doors, box->radius) ||
        is_on_surveyed_path(edit, to.point(), box->radius)) {
        return fail("keep doors, paths and parking clear");
    }
    // The underside the object would have at the destination; the ground is compared with this
    // height, not with the origin's.
    const float bottom = to.z + box->minimum.z;
    for (const Vector3& sample : destination_samples(*box, to)) {
        // Each probe drops from above the box to just below its underside, so something standing
        // in that space is met before the ground. With z from -0.5 to 1 at height 30, it runs from
        // 31.35 to 29.25. The copy must be left out, or it would be hit in place of the ground.
        auto hit =
            probe_ray({sample.x, sample.y, to.z + std::max(box->maximum.z, 0.0f) + kGroundAbove},
                      {sample.x, sample.y, bottom - kGroundBelow}, copy.value_or(EntityHandle{}),
                      kProbeEverything);
        if (!hit) return fail(hit.error());
        if (!*hit) return fail("choose solid ground");
        // A hit on an entity means the spot is taken. Ground may differ from the underside by up
        // to 0.13 either way, so an underside at 29.5 accepts about 29.37 to 29.63.
        if (!(*hit)->entity.is_none() || std::fabs((*hit)->point.z - bottom) > kMostGroundStep) {
            return fail("choose clear, level ground");
        }
    }
    return {};
}

Status check_outside_copy(const OutsideEdit& edit, EntityHandle entity) {
    constexpr const char* kChanged = "outdoor copy changed, refusing to touch it";
    if (entity.is_none()) return fail(kChanged);
    auto present = is_entity_present(entity);
    if (!present) return fail(present.error());
    if (!*present) return fail(kChanged);
    auto object = is_entity_object(entity);
    if (!object) return fail(object.error());
    if (!*object) return fail(kChanged);
    auto model = get_entity_model(entity);
    if (!model) return fail(model.error());
    // The test for a move must come before the pose comparison, since destination_pose answers
    // with a default destination when the edit has none.
    if (!is_same_model_hash(*model, edit.model) || !edit.is_move()) return fail(kChanged);
    auto pose = read_object_pose(entity);
    if (!pose) return fail(pose.error());
    if (!pose_matches(edit.destination_pose(), *pose)) return fail(kChanged);
    return {};
}

Status check_own_outside_copy(const OutsideEdit& edit, EntityHandle entity,
                              EntityHandle game_object) {
    constexpr const char* kChanged = "outdoor copy changed, refusing to touch it";
    if (!edit.is_move()) return fail(kChanged);
    const EntityHandle game_pieces[] = {game_object};
    auto own = is_own_copy(entity, edit.model, game_pieces);
    if (!own) return fail(own.error());
    if (!*own) return fail(kChanged);
    return {};
}

// False means the object was not found showing at its site: nothing hit, a hit without an entity,
// another model or another pose. A failed native call stays an error, so it cannot be taken for a
// hidden object. Ownership and the player's position are not asked.
Result<bool> is_object_still_hit(const OutsideEdit& edit) {
    auto hit = probe_along_ray(edit);
    if (!hit) return fail(hit.error());
    if (!*hit || (*hit)->entity.is_none()) return false;
    const EntityHandle entity = (*hit)->entity;
    auto present = is_entity_present(entity);
    if (!present) return fail(present.error());
    if (!*present) return false;
    auto object = is_entity_object(entity);
    if (!object) return fail(object.error());
    if (!*object) return false;
    auto model = get_entity_model(entity);
    if (!model) return fail(model.error());
    if (!is_same_model_hash(*model, edit.model)) return false;
    auto pose = read_object_pose(entity);
    if (!pose) return fail(pose.error());
    return pose_matches(edit.site, *pose);
}

}  // namespace marrowick
