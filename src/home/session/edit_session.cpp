/*
 * Runs the furniture editing session of a visited home, one placement_step call at a time. A step
 * refits the camera when due, handles the actions put aside earlier and then the new ones,
 * advances the current edit towards the world and last refreshes the outlines. A change to a piece
 * lives in session.edit first; only when the world confirms it does progress_edit write it to the
 * history and the layout. Handlers report through Handled and the shared StepContext outcome, and
 * actions that must wait go into session.deferred. The view functions read the session without
 * changing it, and a restore is accepted only while its confirmation is open on the settings page.
 */
#include "home/session/edit_session.hpp"

// Sections:
//   1. Small rules
//   2. The actions
//   3. The edit's progress and the outlines
//   4. The step, the views and the restore

#include <algorithm>
#include <cmath>
#include <limits>

#include "home/bill/furniture_bill.hpp"
#include "home/bill/price_list.hpp"
#include "home/browser/design_catalogue.hpp"
#include "home/session/piece_placement.hpp"
#include "home/world/piece_moves.hpp"
#include "home/world/world_upkeep.hpp"
#include "language/translations.hpp"
#include "lib/log.hpp"
#include "natives/entity_actions.hpp"
#include "natives/entity_queries.hpp"
#include "settings/settings.hpp"
#include "yard/outdoor_objects.hpp"

namespace marrowick {

// ---- 1. Small rules -----------------------------------------------------------------------

namespace {

// Limits for both the gate and the garage distance; stepped() clamps to them after each step.
constexpr float kNearestDistance = 1.0f;
constexpr float kFarthestDistance = 56.0f;
// Degrees per wheel step with shift held; without shift, and for the turn action, kTurnStep
// applies.
constexpr float kFineTurn = 5.0f;
constexpr float kTurnStep = 15.0f;
// Outline strengths. update_highlight compares them exactly, so a change of strength alone is
// enough to draw the outline again.
constexpr float kSelectedStrength = 1.0f;
constexpr float kHoveredStrength = 0.25f;

// Adds two amounts and stops at the largest uint32_t instead of wrapping: 4294967290 + 10 gives
// 4294967295, so a huge bill can't turn into a tiny one.
uint32_t add_held(uint32_t a, uint32_t b) {
    const uint64_t sum = uint64_t{a} + b;
    return sum > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                      : static_cast<uint32_t>(sum);
}

// A sale needs a place whose identity comes from a Home and a visitor with interior 0. It is asked
// both when the confirmation opens and when it is accepted, since the visit may differ by then.
bool is_sale_possible(const HomeVisit& visit) {
    return !is_fixed(visit) && visit.interior == 0;
}

std::optional<uint32_t> sale_credit(const HomeVisit& visit) {
    // A home's proof holds the price paid in its second word.
    if (visit.identity.source != PropertySource::Home) return std::nullopt;
    // A 64-bit percent makes the product 64-bit as well: 100000000 * 60 is 6000000000, too large
    // for 32 bits, and only the quotient 60000000 is narrowed. The division drops any fraction, so
    // 99 at 50 percent gives 49.
    const uint64_t percent = read_settings()->sale_credit_percent;
    return static_cast<uint32_t>(visit.identity.second * percent / 100);
}

// Steps from the stored distance, or from the default while none is stored, and clamps the result:
// 54 + 5 ends at 56, and 3 - 5 ends at 1. The caller stores the result, so the first step turns a
// default into an explicit value.
float stepped(const std::optional<float>& stored, float fallback, int32_t step) {
    return std::clamp(stored.value_or(fallback) + static_cast<float>(step), kNearestDistance,
                      kFarthestDistance);
}

// (heading + by) in [0, 360).
float turned(float heading, float by) {
    float result = std::fmod(heading + by, 360.0f);
    // fmod keeps the sign of its input: 10 turned by -15 gives -5, which becomes 355 here.
    if (result < 0) result += 360.0f;
    // A tiny negative such as -0.000001 rounds to exactly 360 in float after the addition above.
    // This brings it to 0 and keeps 360 itself out of the range.
    if (result >= 360.0f) result -= 360.0f;
    return result;
}

// True once an edit no longer follows the pointer and only has to be carried out and confirmed.
// progress_edit ends that state.
bool waits_for_world(const EditSession& session) {
    return session.edit && session.edit->drag.tag == DragTag::NotDragging;
}

// Kinds that would start another edit or change the mode on top of an unfinished one. handle()
// puts them aside instead of dropping them, so they take effect after the edit ends.
bool is_deferred_while_waiting(uint8_t kind) {
    using namespace editor_action;
    return kind == kToggleShelf || kind == kUndo || kind == kRedo || kind == kToggleSettings ||
           kind == kRemove || kind == kPointerPressed;
}

bool is_page_action(uint8_t kind) {
    using namespace editor_action;
    // The range test depends on the numeric order of the action constants. A new constant between
    // kLockDoors and kConfirm is let through on the settings page without any change here.
    return kind == kToggleSettings || kind == kClose || kind == kCancel ||
           (kind >= kLockDoors && kind <= kConfirm);
}

// Pointer and turning input has no target while the shelf covers the scene, so handle() drops
// these kinds instead of putting them aside.
bool is_ignored_with_shelf(uint8_t kind) {
    using namespace editor_action;
    return kind == kTurn || kind == kPointerMoved || kind == kWheel || kind == kPointerReleased ||
           kind == kPointerLeft;
}

EditingPlace editing_place(const HomeVisit& visit) {
    // The last member is true only for a visitor who is outdoors and on the lot; inside an
    // interior it is false whatever visit.lot says.
    return {visit.key, visit.room_point, visit.interior == 0 && visit.lot};
}

// An edit with a pose on one side only adds or removes a piece and so counts as a change. With
// both sides empty nothing changes; with both set the poses decide. A press without a move has
// equal poses and therefore ends without a history entry.
bool changes_anything(const PieceEdit& edit) {
    if (edit.before.has_value() != edit.after.has_value()) return true;
    if (!edit.before) return false;
    return !(*edit.before == *edit.after);
}

Status find_spot(EditSession& session, const HomeVisit& visit, HomeWorld& world,
                 const HomeLayout& layout, float x, float y) {
    // Remembered before the search so that press() can tell whether the pointer was already
    // searched at this very point and reuse the aimed piece.
    session.last_spot_search = ScreenPoint{x, y};
    return find_aimed_piece(session.pointer, editing_place(visit), world, layout.rows, x, y);
}

ShelfAction shelf_kind(uint8_t kind) {
    ShelfAction action;
    action.kind = kind;
    return action;
}

// Passes an action to the shelf and leaves the shelf open. The aimed piece, the selection and the
// pointer are dropped first, so nothing in the scene stays picked behind the shelf.
void hand_to_shelf(EditSession& session, const HomeVisit& visit, const HomeLayout& layout,
                   const ShelfAction& action) {
    session.pointer.aimed.reset();
    session.selected.reset();
    session.pointer.pointer.reset();
    session.status.clear();
    session.shelf_open = true;
    list_shelf_designs(session.shelf, action, visit.room_point, layout.rows);
}

void open_shelf(EditSession& session, const HomeVisit& visit, const HomeLayout& layout) {
    hand_to_shelf(session, visit, layout, shelf_kind(editor_action::kToggleShelf));
}

// The shelf's own actions, as the panel packed them.
ShelfAction shelf_action_of(const EditSession& session, const EditorAction& action) {
    ShelfAction shelf = shelf_kind(action.kind);
    switch (action.kind) {
        case editor_action::kChooseCategory:
            // Limited to 255 while still 64 bits wide, because narrowing a larger id first could
            // produce any number, even a negative one.
            shelf.value = static_cast<int32_t>(std::min<uint64_t>(action_id(action), 255));
            break;
        case editor_action::kChooseShelfTab:
            shelf.flag = action.flag != 0;
            break;
        case editor_action::kStepRowVariant:
            shelf.value = action_step(action);
            for (const ShelfRow& row : session.shelf.state->rows) {
                // The action carries only a word derived from the label, so the row is found by
                // deriving the same word from each listed label. If no row matches, the label
                // keeps its default and the shelf gets the step alone.
                if (design_label_word(row.label) == action.d) {
                    shelf.label = row.label;
                    break;
                }
            }
            break;
        default:
            shelf.value = action_step(action);
            break;
    }
    return shelf;
}

bool is_search_holding(const EditSession& session) {
    // The shelf state is read only while the shelf is open. Keep this order of tests, as
    // restore_original_layout resets the shelf and closes it together.
    return session.shelf_open && session.shelf.state->search_focus;
}

// ---- 2. The actions -----------------------------------------------------------------------

enum class Handled : uint8_t { GoOn, Stop, Defer };

// Bundles what the handlers of one placement_step share. The references must outlive the step, and
// the layout is the caller's own, so access changes and confirmed edits show there at once. A
// handler sets outcome to tell the caller what to do; Handled only steers the action queue.
struct StepContext {
    EditSession& session;
    const HomeVisit& visit;
    HomeWorld& world;
    HomeLayout& layout;
    SessionOutcome outcome = SessionOutcome::Nothing;
};

// Ends the dragging of the current edit; session.edit must be set. It does not record anything:
// with the drag over, progress_edit waits for the world to confirm the pose and only then stores
// it. A second call for the same edit does nothing.
Status finish_drag(EditSession& session, const HomeVisit& visit) {
    CurrentEdit& current = *session.edit;
    if (current.drag.tag == DragTag::NotDragging) return {};
    const PieceEdit& edit = current.edit;
    // Only a piece that is new or has really moved is checked against the interior. A click that
    // leaves the pose as it was can't be refused, and a removal has no target pose to check.
    if (edit.after && (!edit.before || !(*edit.before == *edit.after))) {
        auto refused = check_in_interior(visit, edit.piece.key.model, *edit.after);
        if (!refused) return fail(refused.error());
        if (*refused) return fail(**refused);
    }
    current.drag.tag = DragTag::NotDragging;
    // The drop gets a fresh time limit, since the one set during the drag may already have run out
    // while the piece was held still.
    session.edit_deadline = now() + kDragEndDeadline;
    return {};
}

// Turns the piece of the current edit or, with no edit under way, starts one that turns the
// selected piece, or else the aimed one.
void turn_piece(StepContext& step, float by) {
    EditSession& session = step.session;
    if (!session.edit) {
        const std::optional<KeyedPiece> pick =
            session.selected ? session.selected : session.pointer.aimed;
        if (!pick) return;
        const std::optional<LivePiece> live = find_live_piece(step.world, pick->key);
        // The turn needs exactly one live match. With none there is no pose to start from, and
        // with several the choice of the piece to turn would be ambiguous.
        if (!live || count_piece_variants(step.world, pick->key) != 1) return;
        Pose after = live->pose;
        after.heading_degrees = turned(after.heading_degrees, by);
        start_edit(session, PieceEdit{*pick, live->pose, after}, HistoryMode::New, DragState{});
        session.selected = pick;
        return;
    }
    CurrentEdit& current = *session.edit;
    // A removal has no pose to turn. An undo or redo must reach exactly the pose in its history
    // entry, so turning is ignored there too.
    if (!current.edit.after || current.mode != HistoryMode::New) return;
    current.edit.after->heading_degrees = turned(current.edit.after->heading_degrees, by);
    // Makes progress_edit issue a move again for the new heading; with the flag left set it would
    // only wait for confirmation.
    current.move_issued = false;
}

// Starts an edit that plays the last history entry backwards or forwards. The stacks stay as they
// are until the world confirms the edit, so an undo that fails or is cancelled loses no entry.
Status undo_or_redo(StepContext& step, bool undo) {
    EditSession& session = step.session;
    if (session.edit) return {};
    PieceEdit next;
    if (undo) {
        if (session.history.undo.empty()) return {};
        const PieceEdit& entry = session.history.undo.back();
        // Swapping the two poses reverses the entry: a move from A to B becomes one from B to A,
        // and a recorded purchase, with no pose before, becomes a removal.
        next = PieceEdit{entry.piece, entry.after, entry.before};
    } else {
        if (session.history.redo.empty()) return {};
        next = session.history.redo.back();
    }
    // A piece bought in this session that comes back is paid for again.
    if (!next.before && next.after) {
        auto price = session.added_prices.find(next.piece.key.instance_id);
        if (price != session.added_prices.end()) {
            if (Status funds =
                    check_furniture_funds(price->second, sum_added_prices(session, step.layout));
                !funds) {
                // Too little money is shown as a status and not returned as a failure, so the
                // session goes on. Nothing is started, and the history entry remains available for
                // another try.
                session.status = funds.error();
                return {};
            }
        }
    }
    start_edit(session, next, undo ? HistoryMode::Undo : HistoryMode::Redo, DragState{});
    return {};
}

// Handles a pointer press by the first state that applies: it places a held new piece, closes an
// open shelf, does nothing during another edit, or else selects the piece under the pointer and
// starts to drag it.
Status press(StepContext& step, const EditorAction& action) {
    EditSession& session = step.session;
    const float x = action_pointer_x(action);
    const float y = action_pointer_y(action);
    if (session.held) {
        // The held piece is first brought to the pressed point, as the press may come without a
        // pointer move before it; only then is it asked to be placed.
        if (Status moved =
                move_held_piece(session, action_shift(action), step.visit, step.world, x, y);
            !moved) {
            return moved;
        }
        return step_held_piece(session, step.visit, step.world, step.layout);
    }
    if (session.shelf_open) {
        session.shelf_open = false;
        return {};
    }
    if (session.edit) return {};
    // The last search is reused only for exactly the same point and while it still has an aimed
    // piece; a selection or an opened shelf clears that piece and forces a new search.
    const bool searched_here = session.last_spot_search &&
                               *session.last_spot_search == ScreenPoint{x, y} &&
                               session.pointer.aimed;
    if (!searched_here) {
        if (Status found = find_spot(session, step.visit, step.world, step.layout, x, y); !found) {
            return found;
        }
    }
    session.selected = session.pointer.aimed;
    session.pointer.aimed.reset();
    if (!session.selected) return {};
    const std::optional<LivePiece> live = find_live_piece(step.world, session.selected->key);
    // A piece that matches several live variants stays selected but can't be dragged, because a
    // single pose would not tell which of them is meant.
    if (!live || count_piece_variants(step.world, session.selected->key) > 1) return {};
    auto screen = project_within_screen(session.pointer.camera, live->pose.at);
    if (!screen) return fail(screen.error());
    // The piece stays selected without a drag when its position has no point on the screen to
    // measure the grab from.
    if (!*screen) return {};
    DragState drag;
    drag.tag = DragTag::Dragging;
    drag.last_pointer = {x, y};
    // Distance from the piece's own screen point to the pointer. With the pointer at (0.50, 0.40)
    // and the piece at (0.48, 0.43) it is (0.02, -0.03).
    drag.grab = {x - (*screen)->x, y - (*screen)->y};
    drag.lift = action_shift(action);
    // Both poses start equal, so a press and release without a move is no change and progress_edit
    // simply drops the edit.
    start_edit(session, PieceEdit{*session.selected, live->pose, live->pose}, HistoryMode::New,
               drag);
    return {};
}

// Steps back by one level per call: held piece, shelf, running edit, confirmation, settings page,
// selection, and at last the session itself. The order matters, because several of these can be
// set at once and the innermost one has to go first.
Status cancel(StepContext& step, Handled& handled) {
    EditSession& session = step.session;
    const HomeVisit& visit = step.visit;
    session.status.clear();
    if (session.held) {
        clear_preview(session, step.world, visit.image_base);
        open_shelf(session, visit, step.layout);
    } else if (session.shelf_open) {
        // While the search has the focus the shelf handles the cancel itself and stays open; the
        // shelf closes only on a cancel without that focus.
        if (is_search_holding(session)) {
            list_shelf_designs(session.shelf, shelf_kind(editor_action::kCancel), visit.room_point,
                               step.layout.rows);
        } else {
            session.shelf_open = false;
        }
    } else if (session.edit) {
        clear_preview(session, step.world, visit.image_base);
    } else if (session.confirmation != confirmation::kNone) {
        session.confirmation = confirmation::kNone;
    } else if (session.settings_page_open && is_editable(visit)) {
        session.settings_page_open = false;
    } else if (session.selected) {
        session.selected.reset();
    } else {
        step.outcome = SessionOutcome::Close;
        handled = Handled::Stop;
    }
    session.status.clear();
    return {};
}

// Handles the actions of the settings page and ignores them while the page is closed or an edit is
// running.
Status settings_action(StepContext& step, const EditorAction& action, Handled& handled) {
    using namespace editor_action;
    EditSession& session = step.session;
    const HomeVisit& visit = step.visit;
    HomeLayout& layout = step.layout;
    const bool shown = session.confirmation != confirmation::kNone;
    if (!session.settings_page_open || session.edit) return {};
    switch (action.kind) {
        case kLockDoors:
        case kStepDistance:
        case kResetDistances:
            // An open confirmation blocks the access settings until it is answered, and a place
            // whose source is not Home has none to change.
            if (shown || is_fixed(visit)) return {};
            if (action.kind == kLockDoors) {
                layout.access.locked = !layout.access.locked;
            } else if (action.kind == kResetDistances) {
                layout.access.gate.reset();
                layout.access.garage.reset();
            } else if (action.flag == 0) {
                layout.access.gate =
                    stepped(layout.access.gate, kDefaultGateDistance, action_step(action));
            } else {
                layout.access.garage =
                    stepped(layout.access.garage, kDefaultGarageDistance, action_step(action));
            }
            step.outcome = SessionOutcome::Changed;
            // The change is already made, so with the outcome Changed placement_step puts aside
            // only the actions after this one. Repeating this action would toggle the lock
            // straight back.
            handled = Handled::Defer;
            return {};
        case kOpenConfirmation:
            if (shown) return {};
            if ((action.flag == confirmation::kRestore && !layout.rows.empty()) ||
                (action.flag == confirmation::kSell && is_sale_possible(visit))) {
                session.confirmation = action.flag;
            }
            session.status.clear();
            return {};
        case kConfirm:
            // The answer must match the confirmation on display, so a late answer to a sale can't
            // trigger a restore.
            if (!shown || session.confirmation != action.flag) return {};
            if (action.flag == confirmation::kRestore && !layout.rows.empty()) {
                // The confirmation stays set on purpose: restore_original_layout refuses to run
                // unless it is still kRestore.
                step.outcome = SessionOutcome::Restore;
                handled = Handled::Stop;
            } else if (action.flag == confirmation::kSell && is_sale_possible(visit)) {
                step.outcome = SessionOutcome::Sell;
                handled = Handled::Stop;
            }
            return {};
        default:
            return {};
    }
}

// Carries out one action. GoOn moves to the next one even if this one was ignored, Defer keeps
// actions for the next step, and Stop ends the queue without keeping the rest. The waiting test
// comes first, so a deferrable action is kept and not lost to the filters below it.
Result<Handled> handle(StepContext& step, const EditorAction& action) {
    using namespace editor_action;
    EditSession& session = step.session;
    const HomeVisit& visit = step.visit;
    if (waits_for_world(session) && is_deferred_while_waiting(action.kind)) return Handled::Defer;
    // The settings page takes over the input: actions it does not know are dropped here, not kept
    // for later.
    if (session.settings_page_open && !is_page_action(action.kind)) return Handled::GoOn;
    if (session.shelf_open && is_ignored_with_shelf(action.kind)) return Handled::GoOn;
    Handled handled = Handled::GoOn;
    switch (action.kind) {
        case kToggleShelf:
            // Reached with an edit only while that edit is still being dragged, as the test above
            // defers the toggle once the drag is over. During the drag it is ignored.
            if (session.edit || !is_editable(visit)) break;
            if (session.shelf_open) {
                session.shelf_open = false;
            } else {
                open_shelf(session, visit, step.layout);
            }
            break;
        case kFocusSearch:
        case kTypeCharacter:
        case kClearSearch:
        case kChooseCategory:
        case kShelfPage:
        case kChooseShelfTab:
        case kStepRowVariant:
            if (session.shelf_open) {
                hand_to_shelf(session, visit, step.layout, shelf_action_of(session, action));
            }
            break;
        case kPickDesign:
        case kPickOwnPiece: {
            if (!session.shelf_open) break;
            const uint64_t id = action_id(action);
            for (const ShelfRow& row : session.shelf.state->rows) {
                // A row with instance id 0 is a design and is matched by its model; any other row
                // is a piece already owned and is matched by its instance id.
                const bool match = action.kind == kPickDesign
                                       ? row.instance_id == 0 && row.model == id
                                       : row.instance_id != 0 && row.instance_id == id;
                if (!match) continue;
                // A copy, because start_new_piece gets the whole session and may change the shelf
                // the row lives in. The loop ends after this first match for the same reason.
                const ShelfRow picked = row;
                if (Status started =
                        start_new_piece(session, picked, visit, step.world, step.layout);
                    !started) {
                    return fail(started.error());
                }
                break;
            }
            break;
        }
        case kStepHeldVariant:
            if (session.held) {
                if (Status changed =
                        change_held_variant(session, action_step(action), visit, step.world);
                    !changed) {
                    return fail(changed.error());
                }
            }
            break;
        case kPlace:
            if (session.held) {
                if (Status placed = step_held_piece(session, visit, step.world, step.layout);
                    !placed) {
                    return fail(placed.error());
                }
            } else if (is_search_holding(session)) {
                list_shelf_designs(session.shelf, shelf_kind(kPlace), visit.room_point,
                                   step.layout.rows);
            }
            break;
        case kUndo:
        case kRedo:
            // The shelf closes now and the same action comes back in the next step, where it finds
            // the shelf closed and runs the undo or redo.
            if (session.shelf_open && !is_search_holding(session)) {
                session.shelf_open = false;
                return Handled::Defer;
            }
            if (Status done = undo_or_redo(step, action.kind == kUndo); !done) {
                return fail(done.error());
            }
            break;
        case kToggleSettings:
            if (session.edit || !is_editable(visit)) break;
            session.shelf_open = false;
            session.settings_page_open = !session.settings_page_open;
            session.confirmation = confirmation::kNone;
            session.pointer.aimed.reset();
            session.status.clear();
            break;
        case kClose:
            // A held new piece is thrown away, but a change to an existing piece is finished, so
            // closing does not lose a move that was just made.
            if (session.held) {
                clear_preview(session, step.world, visit.image_base);
            } else if (session.edit) {
                if (Status finished = finish_drag(session, visit); !finished) {
                    return fail(finished.error());
                }
            }
            // The session can't close while an edit still has to be confirmed. The flag makes a
            // later placement_step return Close as soon as no edit is left.
            session.close_requested = true;
            return Handled::Stop;
        case kCancel:
            if (Status cancelled = cancel(step, handled); !cancelled) {
                return fail(cancelled.error());
            }
            break;
        case kRemove:
            if (session.held) {
                // Removing a held piece only cancels its preview and goes back to the shelf; no
                // history entry is made, since the piece was never part of the layout.
                clear_preview(session, step.world, visit.image_base);
                open_shelf(session, visit, step.layout);
            } else if (!session.edit && session.selected) {
                const std::optional<LivePiece> live =
                    find_live_piece(step.world, session.selected->key);
                if (live) {
                    // An empty pose after the edit stands for removal. Undoing the recorded entry
                    // puts the piece back at the live pose taken here.
                    start_edit(session, PieceEdit{*session.selected, live->pose, std::nullopt},
                               HistoryMode::New, DragState{});
                }
            }
            break;
        case kTurn:
            turn_piece(step, kTurnStep * static_cast<float>(action_step(action)));
            break;
        case kWheel:
            turn_piece(step, (action_shift(action) ? kFineTurn : kTurnStep) *
                                 static_cast<float>(action_step(action)));
            break;
        case kLockDoors:
        case kStepDistance:
        case kResetDistances:
        case kOpenConfirmation:
        case kConfirm:
            if (Status done = settings_action(step, action, handled); !done) {
                return fail(done.error());
            }
            break;
        case kPointerMoved: {
            const float x = action_pointer_x(action);
            const float y = action_pointer_y(action);
            // The same input has two uses: during an edit it moves the piece, otherwise it looks
            // for the piece to aim at.
            Status moved = session.edit ? move_held_piece(session, action_shift(action), visit,
                                                          step.world, x, y)
                                        : find_spot(session, visit, step.world, step.layout, x, y);
            if (!moved) return fail(moved.error());
            break;
        }
        case kPointerPressed:
            if (Status pressed = press(step, action); !pressed) return fail(pressed.error());
            break;
        case kPointerReleased:
            if (session.edit) {
                if (Status finished = finish_drag(session, visit); !finished) {
                    return fail(finished.error());
                }
            }
            break;
        case kPointerLeft:
            session.pointer.pointer.reset();
            session.pointer.aimed.reset();
            // Makes the refit due at once; the next placement_step picks it up, subject to its
            // other conditions.
            session.camera_refit_due = now();
            break;
        default:
            break;
    }
    return handled;
}

// ---- 3. The edit's progress and the outlines ----------------------------------------------

// The identity that the layout gives the piece once its edit is recorded, or none when the
// piece is gone.
std::optional<KeyedPiece> recorded_identity(const PieceEdit& edit) {
    if (!edit.after) return std::nullopt;
    KeyedPiece piece = edit.piece;
    // A piece with an instance id is known by that id, so its key may follow the new pose. A piece
    // with id 0 is recognised by its key position, so it must keep the old one, or is_same_piece
    // would no longer match it with its layout row.
    if (piece.key.instance_id != 0) {
        piece.key.position = edit.after->at;
        piece.key.heading_degrees = edit.after->heading_degrees;
        piece.key.tag = 0;
        piece.code = 0;
    }
    return piece;
}

// Logs where a piece that was not confirmed in time really is, next to the pose it should have. It
// always returns success, as it serves diagnosis only; if any of the queries fails, the log says
// that the object was lost.
Status check_dropped_piece(const HomeWorld& world, const PieceKey& key, const Pose& target) {
    const std::optional<LivePiece> live = find_live_piece(world, key);
    if (live && live->entity) {
        const EntityHandle entity = *live->entity;
        auto present = is_entity_present(entity);
        auto model = get_entity_model(entity);
        if (present && *present && model && is_same_model_hash(*model, key.model)) {
            auto at = get_entity_position(entity);
            auto heading = get_entity_heading_degrees(entity);
            auto visible = is_entity_visible(entity);
            auto room = get_entity_room(entity);
            if (at && heading && visible && room) {
                logf("home: drop {} expected {}, got {}, visible {}, room {}",
                     format_piece_at(key.model, key.position), format_pose(target),
                     format_pose(Pose{*at, *heading}), *visible, *room);
                return {};
            }
        }
    }
    logf("home: drop lost its object at {}", format_point(target.at));
    return {};
}

// Asks the world to bring the piece to the edit's target pose, or to remove it when there is none.
// False means the move is not done yet and has to be requested again in a later step, not that it
// failed.
Result<bool> drive_move(EditSession& session, const HomeVisit& visit, HomeWorld& world) {
    CurrentEdit& current = *session.edit;
    auto moved = move_piece(world, visit.image_base, current.edit.piece, current.edit.after);
    if (!moved) return fail(moved.error());
    return *moved == MoveOutcome::Done;
}

// Advances the current edit by one step; session.edit must be set. The stages are: request the
// move until it is done, settle and check a held piece, wait for the drag to end, wait for the
// world's confirmation, and then record the result. It never blocks, and a stage that exceeds the
// deadline fails.
Status progress_edit(StepContext& step) {
    EditSession& session = step.session;
    const HomeVisit& visit = step.visit;
    CurrentEdit& current = *session.edit;
    PieceEdit& edit = current.edit;
    const bool same = !changes_anything(edit);
    if (same) {
        // The piece may have been dragged away and back to its start. The world still has to
        // follow that last step, so the edit is kept until the move back is done.
        if (current.move_requested) {
            auto done = drive_move(session, visit, step.world);
            if (!done) return fail(done.error());
            if (*done) {
                session.edit->move_requested = false;
            } else if (now() > session.edit_deadline) {
                return fail(std::string(tr("Furniture is busy")));
            }
        }
        if (session.edit->drag.tag == DragTag::NotDragging && !session.edit->move_requested) {
            session.edit.reset();
        }
        return {};
    }
    if (!current.move_issued) {
        if (!current.move_requested && current.drag.tag != DragTag::NotDragging) {
            // Until the first move is requested, each step of a drag renews the deadline. Holding
            // a piece still for a long time before moving it thus doesn't use up the time.
            session.edit_deadline = now() + kEditStartDeadline;
        }
        current.move_requested = true;
        auto done = drive_move(session, visit, step.world);
        if (!done) return fail(done.error());
        if (*done) {
            bool resettled = false;
            // Runs until the preview of the held piece has passed its check once. If settling has
            // changed the pose, move_issued stays false and the next step moves the piece again
            // before the check.
            if (session.held && !session.held->checked) {
                auto settled = settle_held_piece(session, visit);
                if (!settled) return fail(settled.error());
                resettled = *settled;
                if (!resettled) {
                    if (Status checked = check_preview(step.world, edit.piece.key, kPreviewAlpha);
                        !checked) {
                        return checked;
                    }
                    HeldNewPiece& held = *session.held;
                    held.checked = true;
                    // A piece that is already owned costs nothing to put down again; only a design
                    // from the shelf has a price.
                    held.price = held.row.instance_id != 0
                                     ? 0
                                     : furniture_price(held.row.label, held.row.model);
                    if (!held.placement_failed) session.status.clear();
                    logf("home: preview {} variant {}/{} at {}", held.row.label,
                         held.row.variant + 1, held.row.variants, format_point(edit.after->at));
                }
            }
            if (!resettled) {
                // From here on the edit waits for confirmation and no longer for the move; whoever
                // changes the pose has to clear this flag again.
                current.move_issued = true;
                session.edit_deadline = now() + kMovedDeadline;
            }
        } else if (now() > session.edit_deadline) {
            return fail(std::string(tr("Furniture is busy")));
        }
    }
    // During a drag the pose may still change, so confirmation and recording wait for the release.
    if (!current.move_issued || current.drag.tag != DragTag::NotDragging) return {};
    auto shown = is_piece_edit_confirmed(step.world, edit.piece.key, edit.after);
    if (!shown) return fail(shown.error());
    if (!*shown) {
        if (now() > session.edit_deadline) {
            if (edit.after) (void)check_dropped_piece(step.world, edit.piece.key, *edit.after);
            return fail(std::string(tr("Could not place here. Try a clear spot.")));
        }
        return {};
    }
    // The only place where an edit becomes permanent. History, layout row and selection are all
    // taken from the edit, which is a reference into session.edit, so the reset has to come after
    // them.
    update_edit_history(session.history, edit, current.mode);
    set_layout_row(step.layout.rows, edit.piece.key, edit.piece.code, edit.after);
    session.selected = recorded_identity(edit);
    session.pointer.aimed.reset();
    session.edit.reset();
    session.status.clear();
    step.outcome = SessionOutcome::Changed;
    return {};
}

// Finds the pick's entity, at most once every 0.2 s for the same pick.
std::optional<EntityHandle> search_entity(const HomeWorld& world, EntitySearch& search,
                                          const KeyedPiece& pick, Instant moment) {
    const bool same = search.pick && is_same_piece(search.pick->key, pick.key);
    // A search that found nothing is remembered as well, so a missing entity is not searched for
    // again on every step.
    if (same && moment - search.at < kEntitySearchPeriod) return search.entity;
    // The earlier entity is passed along only for the same piece; after a change of pick it would
    // belong to another object.
    search.entity = find_piece_entity(world, pick.key, same ? search.entity : std::nullopt, true);
    search.pick = pick;
    search.at = moment;
    return search.entity;
}

// Brings one outline from the shown state to the wanted one. An outline that no longer fits is
// switched off before a new one is set, so its entity does not keep glowing after the pick has
// changed.
void update_highlight(std::optional<PieceHighlight>& shown, std::optional<PieceHighlight> wanted) {
    if (shown &&
        (!wanted || shown->entity != wanted->entity || shown->strength != wanted->strength)) {
        (void)set_piece_highlight(shown->entity, shown->model, 0);
        shown.reset();
    }
    if (wanted && !shown) {
        // The outline is best effort: an entity that is not shown yet is tried again later.
        if (set_piece_highlight(wanted->entity, wanted->model, wanted->strength)) shown = wanted;
    }
}

void update_highlights(EditSession& session, const HomeWorld& world) {
    const Instant moment = now();
    std::optional<PieceHighlight> hover;
    std::optional<PieceHighlight> selection;
    // With the settings page or the shelf open, or a close pending, both wanted outlines are empty
    // and the shown ones are switched off.
    const bool none_wanted =
        session.settings_page_open || session.shelf_open || session.close_requested;
    auto wanted = [&](const std::optional<KeyedPiece>& pick, EntitySearch& search,
                      float strength) -> std::optional<PieceHighlight> {
        if (none_wanted || !pick) return std::nullopt;
        if (session.edit) {
            const PieceEdit& edit = session.edit->edit;
            // The piece being edited gets no outline. Once its move is requested, a pick closer
            // than 0.04 to the target is skipped too, since it may be the same piece under its new
            // position.
            if (is_same_piece(pick->key, edit.piece.key)) return std::nullopt;
            if (session.edit->move_requested && edit.after &&
                distance3(pick->key.position, edit.after->at) < 0.04f) {
                return std::nullopt;
            }
        }
        const std::optional<EntityHandle> entity = search_entity(world, search, *pick, moment);
        if (!entity) return std::nullopt;
        return PieceHighlight{*entity, pick->key.model, strength};
    };
    selection = wanted(session.selected, session.selection_search, kSelectedStrength);
    hover = wanted(session.pointer.aimed, session.hover_search, kHoveredStrength);
    // Both picks can lead to the same entity; the selection then wins and the weaker outline is
    // not wanted.
    if (hover && selection && hover->entity == selection->entity) hover.reset();
    update_highlight(session.selection_highlight, selection);
    update_highlight(session.hover_highlight, hover);
}

}  // namespace

// ---- 4. The step, the views and the restore -----------------------------------------------

EditSession new_edit_session() {
    return {};
}

bool is_edit_under_way(const EditSession& session) {
    return session.edit.has_value();
}

bool does_search_hold_keyboard(const EditSession& session) {
    return is_search_holding(session);
}

// Furniture can be edited inside any interior, or outdoors only on the lot.
bool is_editable(const HomeVisit& visit) {
    return visit.interior != 0 || visit.lot;
}

bool is_fixed(const HomeVisit& visit) {
    return visit.identity.source != PropertySource::Home;
}

// Replaces whatever edit the session holds, with a new deadline and no move requested yet. The old
// status is cleared here, so a caller that wants to show a message must set it afterwards.
void start_edit(EditSession& session, const PieceEdit& edit, HistoryMode mode, DragState drag) {
    session.edit = CurrentEdit{edit, drag, mode, false, false};
    session.edit_deadline = now() + kEditStartDeadline;
    session.status.clear();
}

// Records a confirmed edit. Undo and redo move the stored entry between the stacks and do not use
// the edit passed in, which is reversed in the case of an undo; entries thus keep their original
// direction on both stacks.
void update_edit_history(EditHistory& history, const PieceEdit& edit, HistoryMode mode) {
    switch (mode) {
        case HistoryMode::New:
            // At the limit the oldest entry goes, so the list never grows beyond kMostUndoEntries.
            if (history.undo.size() >= kMostUndoEntries) history.undo.pop_front();
            history.undo.push_back(edit);
            // A new change makes the undone ones unreachable, as their poses belong to a layout
            // that no longer exists.
            history.redo.clear();
            break;
        case HistoryMode::Undo:
            if (history.undo.empty()) return;
            history.redo.push_back(history.undo.back());
            history.undo.pop_back();
            break;
        case HistoryMode::Redo:
            if (history.redo.empty()) return;
            history.undo.push_back(history.redo.back());
            history.redo.pop_back();
            break;
    }
}

// If either piece has an instance id, the ids alone decide: ids 7 and 0 differ even at the same
// spot. Without ids the model, room point and tag must be equal and the positions closer than
// 0.04, which absorbs small rounding differences.
bool is_same_piece(const PieceKey& a, const PieceKey& b) {
    if (a.instance_id != 0 || b.instance_id != 0) return a.instance_id == b.instance_id;
    return a.model == b.model && a.room_point == b.room_point && a.tag == b.tag &&
           distance3(a.position, b.position) < 0.04f;
}

// Sets the outline of an entity, or removes it at strength 0. The entity must exist and still have
// the expected model, because a handle kept from earlier may now belong to something else.
Status set_piece_highlight(EntityHandle entity, uint64_t model, float strength) {
    const std::string not_visible(tr("Object is not visible yet"));
    auto present = is_entity_present(entity);
    if (!present) return fail(present.error());
    if (!*present) return fail(not_visible);
    auto entity_model = get_entity_model(entity);
    if (!entity_model) return fail(entity_model.error());
    if (!is_same_model_hash(*entity_model, model)) return fail(not_visible);
    // Visibility matters only when the outline is switched on; an entity that has become hidden
    // can still have its outline removed.
    if (strength > 0) {
        auto visible = is_entity_visible(entity);
        if (!visible) return fail(visible.error());
        if (!*visible) return fail(not_visible);
    }
    // Both amounts scale with the strength: at 0.25 they are 27.5 and 13.75.
    return set_entity_outline(entity, strength > 0, 110 * strength, 55 * strength);
}

// Confirms that the preview still exists with the right model and then gives it the alpha value,
// so a successful call also changes how the piece looks.
Status check_preview(const HomeWorld& world, const PieceKey& piece, uint8_t alpha) {
    const std::optional<LivePiece> live = find_live_piece(world, piece);
    if (!live || !live->entity) return fail(std::string(tr("Preview missing")));
    auto present = is_entity_present(*live->entity);
    if (!present) return fail(present.error());
    // The model of a missing entity is not asked for; the 0 only fills the result so that the test
    // below can report the changed preview.
    auto model = *present ? get_entity_model(*live->entity) : Result<uint64_t>(uint64_t{0});
    if (!model) return fail(model.error());
    if (!*present || !is_same_model_hash(*model, piece.model)) {
        return fail(std::string(tr("Preview changed")));
    }
    return set_entity_alpha(*live->entity, alpha);
}

// Runs one step of the session and returns what the caller has to do next. It is meant to be
// called repeatedly, even without actions, because edits, deadlines, camera refits and deferred
// actions advance only here.
Result<SessionOutcome> placement_step(EditSession& session, const HomeVisit& visit,
                                      HomeWorld& world, HomeLayout& layout,
                                      std::vector<EditorAction> actions, float aspect) {
    const Instant moment = now();
    session.aspect = aspect;
    session.pointer.aspect = aspect;
    if (!session.next_view_check || moment >= *session.next_view_check) {
        auto reset = is_view_reset();
        if (!reset) return fail(reset.error());
        if (*reset) {
            if (Status taken = take_view_reset(); !taken) return fail(taken.error());
            // Due at this same moment, so the refit below can already run in this step and not
            // only after the usual period.
            session.camera_refit_due = moment;
            session.next_view_check = moment + kViewCheckAfterReset;
        } else {
            session.next_view_check = moment + kViewCheckPeriod;
        }
    }
    // A requested close waits until progress_edit has ended the last edit.
    if (session.close_requested && !session.edit) return SessionOutcome::Close;
    // The camera fit stays unchanged while an existing piece is edited, because press() measured
    // the grab of a drag through it. A held new piece does not block the refit.
    const bool editing_existing = session.edit && !session.held;
    if (is_editable(visit) && !session.settings_page_open && !editing_existing &&
        (!session.camera_refit_due || moment >= *session.camera_refit_due)) {
        auto fit = refit_camera();
        if (!fit) return fail(fit.error());
        session.pointer.camera =
            fit->fitted ? std::optional<CameraFit>(*fit) : std::optional<CameraFit>();
        session.camera_refit_due = moment + kCameraRefitPeriod;
        // After a refit the resting pointer may lie over another piece, so the aim is searched
        // again without waiting for a pointer move.
        if (!session.edit && !session.shelf_open && session.pointer.pointer) {
            const ScreenPoint at = *session.pointer.pointer;
            if (Status found = find_spot(session, visit, world, layout, at.x, at.y); !found) {
                return fail(found.error());
            }
        }
    }

    // Actions put aside earlier run before the new ones, which keeps the order in which they were
    // made.
    std::vector<EditorAction> queue = std::move(session.deferred);
    session.deferred.clear();
    queue.insert(queue.end(), actions.begin(), actions.end());
    StepContext step{session, visit, world, layout};
    for (size_t index = 0; index < queue.size(); ++index) {
        auto handled = handle(step, queue[index]);
        if (!handled) return fail(handled.error());
        if (*handled == Handled::GoOn) continue;
        // A wait for the world puts this action and every later one aside; an access change
        // puts the later ones aside; a close, a sale or a restore ends the handling.
        const size_t from = *handled == Handled::Defer && step.outcome != SessionOutcome::Changed
                                ? index
                                : index + 1;
        if (*handled == Handled::Defer) {
            session.deferred.assign(queue.begin() + static_cast<std::ptrdiff_t>(from), queue.end());
            // Limits how much input can pile up behind an edit that the world is slow to finish.
            if (session.deferred.size() > kMostDeferredActions) {
                return fail(std::string(tr("Wait for the current placement")));
            }
        }
        // A plain wait does not return here but leaves the loop, because the edit it waits for is
        // advanced right below.
        if (*handled == Handled::Stop || step.outcome == SessionOutcome::Changed)
            return step.outcome;
        break;
    }
    if (session.edit) {
        if (Status progressed = progress_edit(step); !progressed) {
            return fail(progressed.error());
        }
    }
    update_highlights(session, world);
    return step.outcome;
}

namespace {

// The view of the slot as the kind asked for: the one it holds, or a new one in its place.
template <class View>
View& hold_view(std::optional<EditorView>& slot) {
    // A view of the right kind is kept and refilled, so its strings can reuse their memory from
    // step to step.
    if (!slot || !std::holds_alternative<View>(*slot)) slot.emplace(std::in_place_type<View>);
    return std::get<View>(*slot);
}

}  // namespace

// Refreshes the three views from the session. The third shows one mode only, in the order held
// piece, shelf, settings page, selection, so a held piece hides the others.
void update_session_view(SessionView& view, const EditSession& session, const HomeVisit& visit,
                         const HomeWorld& world, const HomeLayout& layout,
                         LayoutSaveStatus status) {
    uint8_t save_state = static_cast<uint8_t>(status);
    // The save status knows only the recorded layout. A changed piece that is not recorded yet is
    // therefore shown as Saving, while a held new piece, not part of the layout, leaves the status
    // alone.
    if (status == LayoutSaveStatus::Saved && session.edit && !session.held) {
        save_state = changes_anything(session.edit->edit)
                         ? static_cast<uint8_t>(LayoutSaveStatus::Saving)
                         : static_cast<uint8_t>(LayoutSaveStatus::Saved);
    }
    // A failed save takes precedence over the session's own message, whichever mode is shown.
    const std::string_view text = save_state == static_cast<uint8_t>(LayoutSaveStatus::Unsaved)
                                      ? tr("Save failed. Retrying. Keep the game open.")
                                      : std::string_view(session.status);
    const bool history_shown =
        !session.held && !session.settings_page_open && !is_search_holding(session);
    hold_view<TitleView>(view.first).name.assign(visit.name);
    // The amount adds the pieces of this session to the outstanding bill and stays at the maximum
    // instead of wrapping.
    hold_view<ToolbarView>(view.second) =
        ToolbarView{add_held(furniture_bill_outstanding(), sum_added_prices(session, layout)),
                    save_state,
                    history_shown && !session.history.undo.empty(),
                    history_shown && !session.history.redo.empty(),
                    session.settings_page_open,
                    is_editable(visit) && !session.held};
    if (session.held) {
        PlacingView& placing = hold_view<PlacingView>(view.third);
        placing.status.assign(text);
        placing.row = session.held->row;
        // Placing is offered only after progress_edit has checked the preview and while the last
        // placement has not failed.
        placing.can_place = session.held->checked && !session.held->placement_failed;
    } else if (session.shelf_open) {
        ShelfView& shelf = hold_view<ShelfView>(view.third);
        shelf.status.assign(text);
        shelf.shelf = session.shelf.state;
    } else if (session.settings_page_open) {
        SettingsPageView& page = hold_view<SettingsPageView>(view.third);
        page.status.assign(text);
        page.mode = session.confirmation;
        page.sale_credit = is_fixed(visit) ? std::nullopt : sale_credit(visit);
        page.changes = layout.rows.size();
        page.gate = layout.access.gate;
        page.garage = layout.access.garage;
        page.locked = layout.access.locked;
        page.player_inside = visit.interior != 0;
    } else {
        SelectionView& selection = hold_view<SelectionView>(view.third);
        selection.status.assign(text);
        selection.selected = session.selected.has_value();
        selection.variants = 1;
        // The label falls back to the aimed piece, while the selected flag above reports a real
        // selection only.
        const std::optional<KeyedPiece>& pick =
            session.selected ? session.selected : session.pointer.aimed;
        std::optional<std::string_view> label;
        if (pick) {
            if (const std::optional<LivePiece> live = find_live_piece(world, pick->key)) {
                // The design's own label comes first; without one, the name of the live piece's
                // kind is shown.
                label = find_design_label(live->key.model).value_or(live->kind.name);
            }
            selection.variants = static_cast<uint32_t>(count_piece_variants(world, pick->key));
        }
        if (!label) {
            selection.label.reset();
        } else if (selection.label) {
            // Assigning into the existing string keeps its memory; the branch below creates one
            // only when there was none.
            selection.label->assign(*label);
        } else {
            selection.label.emplace(*label);
        }
    }
}

SessionView make_session_view(const EditSession& session, const HomeVisit& visit,
                              const HomeWorld& world, const HomeLayout& layout,
                              LayoutSaveStatus status) {
    SessionView view;
    update_session_view(view, session, visit, world, layout, status);
    return view;
}

// Drops the current edit and puts the piece back to its earlier pose, or removes it if it had
// none. Neither history nor layout is touched, as the edit was never recorded. Deferred actions go
// too, because they were waiting for this edit.
void clear_preview(EditSession& session, HomeWorld& world, uint64_t image_base) {
    session.deferred.clear();
    if (session.held) {
        session.held.reset();
        session.selected.reset();
    }
    if (!session.edit) return;
    // Copied before the reset, because the move back still needs the piece and its earlier pose.
    const PieceEdit edit = session.edit->edit;
    session.edit.reset();
    if (!edit.before) session.selected.reset();
    auto moved = move_piece(world, image_base, edit.piece, edit.before);
    // A failed move back is only logged: the session has already let go of the edit and the caller
    // can go on.
    if (!moved) logf("home: restore preview: {}", moved.error());
}

// Takes everything temporary out of the world: both outlines first, then the unfinished edit. A
// failure to remove an outline is ignored, as its entity may already be gone, and the slot is
// emptied either way.
void clear_pending_edit(EditSession& session, uint64_t image_base, HomeWorld& world) {
    for (std::optional<PieceHighlight>* shown :
         {&session.hover_highlight, &session.selection_highlight}) {
        if (*shown) (void)set_piece_highlight((*shown)->entity, (*shown)->model, 0);
        shown->reset();
    }
    clear_preview(session, world, image_base);
}

// Sums the prices of added pieces that are in the layout now. A removed piece keeps its price in
// added_prices but no longer counts, which is why undo_or_redo checks the funds again when it
// returns.
uint32_t sum_added_prices(const EditSession& session, const HomeLayout& layout) {
    uint32_t sum = 0;
    for (const LayoutRow& row : layout.rows) {
        if (row.key.instance_id == 0) continue;
        auto price = session.added_prices.find(row.key.instance_id);
        if (price != session.added_prices.end()) sum = add_held(sum, price->second);
    }
    return sum;
}

// Puts the home back to its original furniture and starts the session's records anew. All checks
// come before the first change, and the layout rows are cleared only once the world has no changed
// piece left.
Status restore_original_layout(EditSession& session, uint64_t image_base, HomeWorld& world,
                               HomeLayout& layout, bool saving) {
    if (session.confirmation != confirmation::kRestore || !session.settings_page_open ||
        session.edit || layout.rows.empty()) {
        return fail(std::string(tr("No layout changes to restore")));
    }
    if (saving) return fail(std::string(tr("Wait until your layout is saved")));
    // Outlines and an unfinished edit have to go first, while the session still knows their
    // entities.
    clear_pending_edit(session, image_base, world);
    reset_home_world(world, std::nullopt, std::nullopt);
    if (!world.changed_pieces.empty()) {
        // The rows and the open confirmation are kept on this path, so the same restore can be
        // confirmed again.
        return fail(std::string(tr("Some pieces could not be restored. Try again.")));
    }
    layout.rows.clear();
    session.status = std::string(tr("Original layout restored."));
    session.history = {};
    session.pointer = {};
    // Resetting the pointer also wipes its aspect, so it is set again from the copy the session
    // keeps.
    session.pointer.aspect = session.aspect;
    session.selected.reset();
    session.last_spot_search.reset();
    session.hover_search = {};
    session.selection_search = {};
    session.shelf = {};
    // Prices are looked up by instance id, so they go together with the rows and the history that
    // refer to those ids.
    session.added_prices.clear();
    session.shelf_open = false;
    session.last_instance_id = 0;
    session.confirmation = confirmation::kNone;
    session.close_requested = false;
    return {};
}

}  // namespace marrowick
