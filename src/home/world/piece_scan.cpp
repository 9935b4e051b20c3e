// The scan of the current interior into live pieces: its own entities and the members of its
// active entity sets, classified and matched with the change records, the stacked variants
// grouped, and the list installed.
//
// Sections:
//   1. Kinds and the places of a model
//   2. The interior's own entities
//   3. The members of the active entity sets
//   4. Variants
//   5. The scan and the installing of a list

#include <algorithm>

#include "built/model_hides.hpp"
#include "home/world/home_world.hpp"
#include "interiors/interior_pool.hpp"
#include "interiors/set_entities.hpp"
#include "language/translations.hpp"
#include "lib/known_build.hpp"
#include "natives/entity_queries.hpp"
#include "natives/native_answers.hpp"
#include "natives/position_cells.hpp"

namespace marrowick {
namespace {

// ---- 1. Kinds and the places of a model -------------------------------------------------------

constexpr float kStackDistance = 0.35f;
// Set objects of one model first seen this close together are all left out of the scan, see
// has_twin.
constexpr float kTwinDistance = 0.1f;
// How far a scanned position may differ from the recorded one and still find its change record;
// the limit itself no longer matches.
constexpr float kRecordDistance = 0.04f;
// Half sizes, so a variant may measure up to 0.6 on each axis. prepare_live_pieces applies the
// same limit to decide whether a "Box" stays small.
constexpr float kMostVariantHalfSize = 0.3f;
constexpr float kMostVariantCentreOffset = 0.2f;
// Measured from the group's first member, not between neighbours, so it bounds how far a chain of
// stacked pieces may reach.
constexpr float kMostVariantSpread = 1.5f;
constexpr size_t kMostVariants = 32;

// The home whose drinks fridge the furnishings would call otherwise.
constexpr Vector3 kFridgeHome{-2353.32f, -5531.1f, 7.0f};
constexpr uint64_t kFridgeModel = 0xa70d57cbc99e2931;

struct BuiltInKind {
    uint64_t model;
    std::string_view kind;
    // Only small pieces of the interior's own list can become variants, and fits_stand_in_size
    // accepts a small piece of any kind up to half a unit of half size.
    bool small;
};

// Models of the game's interiors that furnishings.tsv may not name; its rows win.
constexpr BuiltInKind kBuiltInKinds[] = {
    {0x80f5a6dc3172abfa, "Cabinet", false}, {0x85a3a9987097fa86, "Rug", false},
    {0x8bd9f1b7832c0149, "Towel", true},    {0x8c38c36d114000e4, "Towel", true},
    {0x5a820bce447390fa, "Towel", true},    {0x8dea6ff6a361a845, "Sculpture", false},
    {0x99b04448d891e0e5, "Clutter", true},  {0xb4ddb06ec920049e, "Cart", false},
    {0xd7d644cc688addc1, "Clothes", false},
};

// A model without a kind is no furniture for the scan: its entities are neither listed nor counted
// among the positions, so they cannot make a neighbour look stacked.
std::optional<FurnitureKind> kind_of_model(uint64_t model) {
    if (auto kind = find_furnishing_kind(model)) return kind;
    for (const BuiltInKind& built_in : kBuiltInKinds) {
        if (built_in.model == model) return FurnitureKind{built_in.kind, built_in.small};
    }
    return std::nullopt;
}

// Every position at which a model was met in this scan, own entities and set members alike,
// sorted by model once all are met.
using ModelPositions = std::vector<ModelPosition>;

// Compares the model alone. The sort in scan_home_pieces and the equal_range in count_near must
// both use this order, or the range found would be wrong.
bool is_before_model(const ModelPosition& a, const ModelPosition& b) {
    return a.model < b.model;
}

// Needs the positions sorted by model, so it may be called only after the whole interior was read.
// The piece asked about is counted too: 1 means that it stands alone, 2 that one more of its model
// is within 0.35.
size_t count_near(const ModelPositions& positions, uint64_t model, const Vector3& at) {
    const auto [first, last] = std::equal_range(positions.begin(), positions.end(),
                                                ModelPosition{model, {}}, is_before_model);
    return static_cast<size_t>(std::count_if(first, last, [&](const ModelPosition& each) {
        return distance3(each.at, at) <= kStackDistance;
    }));
}

// The first change record of a built piece or set member at this spot.
const ChangedPiece* find_record_at(const HomeWorld& world, const PieceKey& key) {
    // Heading plays no part in the match, and added pieces are passed over by their instance id.
    // The pointer returned points into the world's list, so it holds only until that list changes.
    for (const ChangedPiece& changed : world.changed_pieces) {
        const PieceKey& recorded = changed.piece.key;
        if (recorded.room_point == key.room_point && recorded.instance_id == 0 &&
            recorded.tag == key.tag && recorded.model == key.model &&
            distance3(recorded.position, key.position) < kRecordDistance) {
            return &changed;
        }
    }
    return nullptr;
}

// Unlike find_record_at this uses the common key match and can also find the record of an added
// piece.
bool has_record(const HomeWorld& world, const PieceKey& key) {
    return std::any_of(
        world.changed_pieces.begin(), world.changed_pieces.end(),
        [&](const ChangedPiece& changed) { return matches_piece_key(changed.piece.key, key); });
}

// What the steps of one scan share. World and storage are references, so the object lives no
// longer than the call that made it.
struct Scan {
    HomeWorld& world;
    PieceScanStorage& storage;
    Vector3 anchor;
    bool filtered = false;  // only the layout's models, `storage.models`, are scanned

    bool is_filtered_out(uint64_t model) const {
        // The search needs the models sorted, which scan_home_pieces does before the first entity
        // is looked at. A model listed twice does no harm.
        return filtered && !std::binary_search(storage.models.begin(), storage.models.end(), model);
    }
};

// ---- 2. The interior's own entities -----------------------------------------------------------

void add_own_entities(Scan& scan, const InteriorEntities& entities) {
    const Transform interior{entities.rotation, entities.position};
    for (const InteriorEntity& entity : entities.entities) {
        if (scan.is_filtered_out(entity.model)) continue;
        std::optional<FurnitureKind> kind;
        if (scan.anchor == kFridgeHome && entity.model == kFridgeModel) {
            kind = FurnitureKind{"Refrigerator", false};
        } else {
            kind = kind_of_model(entity.model);
        }
        if (!kind) continue;
        // The entity's transform is relative to the interior; composed with the interior's own it
        // gives the world pose that keys, records and distances use.
        const Pose placed = compose_pose(interior, Transform{entity.rotation, entity.position});
        scan.storage.positions.push_back({entity.model, placed.at});
        const PieceKey key{placed.at,  placed.heading_degrees, 0, entity.model, scan.anchor,
                           kOwnListTag};
        LivePiece piece{std::nullopt, std::nullopt, *kind, key, entity.tag, placed};
        // With a record the piece takes over the entity made for it and shows the target as its
        // pose, while the key keeps the built place by which the piece is found again. A record
        // without a target, a removal, leaves the built pose.
        if (const ChangedPiece* record = find_record_at(scan.world, key)) {
            piece.entity = record->piece.entity;
            if (record->target) piece.pose = *record->target;
        }
        scan.storage.pieces.push_back(std::move(piece));
    }
}

// ---- 3. The members of the active entity sets -------------------------------------------------

bool has_twin(std::span<const SetEntityState> states, const SetEntityState& state) {
    const auto twins = std::count_if(states.begin(), states.end(), [&](const SetEntityState& each) {
        return each.model == state.model &&
               distance3(each.first_seen, state.first_seen) <= kTwinDistance;
    });
    // The state itself is in the list and counts once, so two means there is another one beside
    // it. Each of a close pair finds the other, and both are dropped.
    return twins >= 2;
}

// An empty success also stands for a member that was passed over; only a failing read from the
// game is an error, and it ends the scan.
Status add_set_member(Scan& scan, uint32_t set, std::span<const SetEntityState> states,
                      const SetEntityState& state) {
    if (scan.is_filtered_out(state.model)) return {};
    const std::optional<FurnitureKind> kind = kind_of_model(state.model);
    if (!kind) return {};
    // Counted before the checks below, so a member that is dropped later still makes an own piece
    // beside it count as stacked. The first seen position is used because a set object may since
    // have been moved.
    scan.storage.positions.push_back({state.model, state.first_seen});
    auto usable = is_usable_piece_entity(state.entity, state.model);
    if (!usable) return fail(usable.error());
    if (!*usable) return {};
    auto type = get_entity_kind(state.entity);
    if (!type) return fail(type.error());
    if (*type == EntityKind::Other) return {};
    // An object is moved itself and goes into `entity`. Another accepted kind is static: the
    // original goes into `static_entity`, and `entity` is left for its copy.
    const bool object = *type == EntityKind::Object;
    if (object && has_twin(states, state)) return {};
    auto pose = read_entity_pose(state.entity);
    if (!pose) return fail(pose.error());
    auto code = call_native_cell(kObjectModelNative, entity_cells(state.entity));
    if (!code) return fail(code.error());

    LivePiece piece{
        std::nullopt,
        std::nullopt,
        *kind,
        PieceKey{state.first_seen, pose->heading_degrees, 0, state.model, scan.anchor, set},
        static_cast<uint32_t>(*code),
        *pose};
    if (const ChangedPiece* record = find_record_at(scan.world, piece.key)) {
        // The new key holds the heading the entity has now, which for a moved object is no longer
        // the built one. The recorded key brings the original heading back, so the piece keeps its
        // identity after a move.
        piece.key = record->piece.key;
        piece.code = record->piece.code;
        // Skips a member whose record is of the other sort: an object whose record names a static
        // entity, or a static member whose record names none. Using such a record would put the
        // entity into the wrong field.
        if (record->piece.static_entity.has_value() == object) return {};
        if (!object) {
            piece.static_entity = state.entity;
            piece.entity = record->piece.entity;
            // A static member shows where its copy was sent, or its built place when the record is
            // a removal. A moved object needs no such step, as its pose was read from the entity
            // itself.
            piece.pose =
                record->target.value_or(Pose{piece.key.position, piece.key.heading_degrees});
        } else {
            piece.entity = state.entity;
        }
    } else {
        // Without a record an invisible member is not offered as a piece. With a record it stays
        // in the list, since the invisibility can come from the program's own change and the piece
        // must remain available to be put back.
        auto visible = is_entity_visible(state.entity);
        if (!visible) return fail(visible.error());
        if (!*visible) return {};
        if (object) {
            piece.entity = state.entity;
        } else {
            piece.static_entity = state.entity;
            piece.pose = Pose{piece.key.position, pose->heading_degrees};
        }
    }
    scan.storage.pieces.push_back(std::move(piece));
    return {};
}

Status add_set_members(Scan& scan, uint32_t interior, std::span<const uint32_t> sets) {
    std::vector<SetEntityState>& states = scan.storage.members;
    for (uint32_t set : sets) {
        if (Status read = read_set_entities_into(states, scan.storage.member_reads, interior, set,
                                                 kMostSetEntities);
            !read) {
            return read;
        }
        for (const SetEntityState& state : states) {
            // The number of the set becomes the tag of the key, so the same model at the same spot
            // in two sets gives two different pieces.
            if (Status added = add_set_member(scan, set, states, state); !added) return added;
        }
    }
    return {};
}

// ---- 4. Variants ------------------------------------------------------------------------------

bool is_variant_candidate(Scan& scan, const LivePiece& piece) {
    if (piece.key.tag != kOwnListTag || !piece.kind.small) return false;
    // A piece with no other of its model near needs no group; scan_home_pieces keeps it directly.
    // Set members are among the positions too, so the neighbour may be one of them.
    if (count_near(scan.storage.positions, piece.key.model, piece.key.position) == 1) return false;
    cache_model_box(scan.world, piece.key.model);
    auto box = scan.world.model_boxes.find(piece.key.model);
    // Without a known box the size cannot be judged, so the piece is no candidate. As it is also
    // not alone, it does not reach the list at all.
    if (box == scan.world.model_boxes.end()) return false;
    const Vector3& half = box->second.half_size;
    return half.x <= kMostVariantHalfSize && half.y <= kMostVariantHalfSize &&
           half.z <= kMostVariantHalfSize &&
           distance3(box->second.centre, {}) <= kMostVariantCentreOffset;
}

// Accepts 2 to 32 members that form a complete stack. A chain of six steps of 0.3 ends 1.8 from
// the leader and is refused.
bool is_group_accepted(const ModelPositions& positions, const std::vector<LivePiece>& group) {
    if (group.size() < 2 || group.size() > kMostVariants) return false;
    const Vector3 leader = group.front().pose.at;
    for (const LivePiece& member : group) {
        if (distance3(member.pose.at, leader) > kMostVariantSpread) return false;
        const auto members_near =
            std::count_if(group.begin(), group.end(), [&](const LivePiece& other) {
                return distance3(other.pose.at, member.pose.at) <= kStackDistance;
            });
        // Every position of the model near a member must belong to the group. Two pieces with a
        // set member of their model beside them count 3 positions but 2 members, so the group is
        // refused rather than leaving one out.
        if (count_near(positions, member.key.model, member.pose.at) !=
            static_cast<size_t>(members_near)) {
            return false;
        }
    }
    return true;
}

// The candidates grouped by stacking: a group grows by every remaining candidate of its model
// near any member. Only the accepted groups are kept, the first `group_count` of the storage's
// groups, each member with the leader's key; the candidates are used up.
void group_variants(PieceScanStorage& storage) {
    const ModelPositions& positions = storage.positions;
    std::vector<LivePiece>& remaining = storage.candidates;
    std::vector<LivePiece>& group = storage.group;
    storage.group_count = 0;
    while (!remaining.empty()) {
        group.clear();
        group.push_back(remaining.front());
        remaining.erase(remaining.begin());
        // The group grows while it is walked, so the loop goes by index until no member brings in
        // another. Pieces at 0, 0.3 and 0.6 end up together although the outer two are more than
        // 0.35 apart.
        for (size_t grown = 0; grown < group.size(); ++grown) {
            // Taken as copies, because the push_back below can move the group's storage and a
            // reference into it would then be invalid.
            const Vector3 at = group[grown].pose.at;
            const uint64_t model = group[grown].key.model;
            for (auto each = remaining.begin(); each != remaining.end();) {
                if (each->key.model == model && distance3(each->pose.at, at) <= kStackDistance) {
                    group.push_back(std::move(*each));
                    each = remaining.erase(each);
                } else {
                    ++each;
                }
            }
        }
        // The members of a refused group are already out of the candidates, so the outer loop
        // still ends. They get no entry in the list, since stacked pieces enter it only through a
        // group.
        if (!is_group_accepted(positions, group)) continue;
        // With one key for all, a change to any variant is recorded under the leader, and a
        // look-up by key finds the group from its first member.
        for (LivePiece& member : group) {
            member.key = group.front().key;
            member.code = group.front().code;
        }
        // The groups' vectors stay allocated between scans. Only `group_count` tells how many are
        // in use; what lies beyond it is left over and must not be read.
        if (storage.group_count == storage.groups.size()) storage.groups.emplace_back();
        storage.groups[storage.group_count++].members.assign(group.begin(), group.end());
    }
}

// The live pieces made ready to be installed: with the added pieces of the change records, each
// model's box asked for, a "Box" without a small box no longer small, and the static entities
// that no copy can stand in for dropped.
void prepare_live_pieces(HomeWorld& world, Vector3 anchor, std::vector<LivePiece>& pieces) {
    // Added pieces are not part of the interior, so the scan cannot meet them; they come from the
    // records of this room point. One without a target has been deleted and is left out.
    for (const ChangedPiece& changed : world.changed_pieces) {
        if (changed.piece.key.instance_id == 0 || !(changed.piece.key.room_point == anchor) ||
            !changed.target) {
            continue;
        }
        LivePiece added = changed.piece;
        added.pose = *changed.target;
        pieces.push_back(std::move(added));
    }
    // All boxes have to be asked for before the two steps below, which only look them up and take
    // an absent box as unsuitable.
    for (const LivePiece& piece : pieces)
        cache_model_box(world, piece.key.model);
    for (LivePiece& piece : pieces) {
        // A "Box" with a half size of 0.35 on one axis loses the mark, one with 0.3 keeps it.
        // Other kinds keep what their table says.
        if (piece.kind.name != "Box") continue;
        auto box = world.model_boxes.find(piece.key.model);
        if (box == world.model_boxes.end()) {
            piece.kind.small = false;
            continue;
        }
        const Vector3& half = box->second.half_size;
        if (half.x > kMostVariantHalfSize || half.y > kMostVariantHalfSize ||
            half.z > kMostVariantHalfSize) {
            piece.kind.small = false;
        }
    }
    std::erase_if(pieces, [&](const LivePiece& piece) {
        if (!piece.static_entity) return false;
        auto box = world.model_boxes.find(piece.key.model);
        return box == world.model_boxes.end() ||
               !fits_stand_in_size(box->second, piece.kind.name, piece.kind.small);
    });
}

// This scan's groups as the world's, copied only where they differ from the last scan's.
void install_variant_groups(HomeWorld& world, const PieceScanStorage& storage) {
    const std::span<const VariantGroup> groups(storage.groups.data(), storage.group_count);
    // With both ends given the comparison also covers the number of groups, so a shorter or longer
    // list counts as different.
    if (std::equal(groups.begin(), groups.end(), world.variant_groups.begin(),
                   world.variant_groups.end())) {
        return;
    }
    world.variant_groups.assign(groups.begin(), groups.end());
}

}  // namespace

// ---- 5. The scan and the installing of a list -------------------------------------------------

Status scan_home_pieces(HomeWorld& world, uint64_t image_base, uint32_t interior, Vector3 anchor,
                        std::optional<std::span<const LayoutRow>> layout) {
    // The buffers belong to the world and are used again by each scan, which is why every list is
    // cleared before it is filled. The world's own pieces and anchor are replaced only at the end,
    // so a scan that fails leaves them as they were.
    PieceScanStorage& storage = world.scan_storage;
    auto sets = read_interior_sets_into(storage.sets, image_base, interior);
    if (!sets) return fail(sets.error());
    if (!*sets) return fail(std::string(tr("Waiting for furniture")));
    // From here on a failure leaves the world without variant groups.
    const auto failed = [&](Status status) {
        // The pieces of the last good scan stay after a failure, but without their groups, so
        // count_piece_variants then answers 1 for each of them.
        world.variant_groups.clear();
        return status;
    };

    Scan scan{world, storage, anchor, layout.has_value()};
    storage.models.clear();
    if (layout) {
        // Only rows of built pieces at this room point matter here; added pieces are brought in
        // from the change records by prepare_live_pieces.
        for (const LayoutRow& row : *layout) {
            if (row.key.instance_id == 0 && row.key.room_point == anchor) {
                storage.models.push_back(row.key.model);
            }
        }
        std::sort(storage.models.begin(), storage.models.end());
    }
    storage.pieces.clear();
    storage.positions.clear();
    storage.group_count = 0;
    // A layout without such a row has nothing to look for, so the interior's entities are not
    // read. The world is still brought up to date: no groups, and a list made of the added pieces
    // alone.
    if (scan.filtered && storage.models.empty()) {
        install_variant_groups(world, storage);
        storage.kept.clear();
        prepare_live_pieces(world, anchor, storage.kept);
        world.anchor = anchor;
        if (world.live_pieces != storage.kept) world.live_pieces = storage.kept;
        return {};
    }

    auto entities =
        read_interior_entities_into(storage.entities, storage.addresses, image_base, interior);
    if (!entities) return failed(fail(entities.error()));
    if (!*entities) return failed(fail(std::string(tr("Waiting for furniture"))));
    add_own_entities(scan, storage.entities);
    if (Status added = add_set_members(scan, interior, storage.sets.active); !added) {
        return failed(added);
    }
    // Must stand after both kinds of entities are collected and before the first count_near:
    // sorted earlier, the positions of the set members would be out of order at the end.
    std::sort(storage.positions.begin(), storage.positions.end(), is_before_model);

    storage.candidates.clear();
    for (const LivePiece& piece : storage.pieces) {
        // Copied, not moved, because the next loop still reads the same pieces.
        if (is_variant_candidate(scan, piece)) storage.candidates.push_back(piece);
    }
    storage.kept.clear();
    for (LivePiece& piece : storage.pieces) {
        // Set objects are kept without further tests. Own pieces and static members must have no
        // other of their model near, and be either recorded or free of a hide, because a hidden
        // piece without a record has nothing to show.
        const bool alone = piece.key.tag != kOwnListTag && !piece.static_entity;
        if (alone || (count_near(storage.positions, piece.key.model, piece.key.position) == 1 &&
                      (has_record(world, piece.key) ||
                       !is_model_hidden_near(piece.key.model, piece.key.position)))) {
            storage.kept.push_back(piece);
        }
    }
    group_variants(storage);
    // The groups that a hide of the program does not cover (or that a change record names) stay,
    // moved to the front with their storage; the others give theirs to a later scan.
    size_t shown = 0;
    // Kept groups close up at the front. With A hidden and B and C shown, B changes places with A,
    // then C with A, giving B, C, A and a count of 2. `shown` never passes `index`, so no group is
    // overwritten before it was looked at.
    for (size_t index = 0; index < storage.group_count; ++index) {
        const std::vector<LivePiece>& members = storage.groups[index].members;
        const LivePiece& leader = members.front();
        const bool hidden =
            std::any_of(members.begin(), members.end(), [](const LivePiece& member) {
                return is_model_hidden_near(member.key.model, member.pose.at);
            });
        if (has_record(world, leader.key) || !hidden) {
            // The leader alone stands for the whole group in the list; the other members are
            // reachable only through the variant groups.
            storage.kept.push_back(leader);
            std::swap(storage.groups[shown].members, storage.groups[index].members);
            ++shown;
        }
    }
    // Must be set before the install, which reads this count to know where the kept groups end.
    storage.group_count = shown;
    install_variant_groups(world, storage);
    prepare_live_pieces(world, anchor, storage.kept);
    world.anchor = anchor;
    if (world.live_pieces != storage.kept) world.live_pieces = storage.kept;
    return {};
}

// Installs a list made elsewhere without scanning. The added pieces of the change records are
// appended here with no check for duplicates, so the list passed must not contain them already.
// The variant groups stay as they are.
void replace_live_pieces(HomeWorld& world, Vector3 anchor, std::vector<LivePiece> pieces) {
    prepare_live_pieces(world, anchor, pieces);
    world.anchor = anchor;
    world.live_pieces = std::move(pieces);
}

}  // namespace marrowick
