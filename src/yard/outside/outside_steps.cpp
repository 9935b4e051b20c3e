// Sections:
//   1. Reporting and taking an effect back
//   2. Starting and applying a step
//   3. Visiting a saved edit

#include "yard/outside/outside_steps.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "built/model_hides.hpp"
#include "lib/activity_board.hpp"
#include "lib/log.hpp"
#include "lots/lot_geometry.hpp"
#include "lots/lots_table.hpp"
#include "making/creation_tasks.hpp"
#include "natives/entity_actions.hpp"
#include "natives/entity_queries.hpp"
#include "natives/ped_wrappers.hpp"
#include "owned/owned_keys.hpp"
#include "props/made_pieces.hpp"
#include "props/piece_key.hpp"
#include "props/tracked_headings.hpp"
#include "yard/moves/yard_checks.hpp"

namespace marrowick {
namespace {

// The pause between placing a copy and checking it, which comes before the original is hidden.
constexpr Duration kAfterCopy = std::chrono::milliseconds(450);
constexpr Duration kAfterHide = std::chrono::milliseconds(400);
// Counted from the start of the step, not from the last poll.
constexpr Duration kCreationWait = std::chrono::seconds(3);
constexpr Duration kAfterFailure = std::chrono::seconds(3);
constexpr Duration kFirstUndoWait = std::chrono::seconds(3);
constexpr Duration kLongestUndoWait = std::chrono::seconds(60);

constexpr const char* kUnconfirmedCopy = "unconfirmed copy, restart before moving objects";

// ---- 1. Reporting and taking an effect back ---------------------------------------------------

void report_outside_status(OutsideState& state, uint32_t key, const std::string& text) {
    // Only the latest pair is remembered, so two edits failing in turn, A, B, A, log three lines,
    // while A, A, A logs one.
    if (state.last_status && state.last_status->first == key && state.last_status->second == text) {
        return;
    }
    logf("outside: {:08x} {}", key, text);
    state.last_status = std::pair{key, text};
}

// Matches by the object edited, not by entity handle. Erasing from `applied` invalidates the
// iterator, so it must not be used after a successful `take_back`.
std::vector<AppliedOutsideEdit>::iterator find_applied_edit(OutsideState& state,
                                                            const OutsideEdit& edit) {
    return std::find_if(state.applied.begin(), state.applied.end(),
                        [&](const AppliedOutsideEdit& applied) {
                            return is_same_outside_object(applied.edit, edit);
                        });
}

void forget_applied_edit(OutsideState& state, const OutsideEdit& edit) {
    std::erase_if(state.applied, [&](const AppliedOutsideEdit& applied) {
        return is_same_outside_object(applied.edit, edit);
    });
}

// Takes the applied edit back and forgets it; whether that was done. A failure is reported and
// the edit kept, and its visits wait 3 s, then twice as long after each further failure, up to
// a minute, so that an effect that cannot be taken back costs no work on every visit.
bool take_back(OutsideState& state, AppliedOutsideEdit& applied, Instant at) {
    if (Status undone = undo_applied_edit(applied, true); !undone) {
        // A zero wait means no failure yet; repeated failures give 3, 6, 12, 24, 48 and then 60 s.
        applied.undo_wait = applied.undo_wait == Duration{}
                                ? kFirstUndoWait
                                : std::min<Duration>(2 * applied.undo_wait, kLongestUndoWait);
        applied.undo_not_before = at + applied.undo_wait;
        report_outside_status(state, applied.edit.key, undone.error());
        return false;
    }
    // Copied because `applied` refers to an element of the very list that the next call erases
    // from.
    const OutsideEdit edit = applied.edit;
    forget_applied_edit(state, edit);
    return true;
}

// ---- 2. Starting and applying a step ----------------------------------------------------------

Result<OutsideStep> start_outside_edit(OutsideState& state, const OutsideEdit& edit, Instant at) {
    // The edit being started comes from this same list, so its own row must be exempt from the
    // overlap test.
    for (const OutsideEdit& saved : state.saved) {
        if (are_outside_edits_overlapping(saved, edit) && !is_same_outside_object(saved, edit)) {
            return fail("another edit is too close to this object");
        }
    }
    auto object = verify_outside_object(state.mission_flag, edit, std::nullopt);
    if (!object) return fail(object.error());
    auto box = read_model_box(edit.model);
    if (!box) return fail(box.error());
    const LotEntries lot = lot_entries(edit.key);
    // A move must fit at both ends: the box is tested at the original site and again at the
    // destination.
    if (!is_box_on_lot(lot, edit.site, *box) ||
        (edit.is_move() && !is_box_on_lot(lot, edit.destination_pose(), *box))) {
        return fail("keep the entire object on this lot");
    }
    if (Status destination = check_outdoor_destination(edit, std::nullopt); !destination) {
        return fail(destination.error());
    }
    OutsideStep step;
    if (edit.is_move()) {
        // The block concerns copies only; plain hides can still be started while it is set.
        if (state.blocked) return fail(kUnconfirmedCopy);
        const YardPose to = edit.destination_pose();
        // The jittered point is kept in the step because `take_copy` looks the creation up by
        // model and this exact point; the task must be given the same one.
        step.creation_point = jitter_creation_point(to.point());
        register_piece_creation_receivers();
        CreationTask task;
        task.kind = CreationKind::Object;
        task.model = edit.model;
        task.at = step.creation_point;
        // Poses hold degrees and the task takes radians: 90 becomes about 1.571.
        task.heading_radians = to.heading * kDegreesToRadians;
        if (Status started = start_creation_task(state.image_base, task); !started) {
            return fail(started.error());
        }
        step.creation_asked = true;
    }
    step.edit = edit;
    step.box = *box;
    // For a hide this lets the first pass act at once; for a move it marks the start of the 3 s
    // creation wait.
    step.not_before = at;
    step.game_object = *object;
    return step;
}

// A step ended by a text: nothing of it stays in the game when that can be helped.
void end_step(OutsideState& state, OutsideStep& step, Instant at, const std::string& text) {
    // Set only when this step registered the hide itself, so a hide that belongs to something else
    // is not undone here.
    if (step.object_hidden) {
        auto shown = unhide_model_at(step.edit.model, step.edit.site.point());
        if (!shown) logf("outside: cannot restore original: {}", shown.error());
    }
    if (step.copy_placed && step.copy) {
        const EntityHandle copy = *step.copy;
        Status cleared;
        auto present = is_entity_present(copy);
        if (!present) {
            cleared = fail(present.error());
        } else if (*present) {
            // Known by its handle, so that a copy the game nudged before its confirmation is not
            // left standing beside the object shown again.
            cleared = check_own_outside_copy(step.edit, copy, step.game_object);
            if (cleared) cleared = delete_entity(copy);
        }
        // A copy that could not be checked or deleted may still stand, so further moves are
        // blocked; nothing in this file clears the flag.
        if (!cleared) {
            state.blocked = true;
            logf("outside: restart to clear an unverified copy: {}", cleared.error());
        }
    }
    report_outside_status(state, step.edit.key, text);
    // Holds back the visits of every saved edit for 3 s, not just this one. The row stays saved,
    // so the edit is tried again when its turn comes.
    state.due = at + kAfterFailure;
}

// What became of the step: waiting (put back), done, or ended with a text.
struct Waiting {};
struct Done {};
using StepOutcome = std::variant<Waiting, Done, std::string>;

// Polled on each pass until the copy is found: first the finished creation is asked for, then a
// staged copy is searched for at the same point. Once the copy is identified it is turned, placed
// and tinted in one pass, and the step goes on waiting for its checks.
StepOutcome take_copy(OutsideState& state, OutsideStep& step, Instant at) {
    std::optional<EntityHandle> made = take_object_creation(step.edit.model, step.creation_point);
    if (!made) {
        // While a creation is busy the time limit is not looked at, so a slow creation can wait
        // longer than 3 s.
        if (is_creation_busy()) return Waiting{};
        made = find_staged_copy(step.edit.model, step.creation_point);
        if (!made) {
            // A step begun at 10.0 s still waits at 12.9 s and gives up at 13.0 s, if no creation
            // is busy then.
            if (at - step.not_before < kCreationWait) return Waiting{};
            state.blocked = true;
            return std::string("unconfirmed creation, restart before moving objects");
        }
    }
    const EntityHandle copy = *made;
    constexpr const char* kUnexpected = "unexpected creation result";
    // A handle equal to the original would make the step treat the game's own object as its copy.
    // `copy_placed` is still false here, so `end_step` does not delete it.
    if (copy.is_none() || copy == step.game_object) {
        state.blocked = true;
        return std::string(kUnexpected);
    }
    auto present = is_entity_present(copy);
    if (!present) return present.error();
    auto model = get_entity_model(copy);
    if (!model) return model.error();
    if (!*present || !is_same_model_hash(*model, step.edit.model)) {
        state.blocked = true;
        return std::string(kUnexpected);
    }
    // Recorded before the copy is turned and placed, so that if one of those calls fails
    // `end_step` knows there is a copy to remove.
    step.copy_placed = true;
    step.copy = copy;
    step.creation_asked = false;
    const YardPose to = step.edit.destination_pose();
    if (Status turned = set_heading_tracked(copy, to.heading); !turned) return turned.error();
    if (Status placed = place_entity_at(copy, to.point()); !placed) return placed.error();
    // A tint of 0 leaves the copy with the tint it was created with.
    if (to.tint != 0) {
        if (Status tinted = set_entity_tint(copy, to.tint); !tinted) return tinted.error();
    }
    // From here `not_before` changes meaning, from when the step began to the earliest time of the
    // next check.
    step.not_before = at + kAfterCopy;
    return Waiting{};
}

// Advances the step by at most one stage per call. A copy taken at 0 ms is checked and the
// original hidden from 450 ms, and the result is verified at least 400 ms after that, so from 850
// ms. A plain hide skips the copy stage and is hidden on its first pass.
StepOutcome apply_step(OutsideState& state, OutsideStep& step, Instant at) {
    if (step.creation_asked) return take_copy(state, step, at);
    if (at < step.not_before) return Waiting{};
    const OutsideEdit& edit = step.edit;
    // Runs before the hide and again on the verifying pass, so a copy lost or moved in between
    // still ends the step.
    if (step.copy_placed) {
        const EntityHandle copy = step.copy.value_or(EntityHandle{});
        if (Status known = check_outside_copy(edit, copy); !known) return known.error();
        auto visible = is_entity_visible(copy);
        if (!visible) return visible.error();
        auto interior = get_entity_interior(copy);
        if (!interior) return interior.error();
        if (!*visible || *interior != 0) return std::string("replacement not visible outside");
        if (Status destination = check_outdoor_destination(edit, copy); !destination) {
            return destination.error();
        }
    }
    if (!step.object_hidden) {
        // Verified again against the handle found at the start, because time has passed since then
        // and the hide acts on a model at a point, not on a handle.
        auto object = verify_outside_object(state.mission_flag, edit, step.game_object);
        if (!object) return object.error();
        auto hidden = hide_model_at(edit.model, edit.site.point());
        if (!hidden) return hidden.error();
        // Any other answer means this step does not own the hide, so `object_hidden` stays false
        // and `end_step` leaves that hide alone.
        if (*hidden != HideAnswer::Hidden) return std::string("another hide is active");
        step.object_hidden = true;
        step.not_before = at + kAfterHide;
        return Waiting{};
    }
    // The player, the permission and the lot are asked again after the hide, since each may have
    // changed during the waits.
    if (Status player = check_yard_player_state(state.mission_flag); !player) {
        return player.error();
    }
    if (Status allowed = check_outside_edit_allowed(edit.key); !allowed) return allowed.error();
    const LotEntries lot = lot_entries(edit.key);
    if (!is_box_on_lot(lot, edit.site, step.box) ||
        (edit.is_move() && !is_box_on_lot(lot, edit.destination_pose(), step.box))) {
        return std::string("the lot boundary changed");
    }
    auto still_hit = is_object_still_hit(edit);
    if (!still_hit) return still_hit.error();
    // Both must agree: the hide is still registered and the original is no longer hit. Either one
    // failing ends the step, which shows the original again and removes the copy.
    if (!is_model_hidden_at(edit.model, edit.site.point()) || *still_hit) {
        return std::string("the game kept the original object");
    }
    // From here the applied entry is what tracks the copy and the hide, and `undo_applied_edit`
    // takes them back. The undo times start at zero, so the first undo is not delayed.
    state.applied.push_back({step.copy, edit, step.box, step.game_object});
    return Done{};
}

// Takes the step by value: it returns to the state only while waiting. When done it is dropped, as
// the applied list now holds its handles.
void go_on_applying(OutsideState& state, OutsideStep step, Instant at) {
    StepOutcome outcome = apply_step(state, step, at);
    if (std::holds_alternative<Waiting>(outcome)) {
        state.step = std::move(step);
    } else if (const std::string* text = std::get_if<std::string>(&outcome)) {
        end_step(state, step, at, *text);
    }
}

// ---- 3. Visiting a saved edit -------------------------------------------------------------------

// The effect taken back first and the row removed only then, so that the edit is never left in
// effect without its row, and an undo that fails leaves the file untouched.
void restore_unowned(OutsideState& state, const OutsideEdit& edit, Instant at) {
    auto applied = find_applied_edit(state, edit);
    if (applied != state.applied.end() && !take_back(state, *applied, at)) return;
    if (Status removed = commit_outside_edit(state, edit, true); !removed) {
        return report_outside_status(state, edit.key, removed.error());
    }
    report_outside_status(state, edit.key, "Restored original");
}

// The edit's points, and an applied edit's footprints, on the lot.
bool lot_holds(const OutsideState& state, const OutsideEdit& edit,
               const AppliedOutsideEdit* applied) {
    // The ray point must lie on the lot as well as the site, and for a move the destination too;
    // without an applied entry there is no box to test, so points alone decide.
    const LotEntries lot = lot_entries(edit.key);
    if (!point_in_lot(lot, edit.site.point(), 0) || !point_in_lot(lot, edit.ray_point, 0) ||
        (edit.is_move() && !point_in_lot(lot, edit.destination_pose().point(), 0))) {
        return false;
    }
    (void)state;
    if (applied == nullptr) return true;
    return is_box_on_lot(lot, edit.site, applied->box) &&
           (!edit.is_move() || is_box_on_lot(lot, edit.destination_pose(), applied->box));
}

// Handles one saved edit per call, in rotation: ownership first, then the lot, then the player's
// situation, and only then starting the edit or checking that it still holds.
void visit_saved_edit(OutsideState& state, Instant at, bool busy) {
    if (at < state.due || state.saved.empty()) return;
    const size_t n = state.saved.size();
    // A copy, because restoring the edit replaces the saved list while this value is still needed.
    const OutsideEdit edit = state.saved[state.cursor % n];
    // The modulo on reading covers a list that shrank: with 3 edits the cursor may become 2, and
    // if that visit removes a row the next one reads 2 % 2 = 0.
    state.cursor = (state.cursor + 1) % n;
    // Set before the early returns below, so that a skipped or failed visit is paced like a full
    // one.
    state.due = at + outside_visit_interval(n);

    auto applied = find_applied_edit(state, edit);
    // An effect whose undo failed lately waits before anything is asked of it again.
    if (applied != state.applied.end() && at < applied->undo_not_before) return;
    auto owned = visible_owned_keys();
    if (!owned) return report_outside_status(state, edit.key, owned.error());
    if (!owned->contains(edit.key)) {
        // Absence from the visible set is not enough: the key is asked for directly before the
        // saved row is removed, since that removal is written to the file.
        auto fresh = is_key_owned(edit.key);
        if (!fresh) return report_outside_status(state, edit.key, fresh.error());
        if (!*fresh) return restore_unowned(state, edit, at);
    }
    // Points into `state.applied`, so it is dead once `take_back` succeeds; each branch below ends
    // the visit after calling it.
    AppliedOutsideEdit* in_effect = applied == state.applied.end() ? nullptr : &*applied;
    if (!lot_holds(state, edit, in_effect)) {
        // Silently: the row stays, and the edit is applied again once the lot holds it.
        if (in_effect != nullptr) take_back(state, *in_effect, at);
        return;
    }
    // Placed after the ownership and lot checks, so effects that must go are taken back even while
    // busy; only starting and watching wait.
    if (busy) return;
    auto at_player = get_player_position();
    if (!at_player) return report_outside_status(state, edit.key, at_player.error());
    // With the player off the lot or the conditions unmet, an edit in effect stays as it is,
    // neither checked nor taken back.
    if (!point_in_lot(lot_entries(edit.key), *at_player, 0) ||
        !check_outside_conditions(state.mission_flag, edit.key)) {
        return;
    }
    if (in_effect == nullptr) {
        auto step = start_outside_edit(state, edit, at);
        if (!step) return report_outside_status(state, edit.key, step.error());
        // Only stored here; the first pass over it comes with a later call of `outside_step`.
        state.step = std::move(*step);
        return;
    }
    if (in_effect->copy) {
        auto present = is_entity_present(*in_effect->copy);
        if (!present) return report_outside_status(state, edit.key, present.error());
        // With the copy gone the undo has only the original to show again; the row stays saved, so
        // a later visit can start the edit afresh.
        if (!*present) {
            take_back(state, *in_effect, at);
            return;
        }
    }
    auto still_hit = is_object_still_hit(edit);
    if (!still_hit) return report_outside_status(state, edit.key, still_hit.error());
    if (!is_model_hidden_at(edit.model, edit.site.point()) || *still_hit) {
        take_back(state, *in_effect, at);
    }
}

}  // namespace

std::chrono::milliseconds outside_visit_interval(size_t edits) {
    // For 2 to 10 edits a full round takes about 1.2 s: 2 wait 600 ms each, 5 wait 240. Beyond 10
    // the floor of 120 ms holds, so 20 edits take 2.4 s. The count must not be zero;
    // `visit_saved_edit` returns earlier on an empty list.
    if (edits == 1) return std::chrono::milliseconds(200);
    const size_t share = edits > 1200 ? 0 : 1200 / edits;
    return std::chrono::milliseconds(std::max<size_t>(share, 120));
}

// Removes the copy before showing the original, so a failed removal leaves the original hidden
// instead of both standing together. A copy already gone counts as removed, which lets a failed
// undo be repeated.
Status undo_applied_edit(const AppliedOutsideEdit& applied, bool show_object) {
    if (applied.edit.is_move() && applied.copy) {
        const EntityHandle copy = *applied.copy;
        auto present = is_entity_present(copy);
        if (!present) return fail(present.error());
        if (*present) {
            // Known by its handle even where the game nudged it off its destination: a copy
            // that only its pose could confirm would stand beside the hidden object for good.
            if (Status known = check_own_outside_copy(applied.edit, copy, applied.game_object);
                !known) {
                return known;
            }
            if (Status deleted = delete_entity(copy); !deleted) return deleted;
        }
    }
    // When false, the copy is removed but the hide remains registered.
    if (show_object) {
        auto shown = unhide_model_at(applied.edit.model, applied.edit.site.point());
        if (!shown) return fail(shown.error());
    }
    return {};
}

void outside_step(bool busy) {
    OutsideRecord* record = outside_record();
    if (record == nullptr) return;
    const Instant at = tick_now();
    // Without a step held the step does nothing before the next visit is due, and what it
    // published then still holds: the wake time answers as the state under the mutex would.
    if (!record->wake.is_due(at)) return;
    std::lock_guard lock(record->mutex);
    OutsideState& state = record->state;
    // Taken out of the state first, so a step that ends is gone unless `go_on_applying` puts it
    // back.
    std::optional<OutsideStep> step = std::exchange(state.step, std::nullopt);
    if (step) {
        // A step already held goes on regardless of `busy`; the flag only keeps new ones from
        // starting.
        go_on_applying(state, std::move(*step), at);
    } else {
        visit_saved_edit(state, at, busy);
    }
    publish_outside_edit(state.step.has_value());
    // Decided last, because the call above may have stored a step, dropped one, or removed the
    // last saved row. A held step needs polling on the next tick, so its wake time is cleared
    // instead of following `state.due`.
    if (state.step) {
        record->wake.reset();
    } else if (state.saved.empty()) {
        record->wake = Instant::max();
    } else {
        record->wake = state.due;
    }
}

}  // namespace marrowick
