// The queries of the current home's pieces: look-ups by key, the placement test, the entities
// that show a piece and what the game tells of them, model boxes and the size rule for copies,
// and whether a saved edit already shows.
#include <algorithm>
#include <array>
#include <cmath>

#include "built/model_hides.hpp"
#include "home/world/home_world.hpp"
#include "lib/known_build.hpp"
#include "natives/entity_queries.hpp"
#include "natives/model_extents.hpp"
#include "natives/native_answers.hpp"
#include "natives/position_cells.hpp"
#include "natives/probe.hpp"

namespace marrowick {
namespace {

// Both limits of is_same_placement are strict: a piece exactly 0.035 away, or turned by exactly
// one degree, counts as moved.
constexpr float kSamePlacementDistance = 0.035f;
constexpr float kSamePlacementDegrees = 1.0f;
// The ray of probe_piece_entity runs from this far above the piece's position to kProbeBelow under
// it, so a piece at height 10 is sought from 11.2 down to 9.7.
constexpr float kProbeAbove = 1.2f;
constexpr float kProbeBelow = 0.3f;
constexpr uint32_t kProbeEverything = 7;
constexpr float kProbedPieceDistance = 0.2f;
// A set object that was taken away has to be farther than this from its built position, besides
// being invisible, before the removal counts as confirmed.
constexpr float kRemovedObjectDistance = 5.0f;

// Added pieces that may stand in no room of their interior and still show: the gym's equipment.
constexpr std::array<uint64_t, 5> kRoomlessModels{0x97e36ecf6715b6d0, 0x09e01cc0ad6cdb41,
                                                  0xb824137e01b61cbe, 0x851692f791f98f22,
                                                  0x8c70002e3fc3f2a3};

// Presence is asked before the model, so an entity that no longer exists answers false. Only a
// native that fails gives an error, and callers pass that on instead of reading it as "not ours".
Result<bool> is_entity_of_model(EntityHandle entity, uint64_t model) {
    auto present = is_entity_present(entity);
    if (!present) return fail(present.error());
    if (!*present) return false;
    auto found = get_entity_model(entity);
    if (!found) return fail(found.error());
    return is_same_model_hash(*found, model);
}

// An entity that should show the edit's pose: placed so and visible, and in a room of its
// interior (outside every interior for an outdoor piece).
Result<bool> shows_at(const HomeWorld& world, const PieceKey& key, EntityHandle entity,
                      const Pose& edit) {
    auto pose = read_entity_pose(entity);
    if (!pose) return fail(pose.error());
    if (!is_same_placement(*pose, edit)) return false;
    auto visible = is_entity_visible(entity);
    if (!visible) return fail(visible.error());
    if (!*visible) return false;
    // The outdoor anchor is compared with the piece's own room point, so an outdoor piece must
    // report interior 0; the room test below is for the pieces of an interior.
    if (world.outdoor_anchor && *world.outdoor_anchor == key.room_point) {
        auto interior = get_entity_interior(entity);
        if (!interior) return fail(interior.error());
        return *interior == 0;
    }
    auto room = get_entity_room(entity);
    if (!room) return fail(room.error());
    if (*room != 0) return true;
    // Without a room only an added piece (non-zero instance id) of a listed model still has a
    // chance; a piece the game built is refused here whatever its model.
    if (key.instance_id == 0 || std::find(kRoomlessModels.begin(), kRoomlessModels.end(),
                                          key.model) == kRoomlessModels.end()) {
        return false;
    }
    auto home = get_interior_at(key.room_point);
    if (!home) return fail(home.error());
    // Zero means that no interior was found at the room point. Without this line an edit position
    // that is also in no interior would compare equal, 0 with 0, and pass.
    if (*home == 0) return false;
    auto there = get_interior_at(edit.at);
    if (!there) return fail(there.error());
    return *there == *home;
}

// The comparison is exact, without the tolerance of is_same_placement: an edit 0.01 beside the
// built position is a move and needs a copy, and only the untouched built pose means "no change".
bool is_own_place(const PieceKey& key, const Pose& edit) {
    return edit.at == key.position && edit.heading_degrees == key.heading_degrees;
}

// A piece the game built: shown where it was built while no hide of ours stands there, shown
// elsewhere by its copy, removed by a hide with no entity left at the spot.
Result<bool> is_built_edit_confirmed(const HomeWorld& world, const LivePiece& piece,
                                     const PieceKey& key, const std::optional<Pose>& edit) {
    // A removal needs both signs: the hide is registered at the built position, and the probe
    // finds no entity. A piece that still carries an entity is therefore not yet confirmed as
    // removed.
    if (!edit) {
        if (!is_model_hidden_at(key.model, key.position)) return false;
        return !probe_piece_entity(piece).has_value();
    }
    if (is_own_place(key, *edit)) return !is_model_hidden_at(key.model, key.position);
    if (!piece.entity) return false;
    auto ours = is_entity_of_model(*piece.entity, key.model);
    if (!ours) return fail(ours.error());
    if (!*ours) return false;
    return shows_at(world, key, *piece.entity, *edit);
}

}  // namespace

// The first match is returned as a copy, so changing it does not change the world's list.
std::optional<LivePiece> find_live_piece(const HomeWorld& world, const PieceKey& key) {
    for (const LivePiece& piece : world.live_pieces) {
        if (matches_piece_key(piece.key, key)) return piece;
    }
    return std::nullopt;
}

std::optional<ChangedPiece> find_changed_piece(const HomeWorld& world, const PieceKey& key) {
    for (const ChangedPiece& changed : world.changed_pieces) {
        if (matches_piece_key(changed.piece.key, key)) return changed;
    }
    return std::nullopt;
}

// Comparing the first member is enough, because group_variants gives every member of a group the
// leader's key. A piece that is in no group counts as its own single variant.
size_t count_piece_variants(const HomeWorld& world, const PieceKey& key) {
    for (const VariantGroup& group : world.variant_groups) {
        if (!group.members.empty() && matches_piece_key(group.members.front().key, key)) {
            return group.members.size();
        }
    }
    return 1;
}

// Headings are compared around the circle. For 359.5 and 0.2 the difference 359.3 plus 180 leaves
// 179.3 after the modulo, which is 0.7 from 180, so they are the same. fmod keeps the sign of its
// first argument, hence the 360 added to a negative result. The negated distance test also refuses
// a distance that is not a number.
bool is_same_placement(const Pose& a, const Pose& b) {
    if (!(distance3(a.at, b.at) < kSamePlacementDistance)) return false;
    float d = std::fmod(a.heading_degrees - b.heading_degrees + 180.0f, 360.0f);
    if (d < 0) d += 360.0f;
    return std::fabs(d - 180.0f) < kSamePlacementDegrees;
}

Result<Pose> read_entity_pose(EntityHandle entity) {
    auto at = get_entity_position(entity);
    if (!at) return fail(at.error());
    auto heading = get_entity_heading_degrees(entity);
    if (!heading) return fail(heading.error());
    return Pose{*at, *heading};
}

// Tells whether the program may treat an entity as a piece of the model: it must exist, have the
// model, and get a no from all three natives of the loop. The first yes ends the calls.
Result<bool> is_usable_piece_entity(EntityHandle entity, uint64_t model) {
    if (entity.is_none()) return false;
    auto ours = is_entity_of_model(entity, model);
    if (!ours || !*ours) return ours;
    for (uint64_t hash :
         {kDoorObjectNative.hash, kAttachedNative.hash, kMissionObjectNative.hash}) {
        auto yes = call_native_bool(hash, entity_cells(entity));
        if (!yes) return fail(yes.error());
        if (*yes) return false;
    }
    return true;
}

// An entity already noted on the piece is returned without asking the game. Otherwise the ray must
// hit an entity of the piece's model whose own position is within 0.2 of the built one, so a
// neighbour of the same model is not taken for it. Failures of natives end as "nothing found".
std::optional<EntityHandle> probe_piece_entity(const LivePiece& piece) {
    if (piece.entity) return piece.entity;
    const Vector3 at = piece.key.position;
    auto hit = probe_ray({at.x, at.y, at.z + kProbeAbove}, {at.x, at.y, at.z - kProbeBelow}, {},
                         kProbeEverything);
    if (!hit || !*hit || (*hit)->entity.is_none()) return std::nullopt;
    const EntityHandle entity = (*hit)->entity;
    auto ours = is_entity_of_model(entity, piece.key.model);
    if (!ours || !*ours) return std::nullopt;
    auto position = get_entity_position(entity);
    if (!position || distance3(*position, at) > kProbedPieceDistance) return std::nullopt;
    return entity;
}

// A model whose extents cannot be read or are refused gets no entry, so it is asked for again at
// the next call, and users of the map must handle an absent box.
void cache_model_box(HomeWorld& world, uint64_t model) {
    if (world.model_boxes.contains(model)) return;
    auto extents = get_model_extents(static_cast<uint32_t>(model));
    if (!extents || !*extents) return;
    const Vector3 low = (*extents)->minimum;
    const Vector3 high = (*extents)->maximum;
    for (auto [min, max] : {std::pair{low.x, high.x}, {low.y, high.y}, {low.z, high.z}}) {
        // On each axis the box must have a positive length of at most 6 and lie between -8 and 8.
        // Written as a negation, the test also refuses values that are not numbers.
        if (!(max - min <= 6 && max <= 8 && min >= -8 && max > min)) return;
    }
    // The centre is relative to the model's origin: an x range from -0.5 to 1.5 gives centre 0.5
    // and half size 1.
    world.model_boxes[model] =
        ModelBox{{(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2},
                 {(high.x - low.x) / 2, (high.y - low.y) / 2, (high.z - low.z) / 2}};
}

bool fits_stand_in_size(const ModelBox& box, std::string_view kind, bool small) {
    static constexpr std::string_view kFitting[] = {
        "Pot",     "Hat",      "Rug",       "Bag",          "Vase",    "Desk",    "Plant",
        "Shoes",   "Table",    "Bench",     "Candle",       "Mirror",  "Basket",  "Picture",
        "Clothes", "Painting", "Sculpture", "Refrigerator", "Cabinet", "Shelving"};
    const Vector3& half = box.half_size;
    const bool within = half.x <= 1.25f && half.y <= 1.25f && half.z <= 1.25f;
    if (std::find(std::begin(kFitting), std::end(kFitting), kind) != std::end(kFitting) && within) {
        return true;
    }
    // Long, shallow furniture gets a second chance: a Shelving with half sizes 1.5, 0.4 and 1
    // passes here, whichever horizontal axis is the long one, while a Desk of that size is
    // refused.
    if (kind == "Cabinet" || kind == "Shelving") {
        return std::max(half.x, half.y) <= 1.6f && std::min(half.x, half.y) <= 0.5f &&
               half.z <= 1.25f;
    }
    return (small || kind == "Box" || kind == "Case") && half.x <= 0.5f && half.y <= 0.5f &&
           half.z <= 0.5f;
}

Result<bool> is_piece_edit_confirmed(const HomeWorld& world, const PieceKey& key,
                                     const std::optional<Pose>& edit) {
    // The removal of an added piece is confirmed by absence: neither a change record nor a live
    // piece may match. It must be tested before the look-up below, where a piece that is not found
    // means "not confirmed".
    if (key.instance_id != 0 && !edit) {
        return !find_changed_piece(world, key) && !find_live_piece(world, key);
    }
    auto piece = find_live_piece(world, key);
    if (!piece) return false;
    if (piece->static_entity) {
        const EntityHandle entity = *piece->static_entity;
        auto ours = is_entity_of_model(entity, key.model);
        if (!ours) return fail(ours.error());
        if (!*ours) return false;
        auto visible = is_entity_visible(entity);
        if (!visible) return fail(visible.error());
        // The original of a static set member must be visible exactly when the edit is its built
        // pose. For a move elsewhere or a removal it must be invisible, and the hide and the copy
        // are then checked as for an own piece.
        if (*visible != (edit && is_own_place(key, *edit))) return false;
        return is_built_edit_confirmed(world, *piece, key, edit);
    }
    if (key.tag == kOwnListTag) return is_built_edit_confirmed(world, *piece, key, edit);
    // An object of an entity set: moved itself, or hidden and put away for a removal.
    if (!piece->entity) return false;
    const EntityHandle entity = *piece->entity;
    auto ours = is_entity_of_model(entity, key.model);
    if (!ours) return fail(ours.error());
    if (!*ours) return false;
    if (edit) return shows_at(world, key, entity, *edit);
    auto visible = is_entity_visible(entity);
    if (!visible) return fail(visible.error());
    if (*visible) return false;
    auto position = get_entity_position(entity);
    if (!position) return fail(position.error());
    return distance3(*position, key.position) > kRemovedObjectDistance;
}

}  // namespace marrowick
