// The editor's worker "Marrowick home".
//
// Sections:
//   1. Beginning and ending
//   2. One frame: the poll, the capture and the pointer
//   3. One frame: the events and the hand-over
//   4. Painting
//   5. Starting the thread
#include "home/paint/home_worker.hpp"

#include <atomic>
#include <utility>

#include "language/translations.hpp"
#include "lib/log.hpp"
#include "wyndrel/gamepad.hpp"
#include "wyndrel/planes/overlay_planes.hpp"
#include "wyndrel/planes/panel_registry.hpp"
#include "wyndrel/pointer_and_text.hpp"

namespace marrowick {
namespace {

constexpr uint32_t kShiftKey = 16;
constexpr uint32_t kCtrlKey = 17;
// Serves twice: as the key code looked for in events and as the code point of the typing action
// that the key becomes.
constexpr uint32_t kBackspace = 8;
constexpr uint8_t kRightButtonBit = 0x02;

// The first three switches move together; the fourth, for text, is set apart so that it can stay
// off while the pointer is captured.
CaptureMode capture_mode(bool capture, bool text) {
    const auto on = static_cast<uint8_t>(capture ? 1 : 0);
    return CaptureMode{on, on, on, static_cast<uint8_t>(text ? 1 : 0)};
}

// The whole view counts as absent when its first view is.
std::optional<SessionView> present_views(const std::optional<SessionView>& views) {
    if (!views || !views->first) return std::nullopt;
    return views;
}

// The overlay's size comes first and the host's stands in only when there is none. A size with a
// zero side counts as no size, because pointer positions and the aspect are divided by these
// numbers.
std::optional<ScreenSize> screen_size() {
    std::optional<ScreenSize> size = overlay_size();
    if (!size) size = host_screen_size();
    if (size && (size->width == 0 || size->height == 0)) return std::nullopt;
    return size;
}

bool is_shelf(const std::optional<EditorView>& view) {
    return view && std::holds_alternative<ShelfView>(*view);
}

// Appends the action, or replaces a trailing pointer move of the same Shift state with it.
void put_action(std::vector<EditorAction>& list, const EditorAction& action) {
    // Only the last entry is looked at, so the order around presses survives: moves to A and B, a
    // press and a move to C become B, press, C. Moves that differ in Shift are both kept, since
    // Shift changes what a move means.
    if (action.kind == editor_action::kPointerMoved && !list.empty() &&
        list.back().kind == editor_action::kPointerMoved &&
        action_shift(list.back()) == action_shift(action)) {
        list.back() = action;
        return;
    }
    list.push_back(action);
}

}  // namespace

// ---- 1. Beginning and ending ----------------------------------------------------------------

EditorOverlay::EditorOverlay(std::shared_ptr<EditorWindow> window, std::string hint_picture,
                             EditorPanelPainter painter)
    : window_(std::move(window)), hint_picture_(std::move(hint_picture)), painter_(painter) {}

// Covers an overlay destroyed without end(), which clears the flag and so prevents a second
// release.
EditorOverlay::~EditorOverlay() {
    if (capture_began_) end_input_capture(owner_);
}

Status EditorOverlay::begin() {
    if (!host_game_active()) return fail(std::string(tr("Game inactive")));
    // The three ids first: the capture's owner is the first of them, which no other panel's
    // capture can carry.
    for (size_t i = 0; i < ids_.size(); ++i) {
        ids_[i] = new_panel_id() | kPanelTagHome;
        slots_[i].panel = &add_panel(ids_[i]);
    }
    owner_ = ids_[0];
    mode_set_ = capture_mode(true, false);
    // On failure capture_began_ stays false, so neither end() nor the destructor releases a
    // capture that was never obtained.
    if (!begin_input_capture(owner_, mode_set_)) {
        return fail(std::string(tr("Pointer activation failed")));
    }
    capture_began_ = true;
    return {};
}

// Gives the input back before taking the window's lock, then sets the flag that makes the tick's
// next successful lock in its poll answer with a failure. The flag may already be set by the tick;
// setting it again changes nothing.
void EditorOverlay::end(const Status& ended) {
    if (capture_began_) {
        end_input_capture(owner_);
        capture_began_ = false;
    }
    if (!ended) logf("home: window: {}", ended.error());
    const std::unique_lock lock = hold_editor_window(*window_);
    window_->ended = true;
}

// ---- 2. One frame: the poll, the capture and the pointer ------------------------------------

void EditorOverlay::set_capture_mode() {
    // Text is captured only while the shelf is on display, judged by the views of the previous
    // round, and never in look mode.
    const bool shelf_shown = displayed_ && is_shelf(displayed_->third);
    const CaptureMode mode = capture_mode(capture_, shelf_shown && capture_);
    if (mode == mode_set_) return;
    set_input_capture_mode(owner_, mode);
    mode_set_ = mode;
}

// An empty answer means that no panel is under the pointer, or that no pointer position is known.
// A panel's empty space answers with kind 0 instead, so it still shields the world behind it.
std::optional<EditorAction> EditorOverlay::hit(const SessionView& views) const {
    if (!pointer_) return std::nullopt;
    return hit_views(views, size_.width, size_.height, pointer_->first, pointer_->second);
}

// Needs a known pointer and a size without zero sides. Pixel 960 on a screen 1920 wide becomes
// 0.5.
void EditorOverlay::queue_pointer_move(std::vector<EditorAction>& actions, bool shift) const {
    const float x = static_cast<float>(pointer_->first) / static_cast<float>(size_.width);
    const float y = static_cast<float>(pointer_->second) / static_cast<float>(size_.height);
    put_action(actions, make_pointer_action(editor_action::kPointerMoved, x, y, shift));
}

// One frame of work. Input is judged against displayed_, the views that the player has in sight,
// while the fresh views are painted at the end and then take its place. An empty duration answers
// an ended or unpolled window, an inactive game or a missing screen size; a full queue or a failed
// painting is an error.
Result<std::optional<Duration>> EditorOverlay::round() {
    using Wait = std::optional<Duration>;
    std::optional<SessionView> fresh;
    {
        // The views are copied under the lock and painted after it is released, so the tick can
        // reach the window during a long painting.
        const std::unique_lock lock = hold_editor_window(*window_);
        if (window_->ended || now() - window_->last_poll > kEditorPollTimeout) return Wait();
        fresh = present_views(window_->view);
    }
    const std::optional<ScreenSize> size = screen_size();
    if (!size || !host_game_active()) return Wait();
    size_ = *size;

    std::vector<EditorAction> actions;
    // The capture, and the look mode while the right button is held.
    if (press_in_world_) {
        // A press that began in the world outranks the right button: capture stays on until its
        // release has been read, so a drag is not cut off halfway.
        capture_ = true;
    } else if ((held_mouse_buttons() & kRightButtonBit) != 0) {
        if (capture_) {
            // Queued once per look, since capture_ is off on the next frames. Forgetting the
            // position makes the first one read afterwards count as a move, even on the same
            // pixel.
            actions.push_back(make_editor_action(editor_action::kPointerLeft));
            hover_.reset();
            pointer_.reset();
            capture_ = false;
        }
    } else {
        capture_ = true;
    }
    set_capture_mode();
    const bool shelf_shown = displayed_ && is_shelf(displayed_->third);

    // Typed characters are taken whether or not the shelf is shown, so typing from before it
    // opened does not land in the search later.
    const std::vector<InputEvent> events = take_input_events(owner_);
    const std::vector<uint32_t> typed = collect_typed_chars(take_typed_code_points());
    const bool shift = capture_ && is_key_down(kShiftKey);

    // The pointer.
    if (capture_) {
        if (const auto position = read_pointer_position()) {
            const std::pair<int32_t, int32_t> at{whole_pixels(position->first),
                                                 whole_pixels(position->second)};
            // Positions are compared in whole pixels; a pointer at rest queues nothing.
            if (!pointer_ || *pointer_ != at) {
                pointer_ = at;
                if (!displayed_) {
                    hover_.reset();
                    queue_pointer_move(actions, shift);
                } else {
                    hover_ = hit(*displayed_);
                    // During a press that began in the world, moves go on to the session even
                    // across a panel. Otherwise a panel under the pointer, its empty space
                    // included, tells the session that the pointer has left the world.
                    if (press_in_world_ || !hover_) {
                        queue_pointer_move(actions, shift);
                    } else {
                        actions.push_back(make_editor_action(editor_action::kPointerLeft));
                    }
                }
            }
        }
    }

    // The typed characters, and what the wheel does.
    const bool ctrl = is_key_down(kCtrlKey);
    if (shelf_shown && !ctrl) {
        for (uint32_t code_point : typed) {
            actions.push_back(
                make_step_action(editor_action::kTypeCharacter, static_cast<int32_t>(code_point)));
        }
        // Must be settled before read_events, which turns the Backspace key into a typing action
        // only while this is set.
        text_entry_ = true;
    } else {
        text_entry_ = false;
    }

    read_events(events, fresh, shelf_shown, shift, actions);

    if (Status handed = hand_over(actions, size_); !handed) return fail(handed.error());
    if (Status painted = paint(fresh); !painted) return fail(painted.error());
    // Comes last because read_events and paint both compare the fresh views with the ones shown
    // before.
    displayed_ = std::move(fresh);
    return Wait(kEditorFrame);
}

// ---- 3. One frame: the events and the hand-over ---------------------------------------------

void EditorOverlay::read_events(const std::vector<InputEvent>& events,
                                const std::optional<SessionView>& fresh, bool shelf_shown,
                                bool shift, std::vector<EditorAction>& actions) {
    for (const InputEvent event : events) {
        // Bits 0 to 7 hold the kind, 8 to 15 the code and bit 16 the pressed state; the upper half
        // depends on the kind. A pressed Backspace has 8 in the code byte and 1 in bit 16.
        const auto kind = static_cast<InputEventKind>(event & 0xFF);
        const auto code = static_cast<uint32_t>((event >> 8) & 0xFF);
        const bool pressed = ((event >> 16) & 0x01) != 0;
        switch (kind) {
            case InputEventKind::Key: {
                if (!pressed) break;
                const auto extra = static_cast<uint16_t>((event >> 32) & 0xFFFF);
                // A non-zero extra word shuts out the shortcuts, but not the Backspace handling
                // below.
                if (extra == 0) {
                    const std::optional<EditorView> third =
                        displayed_ ? displayed_->third : std::nullopt;
                    if (auto action = browser_key_action(code, third, hover_, is_key_down(kCtrlKey),
                                                         is_key_down(kShiftKey))) {
                        actions.push_back(*action);
                    }
                }
                if (code == kBackspace && text_entry_) {
                    actions.push_back(make_step_action(editor_action::kTypeCharacter, kBackspace));
                }
                break;
            }
            case InputEventKind::Wheel: {
                // The upper half is read as a signed number: 0xFFFFFF88 gives -120.
                const auto delta = static_cast<int32_t>(static_cast<uint32_t>(event >> 32));
                // With the shelf shown the wheel turns its pages wherever the pointer is; without
                // it, a wheel over a panel does nothing.
                if (delta == 0 || (hover_ && !shelf_shown)) break;
                const int32_t notches = wheel_notches(delta);
                if (shelf_shown) {
                    // The sign is turned round: +1 notch steps one page back, -1 one page forward.
                    actions.push_back(make_step_action(editor_action::kShelfPage, -notches));
                } else {
                    actions.push_back(make_wheel_action(notches, shift));
                }
                break;
            }
            case InputEventKind::MouseButton: {
                if (code != 0) break;
                if (pressed) {
                    if (!displayed_ || !pointer_) break;
                    const std::optional<EditorAction> under = hit(*displayed_);
                    if (!under) {
                        const float x =
                            static_cast<float>(pointer_->first) / static_cast<float>(size_.width);
                        const float y =
                            static_cast<float>(pointer_->second) / static_cast<float>(size_.height);
                        actions.push_back(
                            make_pointer_action(editor_action::kPointerPressed, x, y, shift));
                        // Stays set until the button is released, holding the capture on and
                        // letting moves pass over panels.
                        press_in_world_ = true;
                    } else if (under->kind != editor_action::kNone && fresh) {
                        // A press on a control counts only if the third panel is still as
                        // displayed. Had the shelf changed meanwhile, the same spot could belong
                        // to another row.
                        if (editor_views_equal(displayed_->third, fresh->third)) {
                            actions.push_back(*under);
                        } else if (under->kind == editor_action::kStepRowVariant && fresh->third) {
                            // A variant step may survive a changed shelf: the fresh layout is
                            // tested at the same pixel and must give an equal action. The action
                            // carries a word made from the card's label, which tells apart another
                            // design that has moved there.
                            const std::optional<EditorAction> now_under =
                                layout_panel_rects(*fresh->third, size_.width, size_.height,
                                                   pointer_->first, pointer_->second);
                            if (now_under && editor_actions_equal(*now_under, *under)) {
                                actions.push_back(*under);
                            }
                        }
                    }
                } else if (press_in_world_) {
                    // The last known position goes out before the release, so the session ends the
                    // drag where the pointer is. A release without a press in the world queues
                    // nothing.
                    press_in_world_ = false;
                    if (pointer_) queue_pointer_move(actions, shift);
                    actions.push_back(make_editor_action(editor_action::kPointerReleased));
                }
                break;
            }
        }
    }
}

Status EditorOverlay::hand_over(const std::vector<EditorAction>& actions, ScreenSize size) {
    const std::unique_lock lock = hold_editor_window(*window_);
    window_->aspect.store(static_cast<float>(size.width) / static_cast<float>(size.height),
                          std::memory_order_relaxed);
    for (const EditorAction& action : actions) {
        // Merges with what still waits from earlier rounds too, so a moving pointer adds one
        // entry, not one per frame, while the tick takes nothing.
        put_action(window_->actions, action);
        // Checked after adding: exactly kMostWaitingActions may wait, and one more ends the round
        // with an error.
        if (window_->actions.size() > kMostWaitingActions) {
            return fail(std::string(tr("Input queue full")));
        }
    }
    return {};
}

// ---- 4. Painting ----------------------------------------------------------------------------

Status EditorOverlay::paint(const std::optional<SessionView>& fresh) {
    if (!fresh) return {};
    // The pointer code updates the hover only when the pointer moves. A shelf that changes under a
    // resting pointer needs a new hit test, or the highlight would belong to the old cards.
    if (pointer_ && is_shelf(fresh->third) &&
        (!displayed_ || !editor_views_equal(displayed_->third, fresh->third))) {
        hover_ = hit(*fresh);
    }
    const std::optional<EditorView>* views[3] = {&fresh->first, &fresh->second, &fresh->third};
    for (size_t i = 0; i < slots_.size(); ++i) {
        Slot& slot = slots_[i];
        const std::optional<EditorView>& view = *views[i];
        std::optional<EditorAction> hover;
        if (view && hover_) {
            // The hover is handed only to a panel that lists that control. The other panels see
            // none, so moving between one panel's controls does not repaint them.
            for (const PanelControl& control : list_panel_controls(*view)) {
                if (editor_actions_equal(control.action, *hover_)) {
                    hover = hover_;
                    break;
                }
            }
        }
        slot.view = view;
        slot.hover = hover;
        if (!view) {
            // The painted fields are kept, so the same view coming back at the same size and hover
            // is published without a new painting.
            slot.panel->take_off();
            continue;
        }
        const std::optional<ScreenSize> size = screen_size();
        if (!size) {
            slot.panel->take_off();
            continue;
        }
        // Painting is the costly step and runs only for a first picture or a changed view, hover
        // or screen size.
        if (!slot.painted || !editor_views_equal(slot.painted_view, view) ||
            !editor_actions_equal(slot.painted_hover, hover) || slot.painted_size != *size) {
            Result<EditorPicture> picture =
                painter_(*view, hover, size->width, size->height, hint_picture_);
            if (!picture) return fail(picture.error());
            if (Status taken =
                    slot.panel->take_canvas(picture->canvas, picture->rect.x, picture->rect.y);
                !taken) {
                return taken;
            }
            ++paint_counts_[i];
            // Noted only after the panel took the canvas, so a failed picture never passes for a
            // painted one.
            slot.painted_view = view;
            slot.painted_hover = hover;
            slot.painted_size = *size;
            slot.painted = true;
        }
        slot.panel->publish();
    }
    return {};
}

// ---- 5. Starting the thread -----------------------------------------------------------------

namespace {

Result<std::shared_ptr<EditorWindow>> start_real_worker(const std::string& hint_picture) {
    // The window counts as polled from its creation, which gives the tick the full 4 seconds for
    // its first poll. The worker and the caller share its ownership.
    std::shared_ptr<EditorWindow> window = make_editor_window(now());
    if (Status started = start_painter(std::string(kHomeThreadName),
                                       std::make_unique<EditorOverlay>(window, hint_picture));
        !started) {
        return fail(started.error());
    }
    return window;
}

// Initialised at compile time, so a start or a replacement during other static initialisation
// already finds the real function.
constinit std::atomic<HomeWorkerStart> worker_start{start_real_worker};

}  // namespace

Result<std::shared_ptr<EditorWindow>> spawn_home_worker(const std::string& hint_picture) {
    return worker_start.load(std::memory_order_acquire)(hint_picture);
}

void replace_home_worker_start(HomeWorkerStart start) {
    // Null puts the real start back. The release store pairs with the acquire load in
    // spawn_home_worker, and workers already started are unaffected.
    worker_start.store(start != nullptr ? start : start_real_worker, std::memory_order_release);
}

}  // namespace marrowick
