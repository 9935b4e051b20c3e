/*
 * Copies rows out of the pieces table and applies them to one interior. The row queries yield a
 * look's changes and the whole place's; changes_taken_back subtracts the first from the second,
 * and apply_preset_pieces takes the look's list and that remainder. It handles model hides first,
 * then the entities of each set that a hide or move names, running both lists over every entity
 * with their own restore flag and counter.
 */
#include "placing/preset_pieces.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <shared_mutex>

#include "built/apply_piece_change.hpp"
#include "built/model_hides.hpp"
#include "interiors/set_entities.hpp"
#include "placing/pieces_table.hpp"
#include "props/piece_key.hpp"

namespace marrowick {
namespace {

// Measured per axis: offsets of 0.04 on x, y and z together still match, while 0.06 on one axis
// alone does not.
constexpr float kSameSpot = 0.05f;

bool is_within_on_each_axis(const Vector3& a, const Vector3& b) {
    return std::fabs(a.x - b.x) <= kSameSpot && std::fabs(a.y - b.y) <= kSameSpot &&
           std::fabs(a.z - b.z) <= kSameSpot;
}

template <class Keep>
std::vector<PieceChange> copy_changes(Keep keep) {
    PiecesTable& table = pieces_table();
    // Held while keep runs on each row, so keep must not lock the table itself. The result holds
    // copies and outlives the lock.
    std::shared_lock lock(table.lock);
    std::vector<PieceChange> changes;
    for (const PresetPiece& row : table.rows) {
        if (keep(row)) changes.push_back(row.change);
    }
    return changes;
}

bool is_hide(const PieceChange& change) {
    return std::holds_alternative<PieceHide>(change.action);
}

bool is_hide_or_move(const PieceChange& change) {
    return !std::holds_alternative<PieceAdd>(change.action);
}

// Applies each change of the list that belongs to the set entity, in the one column.
Status apply_to_entity(const SetEntityState& state, uint32_t set,
                       std::span<const PieceChange> changes, bool restore, uint32_t& count) {
    for (const PieceChange& change : changes) {
        // The match uses first_seen, not state.position, so a piece that a move has shifted by
        // more than 5 cm still finds its change. The loop goes on after a match: several changes
        // may fit one entity and are applied in list order.
        if (change.set != set || !is_same_model_hash(state.model, change.model) ||
            !is_within_on_each_axis(change.at, state.first_seen)) {
            continue;
        }
        auto changed = apply_piece_change(state.entity, state.position, change, restore);
        if (!changed) return fail(changed.error());
        if (*changed) ++count;
    }
    return {};
}

}  // namespace

std::vector<PieceChange> find_look_changes(PropertyKey key, std::string_view look) {
    return copy_changes([&](const PresetPiece& row) { return row.key == key && row.look == look; });
}

std::vector<PieceChange> find_place_changes(PropertyKey key) {
    return copy_changes([&](const PresetPiece& row) { return row.key == key; });
}

std::vector<PieceChange> changes_taken_back(std::span<const PieceChange> look,
                                            std::span<const PieceChange> place) {
    std::vector<PieceChange> back;
    for (const PieceChange& change : place) {
        // Uses the equality of PieceChange, without the 5 cm tolerance. With place rows A, B, B, C
        // and a look holding A, the result is B, C.
        if (std::find(look.begin(), look.end(), change) != look.end()) continue;
        if (std::find(back.begin(), back.end(), change) != back.end()) continue;
        back.push_back(change);
    }
    return back;
}

Result<PieceCounts> apply_preset_pieces(uint32_t interior, std::span<const PieceChange> look,
                                        std::span<const PieceChange> taken_back) {
    std::vector<uint32_t> sets;
    for (std::span<const PieceChange> list : {look, taken_back}) {
        for (const PieceChange& change : list) {
            if (is_hide_or_move(change) && change.set != kNoEntitySet) sets.push_back(change.set);
        }
    }
    std::sort(sets.begin(), sets.end());
    // unique drops only neighbouring repeats, hence the sort: 7, 3, 7 becomes 3, 7, and each set
    // is read once even when both lists name it.
    sets.erase(std::unique(sets.begin(), sets.end()), sets.end());

    PieceCounts counts;
    for (const PieceChange& change : look) {
        if (!is_hide(change) || change.set != kNoEntitySet) continue;
        auto hidden = hide_model_at(change.model, change.at);
        // A failure here or further down returns no counts; what was changed before it is not
        // undone.
        if (!hidden) return fail(hidden.error());
        if (*hidden == HideAnswer::Hidden) ++counts.made;
    }
    for (const PieceChange& change : taken_back) {
        if (!is_hide(change) || change.set != kNoEntitySet) continue;
        auto shown = unhide_model_at(change.model, change.at);
        if (!shown) return fail(shown.error());
        if (*shown == UnhideAnswer::Removed) ++counts.taken_back;
    }
    for (uint32_t set : sets) {
        auto states = read_set_entities(interior, set, kMostSetEntities);
        if (!states) return fail(states.error());
        for (const SetEntityState& state : *states) {
            if (Status made = apply_to_entity(state, set, look, false, counts.made); !made) {
                return fail(made.error());
            }
            if (Status back = apply_to_entity(state, set, taken_back, true, counts.taken_back);
                !back) {
                return fail(back.error());
            }
        }
    }
    return counts;
}

}  // namespace marrowick
