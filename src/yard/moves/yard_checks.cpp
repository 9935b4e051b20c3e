/*
 * Decides whether a yard move may go ahead by reading the tables, the player, the ownership and
 * the world, and returns the first refusal met. Its looks at the ground go through one downward
 * ray, `probe_ground_below`: the ground checks cast it over a footprint grid, the finders turn a
 * surveyed point into an entity with it, and the preview check uses it to prove that the copy is
 * solid. The finders build on each other, from `read_movable_piece` through `check_surveyed_piece`
 * to the source piece and the neighbour. Nothing is remembered between calls, so an answer holds
 * only for the moment it was read and each step has to ask again.
 */
#include "yard/moves/yard_checks.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <vector>

#include "doors/doors_table.hpp"
#include "gates/ped_gates.hpp"
#include "gates/player_gates.hpp"
#include "lib/activity_board.hpp"
#include "lib/clock.hpp"
#include "lib/files.hpp"
#include "lib/known_build.hpp"
#include "lib/text.hpp"
#include "lots/lot_geometry.hpp"
#include "lots/lots_table.hpp"
#include "natives/entity_queries.hpp"
#include "natives/native_answers.hpp"
#include "natives/ped_wrappers.hpp"
#include "natives/position_cells.hpp"
#include "natives/probe.hpp"
#include "owned/owned_keys.hpp"
#include "parking/parking_table.hpp"
#include "props/furnishings.hpp"
#include "props/piece_key.hpp"
#include "return_session/return_session.hpp"
#include "yard/outdoor_objects.hpp"

namespace marrowick {
namespace {

constexpr float kMostOwnerDistance = 25.0f;
constexpr float kMostOwnerHeight = 4.0f;
// The model's origin must lie within 5 cm of the box's bottom, so that a pose's height is nearly
// the height of the ground it stands on.
constexpr float kMostBoxBottom = 0.05f;
constexpr float kLeastBoxTop = 0.1f;
constexpr float kMostBoxTop = 2.2f;
constexpr float kPlayerClearance = 0.4f;
constexpr float kGridStep = 0.3f;
constexpr float kMostGroundStep = 0.08f;
// More than `kMostBoxTop`, so the ray starts above the tallest accepted prop and not inside it.
constexpr float kProbeAbove = 2.5f;
constexpr float kProbeBelow = 0.4f;
constexpr uint32_t kProbeEverything = 7;
constexpr float kStagedCopyDistance = 0.001f;

// A failed look at the file counts as absent, so both cases end in the caller's one refusal.
bool exists_beside(const std::filesystem::path& folder, const char* name) {
    auto state = read_file_state((folder / name).string());
    return state && state->has_value();
}

// None while the ground under every point is the world's own, within the step of the height.
Result<bool> is_level_and_clear(const std::vector<Vector3>& points, EntityHandle ignore,
                                float height) {
    // An empty list answers true. A failed probe ends the walk as an error, not as false, so the
    // caller can tell unloaded collision from an obstacle.
    for (const Vector3& point : points) {
        auto below = probe_ground_below(point, ignore);
        if (!below) return fail(below.error());
        // Any entity refuses the point, even one whose top is at the right height. With a height
        // of 10.00, ground at 10.05 passes and ground at 10.10 does not.
        if (!below->entity.is_none() || std::fabs(below->height - height) > kMostGroundStep) {
            return false;
        }
    }
    return true;
}

Result<uint64_t> entity_cell(const NativeSpec& native, EntityHandle entity) {
    return call_native_cell(native, entity_cells(entity));
}

}  // namespace

Status check_yard_tables(const std::string& survey_path, const std::string& survey_text) {
    const std::filesystem::path folder = std::filesystem::path(survey_path).parent_path();
    if (!exists_beside(folder, "doors.tsv") || !exists_beside(folder, "parking.tsv")) {
        return fail("door or parking survey missing");
    }
    auto text = read_file(survey_path, FileKind::Table);
    if (!text) return fail("survey missing");
    // The whole text is compared, so a file rewritten with the same bytes still passes while any
    // edit to it refuses.
    if (*text != survey_text) return fail("survey changed, reload the tables");
    return {};
}

Status check_yard_player_state(std::optional<uint64_t> mission_flag) {
    if (auto busy = busy_reason(kYardPlayerBusy)) return fail(std::string(busy->text));
    if (BlockReason reason = player_busy_reason(mission_flag)) return fail(*reason);
    // From here on a native that fails passes on its own text, while one that answers no gets this
    // check's wording.
    auto in_play = is_game_in_play();
    if (!in_play) return fail(in_play.error());
    if (!*in_play) return fail("cutscene, load or pause");
    auto can_act = can_player_act();
    if (!can_act) return fail(can_act.error());
    if (!*can_act) return fail("stand on foot in free roam");
    auto ped = get_player_ped();
    if (!ped) return fail(ped.error());
    auto at = get_player_position();
    if (!at) return fail(at.error());
    auto standing = is_ped_standing_at(*ped, *at);
    if (!standing) return fail(standing.error());
    if (!*standing) return fail("stand on foot in free roam");
    return {};
}

Status check_yard_owner_here(const YardSurvey& survey) {
    auto owned = is_key_owned(survey.listing);
    if (!owned) return fail(owned.error());
    if (!*owned) return fail("you no longer own this home");
    if (!is_lot_outline_valid(lot_entries(survey.listing).corners)) {
        return fail("no usable lot boundary for this home");
    }
    auto at = get_player_position();
    if (!at) return fail(at.error());
    const YardPose& source = survey.source;
    auto listing = find_owned_listing_at(*at);
    // Distance alone is not enough: a player 20 m from the source but across the boundary is
    // refused, because the listing found at the position must be the surveyed one.
    if (ground_distance(at->x, at->y, source.x, source.y) > kMostOwnerDistance ||
        std::fabs(at->z - source.z) > kMostOwnerHeight || !listing || *listing != survey.listing) {
        return fail("stand near the surveyed furniture on your lot");
    }
    return {};
}

// The radius is measured from the model's origin, about which the prop turns, so the circle holds
// the footprint at any heading. A box from -0.5 to 1.5 on x and -0.4 to 0.8 on y gives hypot(1.5,
// 0.8) = 1.7.
float footprint_radius(const ModelExtents& box) {
    const float x = std::max(std::fabs(box.minimum.x), std::fabs(box.maximum.x));
    const float y = std::max(std::fabs(box.minimum.y), std::fabs(box.maximum.y));
    return std::hypot(x, y);
}

Result<ModelExtents> check_yard_target(const YardSurvey& survey, const YardPose& target) {
    auto extents = get_model_extents(static_cast<uint32_t>(survey.model));
    if (!extents) return fail(extents.error());
    if (!*extents) return fail("missing dimensions");
    const ModelExtents& box = **extents;
    // The strict comparisons also refuse a box without thickness on some axis, so the footprint
    // grid gets real extents to divide.
    if (!is_finite(box.minimum) || !is_finite(box.maximum) || !(box.minimum.x < box.maximum.x) ||
        !(box.minimum.y < box.maximum.y) || !(box.minimum.z < box.maximum.z)) {
        return fail("invalid dimensions");
    }
    // A bottom at -0.2, a top at 0.05 and a top at 2.5 are each refused.
    if (std::fabs(box.minimum.z) > kMostBoxBottom || box.maximum.z < kLeastBoxTop ||
        box.maximum.z > kMostBoxTop) {
        return fail("only low, floor-standing props are supported");
    }
    auto doors = find_place_doors(survey.listing);
    if (!doors) return fail(doors.error());
    const std::vector<ParkingSpace> spaces = snapshot_parking_spaces();
    // The clearance answers with a refusal text, or with none when the target point is clear. It
    // gets the footprint as a radius, so the target's heading plays no part here.
    if (auto refusal = check_yard_clearance(survey, lot_entries(survey.listing), target.point(),
                                            spaces, footprint_radius(box), *doors)) {
        return fail(std::move(*refusal));
    }
    return box;
}

std::vector<Vector3> footprint_grid(const ModelExtents& box, const YardPose& pose) {
    const float x_extent = box.maximum.x - box.minimum.x;
    const float y_extent = box.maximum.y - box.minimum.y;
    // Rounding up keeps neighbouring points at most 0.3 apart. A 1.0 by 0.5 box gives nx = 4 and
    // ny = 2, so 15 points spaced 0.25 apart, with the edges included.
    const int nx = std::max(1, static_cast<int>(std::ceil(x_extent / kGridStep)));
    const int ny = std::max(1, static_cast<int>(std::ceil(y_extent / kGridStep)));
    const float h = pose.heading * kDegreesToRadians;
    const float c = std::cos(h);
    const float s = std::sin(h);
    std::vector<Vector3> points;
    points.reserve(static_cast<size_t>((nx + 1) * (ny + 1)));
    for (int i = 0; i <= nx; ++i) {
        for (int j = 0; j <= ny; ++j) {
            const float u = box.minimum.x + x_extent * static_cast<float>(i) / nx;
            const float v = box.minimum.y + y_extent * static_cast<float>(j) / ny;
            // Turns the model's offset about its origin before moving it to the pose: at heading
            // 90 the offset (1, 0) lands at (0, 1).
            points.push_back({pose.x + u * c - v * s, pose.y + u * s + v * c, pose.z});
        }
    }
    return points;
}

Status check_yard_ground(const YardSurvey& survey, const YardPose& target,
                         EntityHandle ignore_under_source, EntityHandle ignore_under_target) {
    // The target is checked first because its box supplies the radius and both grids below.
    auto box = check_yard_target(survey, target);
    if (!box) return fail(box.error());
    auto at = get_player_position();
    if (!at) return fail(at.error());
    // With a footprint radius of 1.7 the player has to be at least 2.1 m from the target point.
    if (ground_distance(at->x, at->y, target.x, target.y) <
        footprint_radius(*box) + kPlayerClearance) {
        return fail("step clear of the target");
    }
    // The expected ground is the bottom of the box at the source pose, not the pose's own height.
    // The ignored entity lets the rays pass through the piece to what lies beneath.
    auto source_clear = is_level_and_clear(footprint_grid(*box, survey.source), ignore_under_source,
                                           survey.source.z + box->minimum.z);
    if (!source_clear) return fail(source_clear.error());
    if (!*source_clear) return fail("source obstructed or uneven");
    // The target point goes in by itself because the grid can step over it: from -0.4 to 0.6 in
    // four steps it has points at -0.15 and 0.1 but none at 0.
    std::vector<Vector3> target_points{target.point()};
    for (const Vector3& point : footprint_grid(*box, target))
        target_points.push_back(point);
    auto target_clear =
        is_level_and_clear(target_points, ignore_under_target, target.z + box->minimum.z);
    if (!target_clear) return fail(target_clear.error());
    if (!*target_clear) return fail("target occupied, uneven or obstructed overhead");
    return {};
}

Result<FirstProbeHit> probe_ground_below(const Vector3& point, EntityHandle ignore) {
    // The ray runs downwards, so something overhanging the point is reported in place of the
    // ground. That is how the ground check notices obstacles overhead.
    auto hit = probe_ray({point.x, point.y, point.z + kProbeAbove},
                         {point.x, point.y, point.z - kProbeBelow}, ignore, kProbeEverything);
    if (!hit) return fail(hit.error());
    if (!*hit) return fail("collision not loaded");
    return FirstProbeHit{(*hit)->entity, (*hit)->point.z};
}

Status check_yard_copy(EntityHandle copy, const YardSurvey& survey, const YardPose& expected) {
    constexpr const char* kUnconfirmed = "unconfirmed copy identity or pose";
    // Presence and model are settled before the pose is read. Every mismatch shares one text,
    // while a failed native keeps its own.
    if (copy.is_none()) return fail(kUnconfirmed);
    auto present = is_entity_present(copy);
    if (!present) return fail(present.error());
    if (!*present) return fail(kUnconfirmed);
    auto model = get_entity_model(copy);
    if (!model) return fail(model.error());
    if (!is_same_model_hash(*model, survey.model)) return fail(kUnconfirmed);
    auto pose = read_object_pose(copy);
    if (!pose) return fail(pose.error());
    if (!pose_matches(expected, *pose)) return fail(kUnconfirmed);
    return {};
}

Result<bool> is_own_copy(EntityHandle copy, uint64_t model,
                         std::span<const EntityHandle> game_pieces) {
    // The game's pieces are ruled out by handle first, since a piece of the same model would pass
    // every test below.
    if (copy.is_none() || std::ranges::find(game_pieces, copy) != game_pieces.end()) return false;
    auto present = is_entity_present(copy);
    if (!present) return fail(present.error());
    if (!*present) return false;
    auto object = is_entity_object(copy);
    if (!object) return fail(object.error());
    if (!*object) return false;
    auto copy_model = get_entity_model(copy);
    if (!copy_model) return fail(copy_model.error());
    return is_same_model_hash(*copy_model, model);
}

Status check_own_yard_copy(EntityHandle copy, const YardSurvey& survey, EntityHandle source_piece,
                           EntityHandle neighbour) {
    const EntityHandle game_pieces[] = {source_piece, neighbour};
    auto own = is_own_copy(copy, survey.model, game_pieces);
    if (!own) return fail(own.error());
    if (!*own) return fail("unconfirmed copy identity or pose");
    return {};
}

Status check_yard_preview(EntityHandle copy, const YardSurvey& survey, const YardPose& expected) {
    if (Status copied = check_yard_copy(copy, survey, expected); !copied) return copied;
    auto visible = is_entity_visible(copy);
    if (!visible) return fail(visible.error());
    if (!*visible) return fail("copy is not visible and solid");
    // Nothing is ignored here, so the copy itself must be the first thing met: that shows it has
    // collision and that nothing hangs over it.
    auto below = probe_ground_below(expected.point(), {});
    if (!below) return fail(below.error());
    if (below->entity != copy) return fail("copy is not visible and solid");
    return {};
}

Result<YardPose> read_movable_piece(EntityHandle entity) {
    auto reason = check_static_outdoor_object(entity);
    if (!reason) return fail(reason.error());
    // The specific reason is dropped for one general text.
    if (*reason) return fail("pick a static outdoor object, clear of doors and scripts");
    return read_object_pose(entity);
}

Result<YardPose> check_surveyed_piece(EntityHandle entity, uint64_t model, const YardPose& pose) {
    auto found = read_movable_piece(entity);
    if (!found) return fail(found.error());
    auto entity_model = get_entity_model(entity);
    if (!entity_model) return fail(entity_model.error());
    // The model needs a row in the furnishings table that is marked as furniture and has a label
    // that is not blank.
    const std::optional<Furnishing> furnishing = find_furnishing(model);
    if (!is_same_model_hash(*entity_model, model) || !furnishing || !furnishing->furniture ||
        trim(furnishing->label).empty()) {
        return fail("not the approved static exterior furniture");
    }
    if (!pose_matches(pose, *found)) return fail("surveyed position, heading or tint changed");
    // The pose just read is returned, not the surveyed one, so callers work with where the piece
    // really stands.
    return *found;
}

Result<FoundPiece> find_source_piece(const YardSurvey& survey) {
    auto hit = probe_ground_below(survey.source.point(), {});
    if (!hit) return fail(hit.error());
    auto pose = check_surveyed_piece(hit->entity, survey.model, survey.source);
    if (!pose) return fail(pose.error());
    // A second ray leaves the found piece out and must reach the world near the piece's height.
    // Another object in the same place would be met instead and makes the original ambiguous.
    auto under = probe_ground_below(pose->point(), hit->entity);
    if (!under) return fail(under.error());
    if (!under->entity.is_none() || std::fabs(under->height - pose->z) > kMostGroundStep) {
        return fail("ambiguous or unsupported original");
    }
    return FoundPiece{hit->entity, *pose};
}

Result<EntityHandle> find_yard_neighbour(const YardSurvey& survey) {
    auto hit = probe_ground_below(survey.neighbour.point(), {});
    if (!hit) return fail(hit.error());
    auto pose = check_surveyed_piece(hit->entity, survey.model, survey.neighbour);
    if (!pose) return fail(pose.error());
    return hit->entity;
}

std::optional<EntityHandle> find_staged_copy(uint64_t model, const Vector3& point) {
    auto hit = probe_ground_below(point, {});
    if (!hit || hit->entity.is_none()) return std::nullopt;
    const EntityHandle entity = hit->entity;
    auto present = is_entity_present(entity);
    if (!present || !*present) return std::nullopt;
    auto entity_model = get_entity_model(entity);
    if (!entity_model || !is_same_model_hash(*entity_model, model)) return std::nullopt;
    auto at = get_entity_position(entity);
    // Each axis is compared by itself. The tight limit works because the creation point was
    // jittered, which makes another object of the model at that very point unlikely.
    if (!at || std::fabs(at->x - point.x) > kStagedCopyDistance ||
        std::fabs(at->y - point.y) > kStagedCopyDistance ||
        std::fabs(at->z - point.z) > kStagedCopyDistance) {
        return std::nullopt;
    }
    for (const NativeSpec& native : {kAttachedNative, kDoorObjectNative}) {
        // Only the low 32 bits of the cell are tested, and a failed call refuses the entity just
        // as a yes does.
        auto word = entity_cell(native, entity);
        if (!word || static_cast<uint32_t>(*word) != 0) return std::nullopt;
    }
    return entity;
}

Vector3 jitter_point(const Vector3& point, uint64_t nanoseconds) {
    const uint64_t d = nanoseconds;
    // One count is a millimetre. x and y move by -0.015 to 0.015 and z rises by 0.12 to 0.229. For
    // 500000000 ns the counts are 10, 28 and 32, so the point moves by -0.005, 0.013 and 0.152.
    // The pattern repeats after 100 × 31 × 31 × 110 ns, about 10.6 ms.
    const auto step = [](uint64_t count) { return static_cast<float>(count) * 0.001f; };
    return {point.x + step(d / 100 % 31) - 0.015f, point.y + step(d / 3100 % 31) - 0.015f,
            point.z + 0.12f + step(d / 3100 / 31 % 110)};
}

Vector3 jitter_creation_point(const Vector3& point) {
    const auto since_epoch = calendar_now().time_since_epoch();
    uint64_t nanoseconds = 0;
    // A clock set before the epoch would give a negative remainder, which the unsigned cast would
    // turn into a huge count, so it counts as zero.
    if (since_epoch.count() >= 0) {
        const auto whole = std::chrono::duration_cast<std::chrono::seconds>(since_epoch);
        nanoseconds = static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch - whole).count());
    }
    return jitter_point(point, nanoseconds);
}

}  // namespace marrowick
