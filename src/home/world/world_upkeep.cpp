/*
 * Keeps the home's records in step with the entities that stand in the game. All of it works on
 * one HomeWorld, whose live pieces, changed-piece records, pending creation and outdoor anchor
 * must agree with one another. A finished creation is matched to the pending piece through its
 * record, then either taken into both lists or deleted. Outdoors, the live list is rebuilt from
 * layout rows, with entity searches that go from remembered handles to probes. Leaving a place
 * reverts the records that belong to neither kept room point.
 */
#include "home/world/world_upkeep.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "built/model_hides.hpp"
#include "home/world/piece_moves.hpp"
#include "language/translations.hpp"
#include "lib/log.hpp"
#include "lot_placement/placement_checks.hpp"
#include "making/creation_tasks.hpp"
#include "natives/entity_actions.hpp"
#include "natives/entity_queries.hpp"
#include "natives/probe.hpp"
#include "props/furnishings.hpp"

namespace marrowick {
namespace {

// Two tolerances: kSameSpot compares two stored keys and includes its limit, kEntityNear compares
// a key with where an entity really stands and excludes it.
constexpr float kSameSpot = 0.04f;
constexpr float kEntityNear = 0.15f;

// An empty optional matches nothing, so with both empty no room point is kept.
bool is_kept(const Vector3& room_point, const std::optional<Vector3>& first,
             const std::optional<Vector3>& second) {
    return (first && *first == room_point) || (second && *second == room_point);
}

// The index of the first match holds only until changed_pieces is next altered, so callers use it
// at once.
std::optional<size_t> find_record_of(const HomeWorld& world, const PieceKey& key) {
    for (size_t index = 0; index < world.changed_pieces.size(); ++index) {
        if (matches_piece_key(world.changed_pieces[index].piece.key, key)) return index;
    }
    return std::nullopt;
}

// An absent entity is a plain false, while a native that fails is an error. Presence is asked
// first, so the model is read only from an entity that exists.
Result<bool> shows_model(EntityHandle entity, uint64_t model) {
    auto present = is_entity_present(entity);
    if (!present) return fail(present.error());
    if (!*present) return false;
    auto found = get_entity_model(entity);
    if (!found) return fail(found.error());
    return is_same_model_hash(*found, model);
}

// The built rule of a piece without an instance id: the same model, tag and room point and a
// position within 0.04.
bool is_built_piece_at(const PieceKey& piece, const PieceKey& row) {
    // Only the piece's instance id is tested here; collect_outdoor_pieces has already skipped rows
    // that carry one. Positions 0.03 apart match, 0.05 apart do not.
    return piece.instance_id == 0 && piece.model == row.model && piece.tag == row.tag &&
           piece.room_point == row.room_point &&
           distance3(piece.position, row.position) <= kSameSpot;
}

// Needs a pending creation, which it dereferences unchecked. It answers a failure on every path,
// since a copy given up is news for the player even when the revert went well.
Status give_up_copy(HomeWorld& world) {
    // Copied out before the reset, which destroys the original.
    const KeyedPiece pending = *world.pending_creation;
    world.pending_creation.reset();
    world.blocked_pieces.push_back(pending);
    if (auto record = find_record_of(world, pending.key)) {
        // The record leaves the list before the revert runs, so it is gone whatever revert_piece
        // answers; a failed revert only replaces the message below.
        ChangedPiece taken = std::move(world.changed_pieces[*record]);
        world.changed_pieces.erase(world.changed_pieces.begin() +
                                   static_cast<std::ptrdiff_t>(*record));
        if (Status reverted = revert_piece(taken); !reverted) return reverted;
    }
    return fail(std::string(tr("The game did not confirm the copy")));
}

}  // namespace

void reset_home_world(HomeWorld& world, const std::optional<Vector3>& first_kept,
                      const std::optional<Vector3>& second_kept) {
    world.live_pieces.clear();
    world.variant_groups.clear();
    world.replay_logged = false;
    world.replay_confirmed = 0;
    world.replay_total = 0;
    if (world.outdoor_anchor && !(first_kept && *first_kept == *world.outdoor_anchor)) {
        world.outdoor_anchor.reset();
    }
    // With the pending piece dropped, an entity that the game finishes later finds nothing waiting
    // and is deleted as a stray by confirm_piece_copies.
    if (world.pending_creation &&
        !is_kept(world.pending_creation->key.room_point, first_kept, second_kept)) {
        world.pending_creation.reset();
    }
    // Survivors move to a second list in their old order, which avoids erasing from the list
    // during the loop.
    std::vector<ChangedPiece> kept;
    for (ChangedPiece& changed : world.changed_pieces) {
        if (is_kept(changed.piece.key.room_point, first_kept, second_kept)) {
            kept.push_back(std::move(changed));
            continue;
        }
        // A record whose revert fails stays listed, so a later reset can try it again.
        if (Status reverted = revert_piece(changed); !reverted) {
            logf("home: restore failed: {}", reverted.error());
            kept.push_back(std::move(changed));
        }
    }
    world.changed_pieces = std::move(kept);
}

Status confirm_piece_copies(HomeWorld& world) {
    const std::optional<EntityHandle> made = take_home_creation();
    if (!made) {
        // While a creation is still busy the answer is success and the piece goes on waiting.
        if (world.pending_creation && !is_creation_busy()) return give_up_copy(world);
        return {};
    }
    if (world.pending_creation) {
        const KeyedPiece pending = *world.pending_creation;
        // A pending piece without a record cannot be confirmed: control falls through and the
        // entity is deleted.
        if (auto record = find_record_of(world, pending.key)) {
            auto ours = shows_model(*made, pending.key.model);
            if (!ours) return fail(ours.error());
            if (*ours) {
                // Settled before the natives below, so if showing or tinting fails, the next call
                // does not give up a copy that was already accepted.
                world.pending_creation.reset();
                for (LivePiece& live : world.live_pieces) {
                    if (matches_piece_key(live.key, pending.key)) live.entity = made;
                }
                // The index is still valid, because nothing has altered changed_pieces since the
                // search.
                ChangedPiece& changed = world.changed_pieces[*record];
                changed.piece.entity = made;
                // The copy stands for the piece as built until the move places it.
                changed.target = Pose{pending.key.position, pending.key.heading_degrees};
                if (Status shown = apply_entity_setting_2(*made, 1); !shown) return shown;
                if (Status shown = apply_entity_setting(*made, 1); !shown) return shown;
                // A code of 0 leaves the entity's tint alone.
                if (pending.code != 0) {
                    if (Status tinted = set_entity_tint(*made, pending.code); !tinted) {
                        return tinted;
                    }
                }
                return {};
            }
        }
    }
    // A stray: nothing waits for it, or it is not what was asked for. The pending piece, if any,
    // goes on waiting.
    return delete_entity(*made);
}

Status collect_outdoor_pieces(HomeWorld& world, const Vector3& room_point,
                              const HomeLayout& layout) {
    std::vector<LivePiece> pieces;
    for (const LayoutRow& row : layout.rows) {
        // Rows with an instance id are not built pieces and are passed over, as are rows of other
        // room points.
        if (row.key.instance_id != 0 || !(row.key.room_point == room_point)) continue;
        std::optional<LivePiece> found;
        // Live pieces come first, then records, since both may know a built piece that has moved
        // away from its row. `found` is a copy, so the world's lists stay whole during the loop.
        for (const LivePiece& live : world.live_pieces) {
            if (is_built_piece_at(live.key, row.key)) {
                found = live;
                break;
            }
        }
        if (!found) {
            for (const ChangedPiece& changed : world.changed_pieces) {
                if (is_built_piece_at(changed.piece.key, row.key)) {
                    found = changed.piece;
                    break;
                }
            }
        }
        if (!found && !is_model_hidden_near(row.key.model, row.key.position)) {
            const Pose at{row.key.position, row.key.heading_degrees};
            // No last entity is known for a bare row, so the search goes from the live list
            // straight to probing.
            const std::optional<EntityHandle> entity =
                find_piece_entity(world, row.key, std::nullopt, true);
            // The check takes the low 32 bits of the 64-bit model.
            if (entity &&
                is_static_outdoor_object(*entity, at, static_cast<uint32_t>(row.key.model))) {
                // The game's own object stays where it stands; a copy shows its moves.
                found = LivePiece{std::nullopt, std::nullopt,  FurnitureKind{},
                                  row.key,      row.attribute, at};
            }
        }
        // A row that none of the three sources can vouch for gets no live piece.
        if (!found) continue;
        // Set afresh for copied pieces too; a model without a known kind becomes a plain "Object".
        found->kind =
            find_furnishing_kind(found->key.model).value_or(FurnitureKind{"Object", false});
        pieces.push_back(std::move(*found));
    }
    // Replaced only after the loop, which reads the old live pieces both directly and through
    // find_piece_entity.
    replace_live_pieces(world, room_point, std::move(pieces));
    world.outdoor_anchor = room_point;
    return {};
}

// Sources run from cheapest to dearest. A live piece's entity is returned without a check of its
// place, whereas the last one and the probed ones must pass is_piece_entity_at.
std::optional<EntityHandle> find_piece_entity(const HomeWorld& world, const PieceKey& key,
                                              const std::optional<EntityHandle>& last, bool probe) {
    if (auto live = find_live_piece(world, key); live && live->entity) return live->entity;
    if (last && is_piece_entity_at(key, *last)) return last;
    if (!probe) return std::nullopt;
    const LivePiece piece{std::nullopt,
                          std::nullopt,
                          FurnitureKind{},
                          key,
                          0,
                          Pose{key.position, key.heading_degrees}};
    if (auto probed = probe_piece_entity(piece); probed && is_piece_entity_at(key, *probed)) {
        return probed;
    }
    const Vector3 p = key.position;
    // Vertical and level rays around the piece's origin, so that thin, tall or hollow shapes still
    // get hit. For a piece at z 10 the first runs from 10.28 down to 9.85, the third crosses 0.84
    // along x at 10.07, and the fifth goes upwards from 9.8 to 11.
    const std::array<std::pair<Vector3, Vector3>, 9> segments{{
        {{p.x, p.y, p.z + 0.28f}, {p.x, p.y, p.z - 0.15f}},
        {{p.x, p.y, p.z + 0.65f}, {p.x, p.y, p.z + 0.1f}},
        {{p.x - 0.42f, p.y, p.z + 0.07f}, {p.x + 0.42f, p.y, p.z + 0.07f}},
        {{p.x, p.y - 0.42f, p.z + 0.07f}, {p.x, p.y + 0.42f, p.z + 0.07f}},
        {{p.x, p.y, p.z - 0.2f}, {p.x, p.y, p.z + 1}},
        {{p.x - 0.42f, p.y, p.z + 0.38f}, {p.x + 0.42f, p.y, p.z + 0.38f}},
        {{p.x, p.y - 0.42f, p.z + 0.38f}, {p.x, p.y + 0.42f, p.z + 0.38f}},
        {{p.x, p.y, p.z + 1.4f}, {p.x, p.y, p.z - 0.3f}},
        {{p.x, p.y, p.z + 0.1f}, {p.x, p.y, p.z - 0.1f}},
    }};
    for (const auto& [start, end] : segments) {
        auto hit = probe_ray(start, end, {}, 0);
        // A failed probe, a miss and a hit without an entity all just lead to the next ray, as
        // does a hit on some other object.
        if (!hit || !*hit || (*hit)->entity.is_none()) continue;
        if (is_piece_entity_at(key, (*hit)->entity)) return (*hit)->entity;
    }
    return std::nullopt;
}

// A yes or no only: any native that fails counts as no, so callers move on to their next
// candidate.
bool is_piece_entity_at(const PieceKey& key, EntityHandle entity) {
    auto ours = shows_model(entity, key.model);
    if (!ours || !*ours) return false;
    auto position = get_entity_position(entity);
    // Written as a negated "less than" so that a distance that is not a number is refused as well.
    if (!position || !(distance3(*position, key.position) < kEntityNear)) return false;
    auto object = is_entity_object(entity);
    if (!object || !*object) return false;
    auto visible = is_entity_visible(entity);
    return visible && *visible;
}

}  // namespace marrowick
