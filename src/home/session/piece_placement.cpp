/*
 * Chooses where a new piece from the shelf starts, follows the pointer as a piece is dragged, and
 * decides whether a new piece may be put down. `start_new_piece` finds a spot and `check_aim`
 * turns it into the session's edit and held piece. `move_held_piece` then changes only the edit's
 * after pose, and `step_held_piece` runs the last checks and lets go of the held piece. Heights
 * are those of the model's origin, so the model's bottom is added to reach the foot. A refusal
 * that the player can cure by moving on goes into the status, while a returned failure ends the
 * attempt.
 */
#include "home/session/piece_placement.hpp"

// Sections:
//   1. Texts and checks of a spot
//   2. A new piece: where it goes and its variants
//   3. The drag: slides and lifts
//   4. The placing of a new piece

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include <fmt/format.h>

#include "doors/doors_table.hpp"
#include "home/bill/furniture_bill.hpp"
#include "home/bill/price_list.hpp"
#include "home/session/home_refusals.hpp"
#include "home/world/piece_moves.hpp"
#include "language/translations.hpp"
#include "lot_placement/placement_checks.hpp"
#include "natives/entity_queries.hpp"
#include "natives/model_extents.hpp"
#include "natives/ped_wrappers.hpp"
#include "natives/probe.hpp"
#include "yard/outdoor_objects.hpp"

namespace marrowick {

namespace {

constexpr uint32_t kProbeAll = 7;
// In metres: the slide and lift loops stop once a step is smaller than this, and a drag that moves
// the piece less leaves its pose alone.
constexpr float kSmallestChange = 0.001f;
// In screen units, not metres: how far the pointer must travel before a drag first moves the
// piece, so that a plain click does not shift it.
constexpr float kFirstDragMove = 0.002f;
// The offset in metres at which a second point is projected, to measure how far the screen point
// moves per metre. Slides use it as well as lifts.
constexpr float kLiftProbe = 0.05f;
constexpr float kLargestDragStep = 0.6f;
constexpr double kSingular = 0.000001;

bool in_yard(const HomeVisit& visit) {
    return visit.interior == 0 && visit.lot;
}

std::string keep_inside(const HomeVisit& visit) {
    return in_yard(visit) ? std::string(tr("Keep the piece on your property"))
                          : std::string(tr("Keep the piece inside this interior"));
}

// Rays for a piece's ground or support start above its foot and would meet the piece itself, so
// its entity is left out of them. A piece that is not live, or has no entity, gives none.
std::optional<EntityHandle> own_entity(const HomeWorld& world, const PieceKey& key) {
    const std::optional<LivePiece> live = find_live_piece(world, key);
    return live ? live->entity : std::nullopt;
}

Result<bool> is_point_in_interior(uint32_t interior, const Vector3& point) {
    auto at = get_interior_at(point);
    if (!at) return fail(at.error());
    if (*at == interior) return true;
    // The second lookup is made only when the first names another interior. A point counts as
    // inside when either one agrees.
    auto collision = get_collision_interior_at(point);
    if (!collision) return fail(collision.error());
    return *collision == interior;
}

// The bottom of the held piece when known, else the model's (none: no valid bottom).
Result<std::optional<float>> bottom_of(const EditSession& session, uint64_t model) {
    if (session.held && session.held->bottom_known) {
        return std::optional<float>(session.held->bottom);
    }
    return find_model_bottom(model);
}

// The ground under a yard piece, or none.
Result<std::optional<float>> find_ground_under(const EditSession& session, const HomeWorld& world,
                                               const Pose& pose) {
    const PieceKey& key = session.edit->edit.piece.key;
    auto bottom = bottom_of(session, key.model);
    if (!bottom) return fail(bottom.error());
    if (!*bottom) return std::optional<float>();
    // With the pose at 30.0 and a bottom of -0.4 the foot is at 29.6, and the ray runs from 29.95
    // down to 26.6. A hit at 29.5 gives the height 29.9, which puts the foot on the hit. The 0.35
    // above the foot lets a piece climb a small step or slope.
    const float foot = pose.at.z + **bottom;
    const EntityHandle left_out = own_entity(world, key).value_or(EntityHandle{});
    auto hit = probe_ray({pose.at.x, pose.at.y, foot + 0.35f}, {pose.at.x, pose.at.y, foot - 3},
                         left_out, kProbeAll);
    if (!hit) return fail(hit.error());
    if (!*hit) return std::optional<float>();
    auto player = get_player_ped();
    if (!player) return fail(player.error());
    // A hit on the player counts as no ground; otherwise a piece slid under the pointer would
    // climb onto the player.
    if ((*hit)->entity == *player) return std::optional<float>();
    return std::optional<float>((*hit)->point.z - **bottom);
}

// The support of a piece lowered from the height `from` to the pose: the first surface under
// its foot, looked for from where the foot was, so that a lowering that overshoots a table top
// still meets the top. None when nothing lies within 4 m below the pose. A support within 0.01
// of the start height at the start's x and y is the start height itself.
Result<std::optional<float>> find_support_under(const EditSession& session, const HomeWorld& world,
                                                const Pose& pose, float from) {
    const PieceEdit& edit = session.edit->edit;
    auto bottom = bottom_of(session, edit.piece.key.model);
    if (!bottom) return fail(bottom.error());
    const float b = bottom->value_or(0);
    const EntityHandle left_out = own_entity(world, edit.piece.key).value_or(EntityHandle{});
    const float z = pose.at.z;
    // The ray starts just above the higher of the old and new feet. Lowered from 1.0 to 0.6 with a
    // bottom of 0, it starts at 1.08 and so still meets a table top at 0.75, which a ray from 0.6
    // would miss.
    const float top = std::max(from, z);
    auto hit = probe_ray({pose.at.x, pose.at.y, top + b + 0.08f}, {pose.at.x, pose.at.y, z + b - 4},
                         left_out, kProbeAll);
    if (!hit) return fail(hit.error());
    if (!*hit) return std::optional<float>();
    float u = (*hit)->point.z - b;
    if (!(u - z >= -4 && u - top <= 0.08f)) return std::optional<float>();
    // Taking the exact start height lets a piece that is lifted and set down again in place return
    // to its before pose without a leftover of a few millimetres.
    if (edit.before && edit.before->at.x == pose.at.x && edit.before->at.y == pose.at.y &&
        std::fabs(edit.before->at.z - u) <= 0.01f) {
        u = edit.before->at.z;
    }
    return std::optional<float>(u);
}

// In the yard, A's height from the ground under its foot.
Result<Vector3> find_aimed_ground(const HomeVisit& visit, Vector3 point, float bottom,
                                  EntityHandle player) {
    if (!in_yard(visit)) return point;
    const float foot = point.z + bottom;
    auto hit =
        probe_ray({point.x, point.y, foot + 1}, {point.x, point.y, foot - 3}, player, kProbeAll);
    if (!hit) return fail(hit.error());
    // Without a hit the point keeps the height it came with, which was worked out from the floor
    // under the player.
    if (*hit) point.z = (*hit)->point.z - bottom;
    return point;
}

}  // namespace

// ---- 1. Texts and checks of a spot ---------------------------------------------------------

std::string format_piece_at(uint64_t model, const Vector3& at) {
    return fmt::format("piece {:016x} at {}", model, format_point(at));
}

Result<std::optional<float>> find_model_bottom(uint64_t model) {
    auto extents = get_model_extents(static_cast<uint32_t>(model));
    if (!extents) return fail(extents.error());
    if (!*extents) return std::optional<float>();
    const float low = (*extents)->minimum.z;
    const float high = (*extents)->maximum.z;
    // Written as negated comparisons so that a NaN extent is refused too. A bottom of 5 m or more
    // from the origin, or a top not above the bottom, counts as unknown.
    if (!(std::fabs(low) < 5) || !std::isfinite(high) || !(low < high)) {
        return std::optional<float>();
    }
    return std::optional<float>(low);
}

Result<std::optional<std::string>> check_in_interior(const HomeVisit& visit, uint64_t model,
                                                     const Pose& pose) {
    // A yard piece is checked with its model and heading against the lot, its doors and its
    // parking bays. Indoors only the origin point is tested.
    if (in_yard(visit)) {
        auto checked = check_placement_on_lot(visit.key, model, pose);
        if (!checked) return fail(checked.error());
        if (!*checked) return std::optional<std::string>();
        log_home_refusal(fmt::format("{}: {}", format_piece_at(model, pose.at), (*checked)->text));
        switch ((*checked)->refusal) {
            case PlacementRefusal::Door:
                return std::optional<std::string>(
                    std::string(tr("Keep the piece away from doors")));
            case PlacementRefusal::Bay:
                return std::optional<std::string>(
                    std::string(tr("Keep the piece off parking bays")));
            default:
                return std::optional<std::string>(
                    std::string(tr("Keep the piece on your property")));
        }
    }
    auto inside = is_point_in_interior(visit.interior, pose.at);
    if (!inside) return fail(inside.error());
    if (*inside) return std::optional<std::string>();
    return std::optional<std::string>(std::string(tr("Keep the piece inside this interior")));
}

// The text returned is a reason for the log, not for the player: callers log it and show their own
// hint. Indoors this is stricter than `check_in_interior`, since only the first interior lookup
// counts.
Result<std::optional<std::string>> check_spot_in_home(const HomeVisit& visit, uint64_t,
                                                      const Vector3& point) {
    if (in_yard(visit)) return check_model_on_lot(visit.key, point);
    auto at = get_interior_at(point);
    if (!at) return fail(at.error());
    if (*at == visit.interior) return std::optional<std::string>();
    return std::optional<std::string>(fmt::format("in interior {}, not {}", *at, visit.interior));
}

std::string aiming_hint(const HomeVisit& visit) {
    return in_yard(visit) ? std::string(tr("Look at the ground on your property"))
                          : std::string(tr("Look at the floor inside your home"));
}

// ---- 2. A new piece: where it goes and its variants ----------------------------------------

Status check_aim(EditSession& session, const ShelfRow& row, const HomeVisit& visit,
                 const Pose& pose, uint64_t instance_id, float bottom, bool bottom_known) {
    // The two steps that can fail, the spot check and the projection, come before any change to
    // the session, so a refusal here leaves the edit, the selection and the open shelf as they
    // were.
    auto reason = check_spot_in_home(visit, row.model, pose.at);
    if (!reason) return fail(reason.error());
    if (*reason) {
        log_home_refusal(fmt::format("new {}: {}", format_piece_at(row.model, pose.at), **reason));
        return fail(aiming_hint(visit));
    }
    auto screen = project_within_screen(session.pointer.camera, pose.at);
    if (!screen) return fail(screen.error());
    PieceKey key;
    key.position = pose.at;
    key.heading_degrees = pose.heading_degrees;
    key.instance_id = instance_id;
    key.model = row.model;
    key.room_point = visit.room_point;
    key.tag = 0;
    DragState drag;
    drag.tag = DragTag::Dragging;
    // The drag starts from the piece's own screen point with no grab offset, so the piece follows
    // the pointer directly. Since `moved` is already set, the first small pointer movement counts
    // as well.
    drag.last_pointer = screen->value_or(kAimedScreenPoint);
    drag.moved = true;
    start_edit(session, PieceEdit{KeyedPiece{key, 0}, std::nullopt, pose}, HistoryMode::New, drag);
    session.shelf.chosen_variants.insert_or_assign(std::string(row.label), row.variant);
    session.shelf_open = false;
    session.selected = KeyedPiece{key, 0};
    HeldNewPiece held;
    held.bottom_known = bottom_known;
    held.bottom = bottom;
    held.row = row;
    // A row with an instance id stands for a piece already in the home, so it costs nothing and
    // `step_held_piece` skips the funds check.
    held.price = row.instance_id != 0 ? 0 : furniture_price(row.label, row.model);
    session.held = held;
    return {};
}

Status start_new_piece(EditSession& session, const ShelfRow& row, const HomeVisit& visit,
                       HomeWorld& world, const HomeLayout& layout) {
    // A piece already in the home is only selected, not created again. It must be live with an
    // entity, because there is nothing to edit before that.
    if (row.instance_id != 0) {
        for (const LivePiece& live : world.live_pieces) {
            if (live.key.instance_id == row.instance_id && live.entity) {
                session.selected = KeyedPiece{live.key, live.code};
                session.shelf_open = false;
                return {};
            }
        }
        return fail(std::string(tr("Still loading this piece. Try again.")));
    }
    auto ped = get_player_ped();
    if (!ped) return fail(ped.error());
    auto player = get_entity_position(*ped);
    if (!player) return fail(player.error());
    auto floor = probe_ray(*player, {player->x, player->y, player->z - 2.5f}, *ped, kProbeAll);
    if (!floor) return fail(floor.error());
    if (!*floor) return fail(std::string(tr("Stand on a floor to place furniture")));
    const float floor_z = (*floor)->point.z;
    auto heading_radians = get_player_heading_radians();
    if (!heading_radians) return fail(heading_radians.error());
    auto model_bottom = find_model_bottom(row.model);
    if (!model_bottom) return fail(model_bottom.error());
    const float bottom = model_bottom->value_or(0);

    std::optional<std::string> reason;
    std::optional<Vector3> spot;
    std::optional<Vector3> aimed;
    if (session.pointer.camera) {
        // The plane lies at the height the origin must have for the foot to touch the floor. With
        // the floor at 10.0 and a bottom of -0.4 that is 10.4. Without a camera fit there is no
        // aimed point, and the spot ahead of the player is used.
        aimed = ray_to_plane(*session.pointer.camera, kAimedScreenPoint.x, kAimedScreenPoint.y,
                             floor_z - bottom);
    }
    if (aimed) {
        const float away = std::hypot(aimed->x - player->x, aimed->y - player->y);
        if (away >= kFarthestAim) {
            reason = fmt::format("the aimed point is {:.1f} m away (limit 8 m)", away);
        } else {
            auto grounded = find_aimed_ground(visit, *aimed, bottom, *ped);
            if (!grounded) return fail(grounded.error());
            auto refused = check_spot_in_home(visit, row.model, *grounded);
            if (!refused) return fail(refused.error());
            if (*refused) {
                reason =
                    fmt::format("the aimed point {} is {}", format_point(*grounded), **refused);
            } else {
                spot = *grounded;
            }
        }
    } else {
        reason = "the view's centre meets no ground";
    }
    const float h = *heading_radians;
    if (reason) {
        log_home_refusal(
            fmt::format("new piece {:016x}: {}; trying 1.5 m ahead", row.model, *reason));
        // Heading 0 faces +y, since sin is 0 and cos is 1; a quarter turn of +90 degrees faces -x.
        // This spot has not been tested yet: `check_aim` tests it and can still refuse.
        const Vector3 ahead{player->x - kAheadOfPlayer * std::sin(h),
                            player->y + kAheadOfPlayer * std::cos(h), floor_z - bottom};
        auto grounded = find_aimed_ground(visit, ahead, bottom, *ped);
        if (!grounded) return fail(grounded.error());
        spot = *grounded;
    }
    // Brings the heading into 0 up to but not including 360. A heading of -90 becomes 270, and a
    // tiny negative one that rounds up to 360 in the addition becomes 0.
    float heading = std::fmod(h * 180.0f / std::numbers::pi_v<float>, 360.0f);
    if (heading < 0) heading += 360.0f;
    if (heading >= 360.0f) heading -= 360.0f;

    // The new id is one above both the session's last and the layout's largest: with rows 3 and 7
    // and a last id of 9 it is 10. Remembering it in the session keeps the id of an undone piece
    // from being given to another. At the 64-bit maximum adding one would wrap to 0, which means
    // no instance id, so that is refused first.
    uint64_t largest = session.last_instance_id;
    for (const LayoutRow& layout_row : layout.rows) {
        largest = std::max(largest, layout_row.key.instance_id);
    }
    if (largest == std::numeric_limits<uint64_t>::max()) {
        return fail(std::string(tr("No instance ID available")));
    }
    session.last_instance_id = largest + 1;
    return check_aim(session, row, visit, Pose{*spot, heading}, largest + 1, bottom,
                     model_bottom->has_value());
}

Status change_held_variant(EditSession& session, int32_t step, const HomeVisit& visit,
                           HomeWorld& world) {
    if (!session.held || !session.edit || !session.edit->edit.after) return {};
    // A copy, like that of the edit below, because both originals are reset before their values go
    // to `check_aim`.
    const HeldNewPiece held = *session.held;
    if (held.row.variants <= 1) return {};
    const ShelfRow next = step_shelf_variant(held.row, step);
    auto next_bottom = find_model_bottom(next.model);
    if (!next_bottom) return fail(next_bottom.error());
    const PieceEdit edit = session.edit->edit;
    Pose pose = *edit.after;
    // Keeps the foot where it was while the model changes. An origin at 1.0 with a bottom of -0.4
    // has its foot at 0.6; a variant with a bottom of -0.25 then gets its origin at 0.85.
    pose.at.z = pose.at.z + (held.bottom_known ? held.bottom : 0) - next_bottom->value_or(0);
    // The old variant must leave the world before the new one is started, because both use the
    // same instance id. From the resets on nothing is held, so if `check_aim` refuses, the placing
    // has ended.
    auto removed = move_piece(world, visit.image_base, edit.piece, std::nullopt);
    if (!removed) return fail(removed.error());
    session.edit.reset();
    session.held.reset();
    session.selected.reset();
    return check_aim(session, next, visit, pose, edit.piece.key.instance_id,
                     next_bottom->value_or(0), next_bottom->has_value());
}

// Fetches the bottom late when the extents were not available at the start, and returns true only
// when the after pose changed. The caller must have a held piece and an edit with an after pose.
Result<bool> settle_held_piece(EditSession& session, const HomeVisit& visit) {
    HeldNewPiece& held = *session.held;
    if (held.bottom_known) return false;
    auto bottom = find_model_bottom(held.row.model);
    if (!bottom) return fail(bottom.error());
    if (!*bottom) return false;
    held.bottom_known = true;
    held.bottom = **bottom;
    if (held.bottom == 0) return false;
    Pose& after = *session.edit->edit.after;
    // The piece was placed as if its bottom were 0. With a real bottom of -0.4, an origin at 10.0
    // moves up to 10.4 and the foot comes to rest at 10.0. The raised origin is a new point, so
    // its spot is checked again.
    after.at.z -= held.bottom;
    auto reason = check_spot_in_home(visit, held.row.model, after.at);
    if (!reason) return fail(reason.error());
    if (*reason) {
        log_home_refusal(fmt::format("new {}: stood on its base, its pivot is {}",
                                     format_piece_at(held.row.model, after.at), **reason));
        return fail(aiming_hint(visit));
    }
    return true;
}

// ---- 3. The drag: slides and lifts ---------------------------------------------------------

std::optional<std::pair<float, float>> slide_from_jacobian(const double j[2][2], double rx,
                                                           double ry) {
    // Solves the two linear equations for the ground move that shifts the screen point by (rx,
    // ry). With j = {{0.1, 0}, {0, 0.05}} and a shift of (0.02, 0.01) the determinant is 0.005 and
    // the move is 0.2 m along both x and y.
    const double determinant = j[0][0] * j[1][1] - j[0][1] * j[1][0];
    // When the ground is seen nearly edge-on, both axes move the screen point along the same line
    // and the division would blow up. The negated test also stops on NaN.
    if (!(std::fabs(determinant) >= kSingular)) return std::nullopt;
    double dx = (j[1][1] * rx - j[0][1] * ry) / determinant;
    double dy = (j[0][0] * ry - j[1][0] * rx) / determinant;
    const double length = std::hypot(dx, dy);
    // Shortens the step but keeps its direction: (0.9, 1.2) has length 1.5 and becomes (0.36,
    // 0.48).
    if (length > kLargestDragStep) {
        dx *= kLargestDragStep / length;
        dy *= kLargestDragStep / length;
    }
    return std::pair{static_cast<float>(dx), static_cast<float>(dy)};
}

std::optional<float> lift_from_jacobian(double jx, double jy, double rx, double ry) {
    // A lift has one unknown and two screen axes, so this takes the height whose screen shift
    // comes closest to the target. With jx 0, jy -0.2 and a shift of ry -0.05 the result is 0.01 /
    // 0.04 = 0.25 m.
    const double size = jx * jx + jy * jy;
    if (!(size >= kSingular)) return std::nullopt;
    return static_cast<float>(std::clamp((jx * rx + jy * ry) / size, -double{kLargestDragStep},
                                         double{kLargestDragStep}));
}

namespace {

// One lift step: the height change towards the target, or none.
Result<std::optional<float>> lift_step(const EditSession& session, const Vector3& p,
                                       const ScreenPoint& target) {
    auto low = project_within_screen(session.pointer.camera, p);
    if (!low) return fail(low.error());
    auto high = project_within_screen(session.pointer.camera, {p.x, p.y, p.z + kLiftProbe});
    if (!high) return fail(high.error());
    if (!*low || !*high) return std::optional<float>();
    const double a = session.aspect;
    // Multiplying x by the aspect brings both axes to the same unit. The closest fit would
    // otherwise weigh sideways and upward distances differently on a wide screen.
    const double jx = ((*high)->x - (*low)->x) / kLiftProbe * a;
    const double jy = ((*high)->y - (*low)->y) / kLiftProbe;
    return lift_from_jacobian(jx, jy, a * (target.x - (*low)->x), target.y - (*low)->y);
}

// One slide step by the game's projection: the new point, or none.
Result<std::optional<Vector3>> slide_step(const Vector3& p, const ScreenPoint& target) {
    auto s = world_to_screen(p);
    if (!s) return fail(s.error());
    auto sx = world_to_screen({p.x + kLiftProbe, p.y, p.z});
    if (!sx) return fail(sx.error());
    auto sy = world_to_screen({p.x, p.y + kLiftProbe, p.z});
    if (!sy) return fail(sy.error());
    // All three points must be on the screen, or the measured slopes could not be relied on. The
    // caller then stops at the point reached so far.
    if (!*s || !*sx || !*sy || !is_on_screen(**s) || !is_on_screen(**sx) || !is_on_screen(**sy)) {
        return std::optional<Vector3>();
    }
    const double j[2][2] = {{((*sx)->x - (*s)->x) / kLiftProbe, ((*sy)->x - (*s)->x) / kLiftProbe},
                            {((*sx)->y - (*s)->y) / kLiftProbe, ((*sy)->y - (*s)->y) / kLiftProbe}};
    auto move = slide_from_jacobian(j, target.x - (*s)->x, target.y - (*s)->y);
    if (!move) return std::optional<Vector3>();
    return std::optional<Vector3>(Vector3{p.x + move->first, p.y + move->second, p.z});
}

// The after pose is not touched, so the piece stays at its last accepted place. Only a new piece
// gets the failed mark, which `step_held_piece` reads.
void refuse_move(EditSession& session, const HomeVisit& visit, std::string_view reason) {
    log_home_refusal(reason);
    if (session.held) session.held->placement_failed = true;
    session.status = keep_inside(visit);
}

}  // namespace

Status move_held_piece(EditSession& session, bool lift, const HomeVisit& visit, HomeWorld& world,
                       float pointer_x, float pointer_y) {
    // Stored before any return, so the session knows the pointer even when nothing is being
    // dragged.
    session.pointer.pointer = ScreenPoint{pointer_x, pointer_y};
    if (!session.edit || session.edit->drag.tag == DragTag::NotDragging) return {};
    CurrentEdit& current = *session.edit;
    if (!current.edit.after) return {};
    DragState& drag = current.drag;
    const Pose old_after = *current.edit.after;
    // Switching between slide and lift takes a new grab offset from where the piece is now, so
    // that it does not jump to the pointer. With the last pointer at 0.52 and the piece at 0.50
    // the offset is 0.02, and a pointer at 0.56 then aims at 0.54. The known support is dropped as
    // well, because a slide may have carried the piece off it.
    if (lift != drag.lift) {
        drag.tag = DragTag::Dragging;
        session.status.clear();
        auto screen = project_within_screen(session.pointer.camera, old_after.at);
        if (!screen) return fail(screen.error());
        if (*screen)
            drag.grab = {drag.last_pointer.x - (*screen)->x, drag.last_pointer.y - (*screen)->y};
        drag.lift = lift;
    }
    const ScreenPoint pointer{pointer_x, pointer_y};
    if (pointer == drag.last_pointer) return {};
    // The last pointer is not updated here, so slow movements add up until they pass the
    // threshold.
    if (!drag.moved && std::hypot(pointer_x - drag.last_pointer.x,
                                  pointer_y - drag.last_pointer.y) < kFirstDragMove) {
        return {};
    }
    drag.last_pointer = pointer;
    drag.moved = true;
    const ScreenPoint target{pointer_x - drag.grab.x, pointer_y - drag.grab.y};
    // An existing piece is measured from its before pose, a new one from the place where it was
    // first aimed. The slide limit and the shown height both count from here.
    const Vector3 start =
        current.edit.before ? current.edit.before->at : current.edit.piece.key.position;

    Vector3 next = old_after.at;
    std::optional<std::string> message;
    if (drag.lift) {
        // Perspective makes the height change per screen distance uneven, so each round measures
        // again at the height reached. The count of rounds is bounded because the steps need not
        // settle.
        for (int i = 0; i < kMostDragSteps; ++i) {
            auto change = lift_step(session, next, target);
            if (!change) return fail(change.error());
            if (!*change) break;
            next.z += **change;
            if (std::fabs(**change) < kSmallestChange) break;
        }
        // Going up drops the known support, so the next lowering probes again. While the piece
        // keeps going down, the support found first is reused without a new ray.
        if (next.z > old_after.at.z) {
            drag.tag = DragTag::Dragging;
        } else if (next.z < old_after.at.z) {
            std::optional<float> support;
            if (drag.tag == DragTag::Supported) {
                support = drag.support;
            } else {
                auto found = find_support_under(
                    session, world, Pose{next, old_after.heading_degrees}, old_after.at.z);
                if (!found) return fail(found.error());
                support = *found;
                drag.tag = support ? DragTag::Supported : DragTag::Dragging;
                if (support) drag.support = *support;
            }
            if (!support) {
                next.z = old_after.at.z;
                // Lowered from 1.0 to 0.6 over a table top whose support is 0.75, the piece stops
                // at 0.75. With no support at all it keeps its old height.
                message = std::string(tr("No support detected"));
            } else if (*support >= next.z) {
                next.z = *support;
                message = std::string(tr("On surface"));
            }
        }
    } else if (session.pointer.camera) {
        // The plane is at the height of the piece's origin, so the origin stays under the pointer
        // less its grab offset. A ray that does not meet it marks a new piece as failed and leaves
        // the pose alone.
        auto met = ray_to_plane(*session.pointer.camera, target.x, target.y, old_after.at.z);
        if (!met) {
            log_home_refusal("a slide: the pointer's ray meets no ground at the piece's height");
            if (session.held) session.held->placement_failed = true;
            session.status = in_yard(visit)
                                 ? std::string(tr("Look at the ground on your property"))
                                 : std::string(tr("Point at the floor inside your home"));
            return {};
        }
        next.x = met->x;
        next.y = met->y;
        if (in_yard(visit)) {
            auto ground = find_ground_under(session, world, Pose{next, old_after.heading_degrees});
            if (!ground) return fail(ground.error());
            if (*ground) next.z = **ground;
        }
    } else {
        // Without a camera fit the point is approached step by step through the game's own
        // projection, at an unchanged height. Leaving the loop early keeps the best point so far.
        for (int i = 0; i < kMostDragSteps; ++i) {
            auto stepped = slide_step(next, target);
            if (!stepped) return fail(stepped.error());
            if (!*stepped) break;
            const float moved = std::hypot((*stepped)->x - next.x, (*stepped)->y - next.y);
            next = **stepped;
            if (moved < kSmallestChange) break;
        }
    }

    if (!is_finite(next)) {
        refuse_move(session, visit, "a slide to no finite point");
        return {};
    }
    // A lift is tested against the interior, with 0 standing for the yard. A slide is tested only
    // for its distance from the start; the spot of a new piece is checked when it is placed.
    if (drag.lift) {
        const uint32_t interior = in_yard(visit) ? 0 : visit.interior;
        auto inside = is_point_in_interior(interior, next);
        if (!inside) return fail(inside.error());
        if (!*inside) {
            refuse_move(session, visit, "a lift out of this interior or yard");
            return {};
        }
    } else if (distance3(next, start) > kFarthestSlide) {
        refuse_move(session, visit, "a slide past 25 m from its start");
        return {};
    }
    // The mark goes as soon as a move is accepted, even if the piece then turns out not to have
    // moved, so that one bad slide does not block a later placing.
    if (session.held && session.held->placement_failed) {
        session.held->placement_failed = false;
        session.status.clear();
    }
    // The height was stopped short of the pointer, so the grab is taken anew at the stopped place.
    // Otherwise the pointer would have to travel back over the whole overshoot before the piece
    // rose again.
    if (message) {
        auto screen = project_within_screen(session.pointer.camera, next);
        if (!screen) return fail(screen.error());
        if (*screen) drag.grab = {pointer_x - (*screen)->x, pointer_y - (*screen)->y};
        session.status = *message;
    }
    if (distance3(next, old_after.at) < kSmallestChange) return {};
    if (!message) {
        if (drag.lift) {
            // Counted from the start of the edit, not from the last step: a start at 1.0 and a
            // height of 1.25 show 25 cm.
            session.status = tr_format("Height  {} cm", std::lround((next.z - start.z) * 100));
        } else {
            session.status.clear();
        }
    }
    current.edit.after->at = next;
    // The pose in the world is now out of date, so the move has to be issued again for the new
    // one.
    current.move_issued = false;
    return {};
}

// ---- 4. The placing of a new piece ---------------------------------------------------------

Status step_held_piece(EditSession& session, const HomeVisit& visit, HomeWorld& world,
                       const HomeLayout& layout) {
    // Refusals set the status and return success, which keeps the piece in hand for another try.
    // Only a native's failure or a preview that is absent or changed is returned as a failure.
    if (!session.held || !session.edit || !session.edit->edit.after) return {};
    HeldNewPiece& held = *session.held;
    const PieceEdit& edit = session.edit->edit;
    const Pose pose = *edit.after;
    const uint64_t model = held.row.model;
    const std::string where = format_piece_at(model, pose.at);
    std::optional<std::string> reason;
    // The after pose is still the last accepted one and could pass the spot check, although the
    // pointer has since gone somewhere refused. The mark keeps the piece from being placed where
    // the player no longer points.
    if (held.placement_failed) {
        reason = "the last slide met no ground or went astray";
    } else {
        auto refused = check_spot_in_home(visit, model, pose.at);
        if (!refused) return fail(refused.error());
        reason = *refused;
    }
    if (reason) {
        log_home_refusal(fmt::format("{}: {}", where, *reason));
        session.status = in_yard(visit) ? std::string(tr("Keep the piece on your property"))
                                        : std::string(tr("Point inside your home"));
        return {};
    }
    if (in_yard(visit)) {
        auto refused = check_in_interior(visit, model, pose);
        if (!refused) return fail(refused.error());
        if (*refused) {
            session.status = **refused;
            return {};
        }
    }
    if (!held.checked) {
        session.status = std::string(tr("Wait for the preview"));
        return {};
    }
    const std::optional<LivePiece> preview = find_live_piece(world, edit.piece.key);
    if (!preview || !preview->entity) return fail(std::string(tr("Waiting for furniture")));
    const float bottom = held.bottom_known ? held.bottom : 0;
    const float foot = pose.at.z + bottom;
    // Starts 0.12 above the foot, so that a piece sunk slightly into the floor still finds it, and
    // leaves out the preview's entity. The hit only proves that something lies below; the height
    // is not changed.
    auto under = probe_ray({pose.at.x, pose.at.y, foot + 0.12f}, {pose.at.x, pose.at.y, foot - 4},
                           *preview->entity, kProbeAll);
    if (!under) return fail(under.error());
    if (!*under) {
        log_home_refusal(
            fmt::format("{}: nothing within 4 m under its foot at {:.2f}", where, foot));
        session.status = std::string(tr("Choose a spot above the floor"));
        return {};
    }

    std::optional<std::string> crowded;
    auto player = get_player_position();
    if (!player) return fail(player.error());
    const float from_player = std::hypot(player->x - pose.at.x, player->y - pose.at.y);
    if (from_player < kPlayerClearance) {
        crowded = fmt::format("{:.2f} m from the player (limit 0.45 m)", from_player);
    }
    if (!crowded) {
        auto doors = find_place_doors(visit.key);
        if (!doors) return fail(doors.error());
        for (const DoorSpot& door : *doors) {
            // Distances to doors are measured flat, so a door on another storey straight above or
            // below must be ruled out by its height first.
            if (std::fabs(door.position.z - pose.at.z) > kDoorHeightWindow) continue;
            const float away = std::hypot(door.position.x - pose.at.x, door.position.y - pose.at.y);
            if (away < kDoorClearance) {
                crowded = fmt::format("{:.2f} m from the door at {} (limit 0.7 m)", away,
                                      format_point(door.position));
                break;
            }
        }
    }
    if (!crowded) {
        for (const LivePiece& live : world.live_pieces) {
            // Pieces without an instance id are not counted, nor is the preview itself, which
            // would be 0 m away from its own pose.
            if (live.key.instance_id == 0 || live.key.instance_id == edit.piece.key.instance_id) {
                continue;
            }
            const float away = distance3(live.pose.at, pose.at);
            if (away < kAddedPieceClearance) {
                crowded = fmt::format("{:.2f} m from the added piece at {} (limit 0.08 m)", away,
                                      format_point(live.pose.at));
                break;
            }
        }
    }
    if (crowded) {
        log_home_refusal(fmt::format("{}: {}", where, *crowded));
        session.status = std::string(tr("Leave room around people, doors and pieces"));
        return {};
    }
    if (held.price != 0) {
        // The held piece is not in the layout yet, so its price is passed beside the sum of those
        // already added. Noting the price below charges nothing by itself, since sums and charges
        // count only pieces that the layout holds.
        if (Status funds = check_furniture_funds(held.price, sum_added_prices(session, layout));
            !funds) {
            session.status = funds.error();
            return {};
        }
        session.added_prices[edit.piece.key.instance_id] = held.price;
    }
    // Makes the preview fully opaque. It is the last step that can fail, so the held piece is
    // given up only after it.
    if (Status checked = check_preview(world, edit.piece.key, kPlacedAlpha); !checked) {
        return checked;
    }
    // `held` refers into this optional and must not be used from here on. The edit itself stays
    // under way, no longer dragging, with a fresh 2 s deadline in which the world must show the
    // piece before it is recorded.
    session.held.reset();
    session.edit->drag.tag = DragTag::NotDragging;
    session.edit_deadline = now() + kDragEndDeadline;
    session.status.clear();
    return {};
}

}  // namespace marrowick
