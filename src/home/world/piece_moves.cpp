// The moves of the current home's pieces: a move or removal of one piece, its revert, the
// replay of a home's saved edits, and the live pieces of added pieces.
//
// Sections:
//   1. Look-ups and the records
//   2. Reverting a piece
//   3. Moving a piece
//   4. Replaying the saved edits

#include "home/world/piece_moves.hpp"

#include <algorithm>

#include "built/model_hides.hpp"
#include "home/browser/design_catalogue.hpp"
#include "language/translations.hpp"
#include "lib/log.hpp"
#include "making/creation_tasks.hpp"
#include "natives/entity_actions.hpp"
#include "natives/entity_queries.hpp"
#include "props/made_pieces.hpp"
#include "props/tracked_headings.hpp"

namespace marrowick {
namespace {

// ---- 1. Look-ups and the records --------------------------------------------------------------

// A set object taken away is put this far below its key's position, and hidden.
constexpr float kSunkDepth = 50.0f;

std::optional<size_t> find_live_index(const HomeWorld& world, const PieceKey& key) {
    for (size_t index = 0; index < world.live_pieces.size(); ++index) {
        if (matches_piece_key(world.live_pieces[index].key, key)) return index;
    }
    return std::nullopt;
}

std::optional<size_t> find_record_index(const HomeWorld& world, const PieceKey& key) {
    for (size_t index = 0; index < world.changed_pieces.size(); ++index) {
        if (matches_piece_key(world.changed_pieces[index].piece.key, key)) return index;
    }
    return std::nullopt;
}

// The last record takes the removed one's place: the order of the records is not kept.
void remove_record(HomeWorld& world, size_t index) {
    world.changed_pieces[index] = std::move(world.changed_pieces.back());
    world.changed_pieces.pop_back();
}

std::optional<VariantGroup> find_led_group(const HomeWorld& world, const PieceKey& key) {
    for (const VariantGroup& group : world.variant_groups) {
        if (!group.members.empty() && matches_piece_key(group.members.front().key, key)) {
            return group;
        }
    }
    return std::nullopt;
}

// A piece that may not move until the game is restarted: of the same model and room point, and
// of the same added piece, or, both built, of the same tag less than 0.04 away.
bool is_blocked(const HomeWorld& world, const PieceKey& key) {
    return std::any_of(
        world.blocked_pieces.begin(), world.blocked_pieces.end(), [&](const KeyedPiece& blocked) {
            return blocked.key.model == key.model && matches_piece_key(blocked.key, key);
        });
}

// The key's own position and heading, all four numbers equal.
bool is_key_placement(const PieceKey& key, const Pose& pose) {
    return pose.at == key.position && pose.heading_degrees == key.heading_degrees;
}

Pose key_pose(const PieceKey& key) {
    return {key.position, key.heading_degrees};
}

Result<bool> is_of_model(EntityHandle entity, uint64_t model) {
    auto present = is_entity_present(entity);
    if (!present) return fail(present.error());
    if (!*present) return false;
    auto found = get_entity_model(entity);
    if (!found) return fail(found.error());
    return is_same_model_hash(*found, model);
}

// The model hide of a piece shown by a copy, with the further hides of the group it leads.
Status hide_built_piece(const HomeWorld& world, const PieceKey& key,
                        const std::optional<VariantGroup>& group) {
    auto hidden = hide_piece_model(world.model_boxes, key.model, key, group);
    if (!hidden) return fail(hidden.error());
    if (*hidden == HideAnswer::Refused) return fail(std::string(tr("Another piece is too close")));
    return {};
}

}  // namespace

// ---- 2. Reverting a piece -----------------------------------------------------------------------

Status revert_piece(ChangedPiece& changed) {
    const PieceKey& key = changed.piece.key;
    if (changed.piece.entity && !changed.piece.entity->is_none()) {
        const EntityHandle entity = *changed.piece.entity;
        auto ours = is_of_model(entity, key.model);
        if (!ours) return fail(ours.error());
        if (*ours) {
            if (key.instance_id != 0 || is_moved_by_copy(changed.piece)) {
                // The program's own copy or added entity.
                if (Status deleted = delete_entity(entity); !deleted) return deleted;
                untrack_heading(entity);
                changed.piece.entity.reset();
            } else {
                // The game's own set object: back where it was built, and shown.
                if (Status placed = place_entity_at(entity, key.position); !placed) return placed;
                if (Status turned = set_heading_tracked(entity, key.heading_degrees); !turned) {
                    return turned;
                }
                if (Status shown = apply_entity_setting(entity, 1); !shown) return shown;
            }
        }
    }
    if (changed.model_hidden) {
        auto shown = unhide_model_at(key.model, key.position);
        if (!shown) return fail(shown.error());
        changed.model_hidden = false;
    }
    return {};
}

// ---- 3. Moving a piece --------------------------------------------------------------------------

bool ensure_added_piece(HomeWorld& world, const KeyedPiece& piece, const Pose& pose) {
    if (auto live = find_live_piece(world, piece.key)) {
        return live->key.model == piece.key.model && live->key.room_point == piece.key.room_point;
    }
    const std::optional<std::string_view> label = find_design_label(piece.key.model);
    if (!label) return false;
    world.live_pieces.push_back(LivePiece{std::nullopt, std::nullopt, FurnitureKind{*label, false},
                                          piece.key, piece.code, pose});
    return true;
}

void remove_matching_pieces(std::vector<LivePiece>& pieces, const PieceKey& key) {
    std::erase_if(pieces,
                  [&](const LivePiece& piece) { return matches_piece_key(piece.key, key); });
}

namespace {

// An added piece taken away: its entity and record go, and so does its live piece.
Result<MoveOutcome> remove_added_piece(HomeWorld& world, const PieceKey& key) {
    if (world.pending_creation && matches_piece_key(world.pending_creation->key, key)) {
        world.pending_creation.reset();
    }
    if (auto record = find_record_index(world, key)) {
        if (Status reverted = revert_piece(world.changed_pieces[*record]); !reverted) {
            return fail(reverted.error());
        }
        remove_record(world, *record);
    }
    remove_matching_pieces(world.live_pieces, key);
    return MoveOutcome::Done;
}

// The game's static entity behind a piece must still be the one that was found.
Status check_static_entity(const LivePiece& live, const PieceKey& key, bool recorded) {
    const EntityHandle entity = *live.static_entity;
    const std::string changed(tr("Furniture changed"));
    auto usable = is_usable_piece_entity(entity, key.model);
    if (!usable) return fail(usable.error());
    if (!*usable) return fail(changed);
    auto kind = get_entity_kind(entity);
    if (!kind) return fail(kind.error());
    if (*kind != EntityKind::None) return fail(changed);
    auto pose = read_entity_pose(entity);
    if (!pose) return fail(pose.error());
    if (!is_same_placement(*pose, key_pose(key))) return fail(changed);
    if (!recorded) {
        auto visible = is_entity_visible(entity);
        if (!visible) return fail(visible.error());
        if (!*visible) return fail(changed);
    }
    return {};
}

// The entity that shows the piece: a set object's own must be there; the program's copy or
// added entity is forgotten once it is gone or another model.
Status check_showing_entity(HomeWorld& world, size_t live, std::optional<size_t> record,
                            bool by_copy_or_added) {
    LivePiece& piece = world.live_pieces[live];
    const uint64_t model = piece.key.model;
    if (!by_copy_or_added) {
        if (!piece.entity) return fail(std::string(tr("Furniture unloaded")));
        auto usable = is_usable_piece_entity(*piece.entity, model);
        if (!usable) return fail(usable.error());
        bool object = false;
        if (*usable) {
            auto is_object = is_entity_object(*piece.entity);
            if (!is_object) return fail(is_object.error());
            object = *is_object;
        }
        if (!object) return fail(std::string(tr("Furniture changed")));
        return {};
    }
    if (!piece.entity) return {};
    bool forget = piece.entity->is_none();
    if (!forget) {
        auto ours = is_of_model(*piece.entity, model);
        if (!ours) return fail(ours.error());
        forget = !*ours;
    }
    if (forget) {
        piece.entity.reset();
        if (record) world.changed_pieces[*record].piece.entity.reset();
    }
    return {};
}

// A copy or an added entity to be made before the piece can be placed.
Result<MoveOutcome> start_making(HomeWorld& world, uint64_t image_base, const KeyedPiece& piece,
                                 const Pose& target, std::optional<size_t> record,
                                 const std::optional<VariantGroup>& group) {
    const PieceKey& key = piece.key;
    const size_t live = *find_live_index(world, key);
    const bool added = key.instance_id != 0;
    if (!added && is_blocked(world, key))
        return fail(std::string(tr("Restart before moving this piece")));
    if (world.pending_creation || is_creation_busy()) return MoveOutcome::Waiting;
    bool added_record = false;
    if (!record) {
        if (!added) {
            if (Status hidden = hide_built_piece(world, key, group); !hidden) {
                return fail(hidden.error());
            }
        }
        world.changed_pieces.push_back({world.live_pieces[live], std::nullopt, !added});
        record = world.changed_pieces.size() - 1;
        added_record = true;
    }
    register_piece_creation_receivers();
    const CreationTask task{CreationKind::HomePiece,
                            0,
                            0,
                            key.model,
                            target.at,
                            target.heading_degrees * kDegreesToRadians};
    if (Status started = start_creation_task(image_base, task); !started) {
        if (added_record) {
            ChangedPiece taken = std::move(world.changed_pieces[*record]);
            remove_record(world, *record);
            if (Status reverted = revert_piece(taken); !reverted) return fail(reverted.error());
        }
        return fail(started.error());
    }
    world.pending_creation = piece;
    return MoveOutcome::Waiting;
}

// The entity that shows the piece, put where the move says.
Status place_showing_entity(HomeWorld& world, size_t live, size_t record,
                            const std::optional<Pose>& target, bool by_copy_or_added) {
    LivePiece& piece = world.live_pieces[live];
    ChangedPiece& changed = world.changed_pieces[record];
    const EntityHandle entity = *piece.entity;
    const PieceKey& key = piece.key;
    if (target) {
        bool show = !changed.target;
        if (!show && by_copy_or_added) {
            auto visible = is_entity_visible(entity);
            if (!visible) return fail(visible.error());
            show = !*visible;
        }
        if (show) {
            if (Status shown = apply_entity_setting(entity, 1); !shown) return shown;
        }
        if (Status placed = place_entity_at(entity, target->at); !placed) return placed;
        // A heading the entity has is set again only for a record still at the key's place.
        if (target->heading_degrees != piece.pose.heading_degrees ||
            (changed.target && is_key_placement(key, *changed.target))) {
            if (Status turned = set_heading_tracked(entity, target->heading_degrees); !turned) {
                return turned;
            }
        }
        piece.pose = *target;
        return {};
    }
    if (by_copy_or_added) {
        if (Status deleted = delete_entity(entity); !deleted) return deleted;
        untrack_heading(entity);
        piece.entity.reset();
        changed.piece.entity.reset();
        return {};
    }
    // The game's own set object cannot be deleted: it is sunk out of sight and hidden.
    Vector3 below = key.position;
    below.z -= kSunkDepth;
    if (Status placed = place_entity_at(entity, below); !placed) return placed;
    return apply_entity_setting(entity, 0);
}

}  // namespace

Result<MoveOutcome> move_piece(HomeWorld& world, uint64_t image_base, const KeyedPiece& piece,
                               const std::optional<Pose>& target) {
    const PieceKey& key = piece.key;
    const bool added = key.instance_id != 0;
    if (added) {
        if (!target) return remove_added_piece(world, key);
        if (is_blocked(world, key))
            return fail(std::string(tr("Restart before moving this piece")));
        if (!ensure_added_piece(world, piece, *target)) {
            return fail(std::string(tr("This design is unavailable")));
        }
    }

    // A variant can only be taken away or put back.
    const std::optional<VariantGroup> group = find_led_group(world, key);
    if (group && target && !is_key_placement(key, *target)) {
        return fail(std::string(tr("Furniture changed")));
    }
    const std::optional<size_t> live = find_live_index(world, key);
    if (!live) return fail(std::string(tr("Furniture changed")));
    std::optional<size_t> record = find_record_index(world, key);

    if (!added && (!target || is_key_placement(key, *target))) {
        if (world.pending_creation && matches_piece_key(world.pending_creation->key, key)) {
            world.pending_creation.reset();
        }
        if (target) {
            // Back as built.
            if (record) {
                if (Status reverted = revert_piece(world.changed_pieces[*record]); !reverted) {
                    return fail(reverted.error());
                }
                remove_record(world, *record);
            }
            LivePiece& back = world.live_pieces[*live];
            if (is_moved_by_copy(back)) back.entity.reset();
            back.pose = key_pose(key);
            return MoveOutcome::Done;
        }
    }

    const bool by_copy = !added && is_moved_by_copy(world.live_pieces[*live]);
    if (world.live_pieces[*live].static_entity) {
        if (Status checked = check_static_entity(world.live_pieces[*live], key, record.has_value());
            !checked) {
            return fail(checked.error());
        }
    }
    if (Status checked = check_showing_entity(world, *live, record, by_copy || added); !checked) {
        return fail(checked.error());
    }

    if (target && !world.live_pieces[*live].entity) {
        return start_making(world, image_base, piece, *target, record, group);
    }

    if (!record) {
        world.changed_pieces.push_back({world.live_pieces[*live], key_pose(key), false});
        record = world.changed_pieces.size() - 1;
    }
    world.changed_pieces[*record].piece.entity = world.live_pieces[*live].entity;
    if (by_copy && !world.changed_pieces[*record].model_hidden) {
        if (Status hidden = hide_built_piece(world, key, group); !hidden) {
            return fail(hidden.error());
        }
        world.changed_pieces[*record].model_hidden = true;
    }
    if (world.live_pieces[*live].entity) {
        if (Status placed = place_showing_entity(world, *live, *record, target, by_copy || added);
            !placed) {
            return fail(placed.error());
        }
    }
    world.changed_pieces[*record].target = target;
    return MoveOutcome::Done;
}

// ---- 4. Replaying the saved edits ---------------------------------------------------------------

namespace {

// The interior at a move's position is this home's by its coordinates or by its collision; a
// failed native counts as another interior.
bool is_in_interior(const Vector3& at, uint32_t interior) {
    auto by_coordinates = get_interior_at(at);
    if (!by_coordinates) return false;
    if (*by_coordinates == interior) return true;
    auto by_collision = get_collision_interior_at(at);
    return by_collision && *by_collision == interior;
}

bool agrees_with_edit(const ChangedPiece& changed, const LayoutRow& row) {
    if (row.target) return changed.target && *changed.target == *row.target;
    return !changed.target;
}

}  // namespace

Status replay_home_edits(HomeWorld& world, uint64_t image_base, uint32_t interior,
                         const HomeLayout& layout) {
    uint32_t total = 0;
    uint32_t confirmed = 0;
    std::vector<const LayoutRow*> queue;
    for (const LayoutRow& row : layout.rows) {
        if (!(row.key.room_point == world.anchor)) continue;
        ++total;
        if (is_blocked(world, row.key)) continue;
        const KeyedPiece piece{row.key, row.attribute};
        if (row.target) {
            if (!is_in_interior(row.target->at, interior)) continue;
            if (row.key.instance_id != 0 && !ensure_added_piece(world, piece, *row.target)) {
                continue;
            }
        }
        const std::optional<LivePiece> live = find_live_piece(world, row.key);
        if (!live) continue;
        const bool by_copy = row.key.instance_id == 0 && is_moved_by_copy(*live);
        if (by_copy && (!is_same_placement(key_pose(live->key), key_pose(row.key)) ||
                        live->code != row.attribute)) {
            continue;
        }
        const std::optional<ChangedPiece> record = find_changed_piece(world, row.key);
        if (record && agrees_with_edit(*record, row) && live->entity == record->piece.entity) {
            auto shown = is_piece_edit_confirmed(world, row.key, row.target);
            if (!shown) return fail(shown.error());
            if (*shown) {
                ++confirmed;
                continue;
            }
        }
        if (!record && by_copy) {
            // The game's own showing is hidden and recorded first.
            auto taken = move_piece(world, image_base, piece, std::nullopt);
            if (!taken) return fail(taken.error());
        }
        queue.push_back(&row);
    }
    for (const LayoutRow* row : queue) {
        auto moved = move_piece(world, image_base, {row->key, row->attribute}, row->target);
        if (!moved) return fail(moved.error());
        // The rest waits for a later call, which finds the confirmed rows again.
        if (*moved == MoveOutcome::Waiting) return {};
    }
    if (total != 0 && !(world.replay_logged && world.replay_confirmed == confirmed &&
                        world.replay_total == total)) {
        logf("home: {:08x} replay confirmed {}/{} edits in this interior", layout.key, confirmed,
             total);
    }
    world.replay_logged = true;
    world.replay_confirmed = confirmed;
    world.replay_total = total;
    return {};
}

}  // namespace marrowick
