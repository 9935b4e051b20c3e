// The pick of the piece under the pointer: the probe of the pointer's ray and the piece it
// meets, the box, thin-box and screen tests of every piece near the player, and the choice
// among them; the yard objects that may be taken as pieces.
//
// Sections:
//   1. Boxes and screen points
//   2. Yard objects
//   3. The pick

#include "home/world/aimed_piece.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "built/model_hides.hpp"
#include "lib/log.hpp"
#include "lot_placement/placement_checks.hpp"
#include "natives/entity_queries.hpp"
#include "natives/ped_wrappers.hpp"
#include "natives/probe.hpp"
#include "props/furnishings.hpp"
#include "yard/outdoor_objects.hpp"

namespace marrowick {
namespace {

// The two uses start from different points: the ray's length is measured from its own start, a
// piece's distance from the player. A piece may therefore lie inside one reach and outside the
// other.
constexpr float kReach = 25.0f;             // the ray's length, and how far a piece may stand
// Added to the probe's hit distance to give the farthest entry a box may have. With a hit at 4 m,
// a box entered at 4.1 m still counts and one entered at 4.2 m does not.
constexpr float kPastTheHit = 0.12f;        // how far past the probe's hit a box may be entered
constexpr float kPastTheHitPiece = 0.04f;   // the same when the probe met a piece
constexpr float kThinnestHalfSize = 0.02f;  // a thinner box is widened to this
// These three margins do for the screen test what the two above do for boxes: a piece whose
// reference point lies farther past the hit than its margin counts as hidden. The widest is for a
// large piece without a known box, whose reference point may lie well behind the surface that was
// met.
constexpr float kHiddenPastTheHitPiece = 0.04f;
constexpr float kHiddenPastTheHitBoxed = 0.25f;
constexpr float kHiddenPastTheHit = 1.4f;
// Screen offset added per metre of depth, so the nearer of two equally close pieces wins. A piece
// 5 m farther away must be 0.05 closer to the pointer to come out ahead.
constexpr float kDepthWeight = 0.01f;
constexpr float kBuiltPieceNear = 0.15f;
constexpr Duration kYardRefusalTime = std::chrono::seconds(3);

// ---- 1. Boxes and screen points ---------------------------------------------------------------

// The box's centre in the world: the pose's position plus the centre turned by its heading.
Vector3 box_centre_at(const Pose& pose, const ModelBox& box) {
    const float h = pose.heading_degrees * kDegreesToRadians;
    const float c = std::cos(h);
    const float s = std::sin(h);
    return {pose.at.x + box.centre.x * c - box.centre.y * s,
            pose.at.y + box.centre.x * s + box.centre.y * c, pose.at.z + box.centre.z};
}

// The horizontal difference is scaled by the aspect so that both axes share one unit and the
// limits describe a circle on the screen, not an ellipse.
float screen_offset(float pointer_x, float pointer_y, float x, float y, float aspect) {
    return std::hypot((pointer_x - x) * aspect, pointer_y - y);
}

}  // namespace

// Both ends of the ray are turned into the box's own frame, where its sides lie along the axes,
// and the part of the ray inside all three pairs of sides is kept. The result is in metres from
// the start. A start inside the box gives an entry of 0, and the exit is cut off at the ray's end.
std::optional<BoxCrossing> ray_hits_box(const ModelBox& box, const Pose& pose, Vector3 start,
                                        Vector3 end) {
    const float h = pose.heading_degrees * kDegreesToRadians;
    const float c = std::cos(h);
    const float s = std::sin(h);
    auto local = [&](const Vector3& p) {
        const float dx = p.x - pose.at.x;
        const float dy = p.y - pose.at.y;
        // The inverse of the turn in box_centre_at. At a heading of 90 degrees, a point 2 m along
        // the world's y from the piece becomes 2 m along the box's x.
        return std::array<float, 3>{dx * c + dy * s, dy * c - dx * s, p.z - pose.at.z};
    };
    const std::array<float, 3> a = local(start);
    const std::array<float, 3> b = local(end);
    const std::array<float, 3> low{box.centre.x - box.half_size.x, box.centre.y - box.half_size.y,
                                   box.centre.z - box.half_size.z};
    const std::array<float, 3> high{box.centre.x + box.half_size.x, box.centre.y + box.half_size.y,
                                    box.centre.z + box.half_size.z};
    float enter = 0;
    float leave = 1;
    for (size_t axis = 0; axis < 3; ++axis) {
        const float direction = b[axis] - a[axis];
        // The ray runs along this pair of sides, so the division below would be by nearly zero. It
        // either misses outright or this axis sets no limit.
        if (std::fabs(direction) < 1e-6f) {
            if (a[axis] < low[axis] || a[axis] > high[axis]) return std::nullopt;
            continue;
        }
        float t0 = (low[axis] - a[axis]) / direction;
        float t1 = (high[axis] - a[axis]) / direction;
        // A ray running towards the lower side meets the high side first; the swap keeps t0 as the
        // entry.
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (!(enter <= leave)) return std::nullopt;
    }
    // Turning and moving keep lengths, so the world length turns the fractions into metres: 0.2 of
    // a 25 m ray is 5 m.
    const float length = distance3(start, end);
    return BoxCrossing{enter * length, leave * length};
}

// Gives the index of the mark with the lowest offset plus weighted depth, or none when no mark on
// the screen is within its own limit. Of equal marks the first is kept.
std::optional<size_t> is_near_screen_point(std::span<const ScreenMark> points, float pointer_x,
                                           float pointer_y, float aspect) {
    std::optional<size_t> best;
    float best_value = std::numeric_limits<float>::infinity();
    for (size_t index = 0; index < points.size(); ++index) {
        const ScreenMark& point = points[index];
        if (!point.on_screen) continue;
        const float offset = screen_offset(pointer_x, pointer_y, point.x, point.y, aspect);
        // The limit shrinks with depth as the piece does on the screen: 0.15 up to 2 m, 0.06 at 5
        // m, and 0.025 from 12 m on. The inner 0.1 keeps a depth of zero from dividing.
        if (offset > std::clamp(0.3f / std::max(point.depth, 0.1f), 0.025f, 0.15f)) continue;
        const float value = offset + kDepthWeight * point.depth;
        if (value < best_value) {
            best_value = value;
            best = index;
        }
    }
    return best;
}

// Takes the first match in list order, not the nearest. Pieces that hold an entity are passed
// over, since recognise_entity compares those by handle.
std::optional<LivePiece> find_built_piece_near(std::span<const LivePiece> pieces, uint64_t model,
                                               Vector3 point) {
    for (const LivePiece& piece : pieces) {
        if (piece.key.tag == kOwnListTag && !piece.entity &&
            is_same_model_hash(model, piece.key.model) &&
            distance3(piece.pose.at, point) <= kBuiltPieceNear) {
            return piece;
        }
    }
    return std::nullopt;
}

// ---- 2. Yard objects ----------------------------------------------------------------------------

namespace {

// The refusal is kept for a while, and logged once per object while the list has room.
void leave_yard_object(HomeWorld& world, EntityHandle entity, const std::string& reason) {
    // With the list full the refusal is not kept, so the object goes through the full check again
    // the next time it is met.
    if (world.yard_refusals.size() < kMostYardRefusals) {
        world.yard_refusals.push_back({entity, now() + kYardRefusalTime});
    }
    if (world.yard_logged.size() >= kMostYardObjectsLogged ||
        std::find(world.yard_logged.begin(), world.yard_logged.end(), entity) !=
            world.yard_logged.end()) {
        return;
    }
    world.yard_logged.push_back(entity);
    // A model or position that can't be read changes just the log line, to 0 or "?"; the refusal
    // stands either way.
    const uint64_t model = get_entity_model(entity).value_or(0);
    auto at = get_entity_position(entity);
    logf("home: yard object {:016x} at {} left: {}", model, at ? format_point(*at) : "?", reason);
}

}  // namespace

// Answers none for an object that may not be taken, and fails only when the movability check
// itself fails. An accepted object is added to the live pieces, so the call can grow that list and
// must not be made while iterating over it.
Result<std::optional<KeyedPiece>> classify_yard_object(HomeWorld& world, const EditingPlace& place,
                                                       EntityHandle entity) {
    using Answer = std::optional<KeyedPiece>;
    const Instant moment = now();
    // Run before the lookup, so an object is checked anew once its 3 seconds are over, and before
    // a new refusal needs room in the list.
    std::erase_if(world.yard_refusals,
                  [&](const YardRefusal& refusal) { return refusal.until <= moment; });
    if (std::any_of(world.yard_refusals.begin(), world.yard_refusals.end(),
                    [&](const YardRefusal& refusal) { return refusal.entity == entity; })) {
        return Answer();
    }
    auto outcome = check_yard_object_movable(place.key, entity);
    if (!outcome) return fail(outcome.error());
    if (const auto* reason = std::get_if<std::string>(&*outcome)) {
        leave_yard_object(world, entity, *reason);
        return Answer();
    }
    const MovableYardObject& object = std::get<MovableYardObject>(*outcome);
    const uint64_t model = object.model_cell;
    const Vector3 at = object.pose.at;
    if (is_model_hidden_near(model, at)) {
        leave_yard_object(world, entity,
                          "F6 Outside or its surveyed preview hides its model there");
        return Answer();
    }
    // An object already taken is found here by model and place, which keeps it from being added
    // twice.
    if (auto built = find_built_piece_near(world.live_pieces, model, at)) {
        return Answer(KeyedPiece{built->key, built->code});
    }
    const FurnitureKind kind = find_furnishing_kind(model).value_or(FurnitureKind{"Object", false});
    logf("home: yard object {:016x} at {} taken as {}", model, format_point(at), kind.name);
    cache_model_box(world, model);
    // Carries the own-list tag, and the piece below is stored without an entity;
    // find_built_piece_near requires both, so later probes of this object find the same key.
    const PieceKey key{at, object.pose.heading_degrees, 0, model, place.anchor, kOwnListTag};
    world.live_pieces.push_back(
        LivePiece{std::nullopt, std::nullopt, kind, key, object.model, object.pose});
    return Answer(KeyedPiece{key, object.model});
}

// ---- 3. The pick --------------------------------------------------------------------------------

namespace {

// A piece whose saved edit is its removal is never picked.
bool is_removed(std::span<const LayoutRow> layout, const PieceKey& key) {
    // A row without a target is a removal; a piece with no row at all is unedited and may be
    // picked.
    auto row = find_layout_row(layout, key);
    return row && !row->target;
}

// The piece of the current home that the probe met, if the entity shows one.
Result<std::optional<KeyedPiece>> recognise_entity(HomeWorld& world, const EditingPlace& place,
                                                   EntityHandle entity) {
    using Answer = std::optional<KeyedPiece>;
    // Handles are compared first, as the surest match. The static entity counts only for a piece
    // that has no entity of its own.
    for (const LivePiece& piece : world.live_pieces) {
        if (piece.entity ? *piece.entity == entity : piece.static_entity == entity) {
            return Answer(KeyedPiece{piece.key, piece.code});
        }
    }
    auto model = get_entity_model(entity);
    auto at = model ? get_entity_position(entity) : Result<Vector3>(fail(model.error()));
    // A failed read is not passed on: it skips the match by model and place, and a yard object
    // still goes on to its own check.
    if (model && at) {
        if (auto built = find_built_piece_near(world.live_pieces, *model, *at)) {
            return Answer(KeyedPiece{built->key, built->code});
        }
        for (const VariantGroup& group : world.variant_groups) {
            // Matching starts at the second member, as in the loop of find_aimed_piece. The size
            // check also keeps subspan(1) from being called on an empty group, which is undefined.
            if (group.members.size() < 2) continue;
            const std::span<const LivePiece> members(group.members);
            if (auto built = find_built_piece_near(members.subspan(1), *model, *at)) {
                return Answer(KeyedPiece{built->key, built->code});
            }
        }
    }
    if (place.yard) return classify_yard_object(world, place, entity);
    return Answer();
}

struct BoxCandidate {
    KeyedPiece piece;
    BoxCrossing crossing;
};

// The heights above a piece's reference point at which it is looked for on the screen.
std::span<const float> screen_heights(const LivePiece& piece, bool boxed) {
    // With a box the reference is already the box's centre, so no height is added. The arrays are
    // static because the returned span points into them.
    static constexpr float kBoxed[] = {0.0f};
    static constexpr float kSmall[] = {0.0f, 0.08f};
    static constexpr float kSeat[] = {0.0f, 0.4f, 0.72f};
    static constexpr float kOther[] = {0.0f, 0.4f};
    if (boxed) return kBoxed;
    if (piece.kind.small) return kSmall;
    if (piece.kind.name == "Armchair" || piece.kind.name == "Chair") return kSeat;
    return kOther;
}

// Gathers the best candidate of each sort while examine is called for piece after piece; answer
// then ranks them. It holds references to the pick and the boxes and a span of the layout, so all
// three must outlive it, and the pick's pointer must be set first.
class Pick {
public:
    Pick(const PointerPick& pick, std::span<const LayoutRow> layout, const ModelBoxes& boxes,
         Vector3 player, std::optional<PointerRay> ray, float hit_distance,
         std::optional<KeyedPiece> hit_piece)
        : pick_(pick),
          layout_(layout),
          boxes_(boxes),
          player_(player),
          ray_(ray),
          hit_distance_(hit_distance),
          hit_piece_(hit_piece),
          reach_(hit_distance + (hit_piece ? kPastTheHitPiece : kPastTheHit)),
          screen_(hit_piece) {}

    // When the probe met a large piece, other large pieces are skipped: that piece is already the
    // fallback, and only a small one may replace it.
    Status examine(const LivePiece& piece) {
        if (hit_piece_ && !piece.kind.small) return {};
        const float depth = distance3(piece.pose.at, player_);
        // Written as a negation so that a distance that is not a number is refused too.
        if (!(depth <= kReach)) return {};
        auto found = boxes_.find(piece.key.model);
        const ModelBox* box = found == boxes_.end() ? nullptr : &found->second;
        const KeyedPiece keyed{piece.key, piece.code};
        if (ray_ && box != nullptr) test_box(piece, keyed, *box);
        // answer uses the screen's result only when no box was met, so the costlier projection is
        // left out once one has been.
        if (small_box_ || other_box_) return {};
        return test_screen(piece, keyed, box, depth);
    }

    std::optional<KeyedPiece> answer() const {
        // A small piece beats a large one whose box it stands in or before, unless the ray has
        // left the large box first. With a table crossed from 3.0 to 3.9 m and a vase entered at
        // 3.2 m the vase wins; a cupboard left at 2.6 m would win over it.
        if (small_box_) {
            if (other_box_ && other_box_->crossing.exit < small_box_->crossing.entry) {
                return other_box_->piece;
            }
            return small_box_->piece;
        }
        if (thin_) {
            if (other_box_ && other_box_->crossing.exit < thin_->crossing.entry) {
                return other_box_->piece;
            }
            return thin_->piece;
        }
        if (other_box_) return other_box_->piece;
        return screen_;
    }

private:
    void test_box(const LivePiece& piece, const KeyedPiece& keyed, const ModelBox& box) {
        auto crossing = ray_hits_box(box, piece.pose, ray_->start, ray_->end);
        if (crossing) {
            // When the probe met nothing the reach is infinite, and each crossing passes.
            if (!(crossing->entry <= reach_)) return;
            std::optional<BoxCandidate>& slot = piece.kind.small ? small_box_ : other_box_;
            if (slot && !(crossing->entry < slot->crossing.entry)) return;
            // Tested before the slot is filled, so a removed piece can't push out a visible one
            // behind it.
            if (is_removed(layout_, piece.key)) return;
            slot = BoxCandidate{keyed, *crossing};
            return;
        }
        // A piece flat on a wall or a floor is found through a box widened a little.
        if (!piece.kind.small || small_box_) return;
        const Vector3& half = box.half_size;
        if (!(half.x < kThinnestHalfSize || half.y < kThinnestHalfSize ||
              half.z < kThinnestHalfSize)) {
            return;
        }
        ModelBox wide = box;
        // Only the thin sides grow: a half size of 0.005 becomes 0.02, making a 1 cm picture 4 cm
        // deep for this test. Such a hit goes to its own slot, ranked below a true hit on a small
        // box.
        wide.half_size = {std::max(half.x, kThinnestHalfSize), std::max(half.y, kThinnestHalfSize),
                          std::max(half.z, kThinnestHalfSize)};
        auto widened = ray_hits_box(wide, piece.pose, ray_->start, ray_->end);
        if (!widened || !(widened->entry <= reach_)) return;
        if (thin_ && !(widened->entry < thin_->crossing.entry)) return;
        if (is_removed(layout_, piece.key)) return;
        thin_ = BoxCandidate{keyed, *widened};
    }

    Status test_screen(const LivePiece& piece, const KeyedPiece& keyed, const ModelBox* box,
                       float depth) {
        const bool boxed = box != nullptr;
        const Vector3 reference = boxed ? box_centre_at(piece.pose, *box) : piece.pose.at;
        if (ray_) {
            const float margin = hit_piece_                    ? kHiddenPastTheHitPiece
                                 : (boxed || piece.kind.small) ? kHiddenPastTheHitBoxed
                                                               : kHiddenPastTheHit;
            // Without this, a piece behind a wall could be picked because it projects near the
            // pointer. With no hit the distance is infinite and nothing counts as hidden.
            if (distance3(ray_->start, reference) > hit_distance_ + margin) return {};
        }
        const ScreenPoint pointer = *pick_.pointer;
        for (float height : screen_heights(piece, boxed)) {
            auto shown = project_within_screen(pick_.camera,
                                               {reference.x, reference.y, reference.z + height});
            if (!shown) return fail(shown.error());
            if (!*shown) continue;
            const float offset =
                screen_offset(pointer.x, pointer.y, (*shown)->x, (*shown)->y, pick_.aspect);
            const float score = offset + kDepthWeight * depth;
            // The best score changes only when a piece is accepted below, so one that is too far
            // from the pointer or removed doesn't raise the bar for the rest.
            if (!(score < best_score_)) continue;
            bool near = false;
            if (boxed || piece.kind.small) {
                // Tighter than the limit of is_near_screen_point: 0.045 up to 2 m, 0.03 at 3 m,
                // 0.009 from 10 m on. Over a large piece that was hit it shrinks to 0.7 of that,
                // 0.021 at 3 m, so the large piece stays easy to pick.
                const float limit = std::clamp(0.09f / std::max(depth, 0.1f), 0.009f, 0.045f);
                near = offset <= limit * (hit_piece_ ? 0.7f : 1.0f);
            } else {
                // A single mark, so the call serves as a yes or no on its depth limit; the choice
                // among pieces stays with the score.
                const ScreenMark mark{true, (*shown)->x, (*shown)->y, depth};
                near = is_near_screen_point({&mark, 1}, pointer.x, pointer.y, pick_.aspect)
                           .has_value();
            }
            if (near && !is_removed(layout_, piece.key)) {
                screen_ = keyed;
                best_score_ = score;
            }
        }
        return {};
    }

    const PointerPick& pick_;
    std::span<const LayoutRow> layout_;
    const ModelBoxes& boxes_;
    Vector3 player_;
    std::optional<PointerRay> ray_;
    float hit_distance_;
    std::optional<KeyedPiece> hit_piece_;
    float reach_;
    std::optional<BoxCandidate> small_box_;
    std::optional<BoxCandidate> other_box_;
    std::optional<BoxCandidate> thin_;
    std::optional<KeyedPiece> screen_;
    // Infinite even when screen_ starts as the piece that was hit, so the first small piece near
    // enough replaces it.
    float best_score_ = std::numeric_limits<float>::infinity();
};

}  // namespace

// Probes first, then tests the pieces, and sets the aim at the end. A failure on the way leaves
// the previous aim in place. Without a camera there is no ray, and the screen test alone decides.
Status find_aimed_piece(PointerPick& pick, const EditingPlace& place, HomeWorld& world,
                        std::span<const LayoutRow> layout, float pointer_x, float pointer_y) {
    pick.pointer = ScreenPoint{pointer_x, pointer_y};
    auto ped = get_player_ped();
    if (!ped) return fail(ped.error());
    auto player = get_entity_position(*ped);
    if (!player) return fail(player.error());

    std::optional<PointerRay> ray;
    if (pick.camera) ray = make_pointer_ray(*pick.camera, pointer_x, pointer_y, kReach);
    float hit_distance = std::numeric_limits<float>::infinity();
    std::optional<KeyedPiece> hit_piece;
    if (ray) {
        // Cleared before the probe, so that an earlier hit doesn't outlast a probe that meets no
        // piece.
        pick.ray_hit.reset();
        auto probe = probe_ray(ray->start, ray->end, *ped, 0);
        if (!probe) return fail(probe.error());
        if (*probe) {
            // Kept even when what was met is no piece: a wall still hides what lies behind it.
            hit_distance = distance3(ray->start, (*probe)->point);
            const EntityHandle entity = (*probe)->entity;
            auto present = entity.is_none() ? Result<bool>(false) : is_entity_present(entity);
            if (!present) return fail(present.error());
            if (*present) {
                auto recognised = recognise_entity(world, place, entity);
                if (!recognised) return fail(recognised.error());
                const std::optional<LivePiece> live =
                    *recognised ? find_live_piece(world, (*recognised)->key) : std::nullopt;
                // A piece out of the player's reach or removed in the layout is not taken as the
                // hit, though its distance still limits the tests below.
                if (live && distance3(live->pose.at, *player) <= kReach &&
                    !is_removed(layout, (*recognised)->key)) {
                    pick.ray_hit = RayHit{**recognised, entity};
                    // A small piece met directly is final, and the other pieces are not examined.
                    if (live->kind.small) {
                        pick.aimed = **recognised;
                        return {};
                    }
                    // The piece met is the answer unless a small piece on it is aimed at.
                    hit_piece = **recognised;
                }
            }
        }
    }

    Pick chosen(pick, layout, world.model_boxes, *player, ray, hit_distance, hit_piece);
    // Runs after the probe, which may have added a yard object to this list; that object is then
    // examined like the others.
    for (const LivePiece& piece : world.live_pieces) {
        if (Status examined = chosen.examine(piece); !examined) return examined;
    }
    for (const VariantGroup& group : world.variant_groups) {
        for (size_t index = 1; index < group.members.size(); ++index) {
            if (Status examined = chosen.examine(group.members[index]); !examined) return examined;
        }
    }
    // May be none, which clears the previous aim.
    pick.aimed = chosen.answer();
    return {};
}

}  // namespace marrowick
