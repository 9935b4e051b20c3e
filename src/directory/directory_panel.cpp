// The directory's panel thread.
//
// Sections:
//   1. Opacity, pointer and the tables of inputs
//   2. Beginning and ending
//   3. One pass
//   4. Painting and publishing
//   5. Starting the thread
#include "directory/directory_panel.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "lib/log.hpp"
#include "lib/threads.hpp"
#include "wyndrel/gamepad.hpp"
#include "wyndrel/planes/overlay_planes.hpp"
#include "wyndrel/planes/panel_registry.hpp"
#include "wyndrel/pointer_and_text.hpp"

namespace marrowick {
namespace {

// ---- 1. Opacity, pointer and the tables of inputs ------------------------------------------

constexpr Duration kPassWait = std::chrono::milliseconds(12);
// The wait while neither the overlay nor the host gives a usable screen size; nothing is painted
// then, so the loop turns more slowly.
constexpr Duration kNoScreenWait = std::chrono::milliseconds(40);
constexpr Duration kOffScreenAfter = std::chrono::seconds(2);
// Compared with a strict greater-than: a reading of 18999 is still rest, 19000 is a direction.
constexpr int32_t kStickReach = 18999;
// A bound on the queue's length before a pass adds to it, not after: a queue of 15 still takes up
// to kMostAppendedInputs more.
constexpr size_t kMostQueuedBeforeAppend = 15;
constexpr size_t kMostQueuedBeforeText = 31;

// 8 is both the Backspace key's code and the ASCII backspace character, so key_input can hand the
// same constant to typed().
constexpr uint32_t kBackspace = 8;
constexpr uint32_t kTab = 9;
constexpr uint32_t kEnter = 13;
constexpr uint32_t kEscape = 27;
constexpr uint32_t kSpace = 32;
constexpr uint32_t kPageUp = 33;
constexpr uint32_t kPageDown = 34;
constexpr uint32_t kLeft = 37;
constexpr uint32_t kUp = 38;
constexpr uint32_t kRight = 39;
constexpr uint32_t kDown = 40;
constexpr uint32_t kLetterR = 82;

DirectoryInput simple(InputKind kind) {
    DirectoryInput input;
    input.kind = kind;
    return input;
}

DirectoryInput navigate(int32_t dx, int32_t dy) {
    DirectoryInput input = simple(InputKind::Navigate);
    input.dx = dx;
    input.dy = dy;
    return input;
}

DirectoryInput step(int32_t by) {
    DirectoryInput input = simple(InputKind::Step);
    input.step = by;
    return input;
}

DirectoryInput typed(uint32_t code_point) {
    DirectoryInput input = simple(InputKind::Type);
    input.code_point = code_point;
    return input;
}

DirectoryInput with_action(InputKind kind, const DirectoryAction& action) {
    DirectoryInput input = simple(kind);
    input.action = action;
    return input;
}

// No value means that the key is no control here. Enter, Escape, Tab, the arrows and the page keys
// mean the same with and without a text field.
std::optional<DirectoryInput> key_input(uint32_t key, bool text_field) {
    switch (key) {
        case kBackspace:
            return text_field ? typed(kBackspace) : simple(InputKind::Back);
        case kTab:
            return simple(InputKind::NextTab);
        case kEnter:
            return simple(InputKind::Activate);
        case kEscape:
            return simple(InputKind::Close);
        case kSpace:
            // In a text field the space arrives through the typed text instead; answering here as
            // well would activate something with each space typed.
            if (text_field) return std::nullopt;
            return simple(InputKind::Activate);
        case kPageUp:
            return step(-1);
        case kPageDown:
            return step(1);
        case kLeft:
            return navigate(-1, 0);
        case kUp:
            return navigate(0, -1);
        case kRight:
            return navigate(1, 0);
        case kDown:
            return navigate(0, 1);
        case kLetterR:
            if (text_field) return std::nullopt;
            return simple(InputKind::Back);
        default:
            return std::nullopt;
    }
}

// The right and bottom edges are outside, so neighbours that share an edge never both match: x =
// 10 with w = 5 covers the pixels 10 to 14.
bool contains(const Rect& rect, int32_t x, int32_t y) {
    const auto px = static_cast<float>(x);
    const auto py = static_cast<float>(y);
    return px >= rect.x && px < rect.x + rect.w && py >= rect.y && py < rect.y + rect.h;
}

bool is_close_input(const DirectoryInput& input) {
    return input.kind == InputKind::Close;
}

// A kind that the painted frame shows no hover for: cards send their hovers all the same.
bool has_no_hover_mark(const DirectoryAction& action) {
    return action.kind == action::kListingCard || action.kind == action::kResidentsKind ||
           action.kind == action::kResidentsCard;
}

// The page and the selection on it; a change makes the panel forget its hover.
bool same_selection(const DirectoryView& a, const DirectoryView& b) {
    // A field is compared only on the pages where it picks what is shown; on Listings a changed
    // detail_row keeps the hover.
    if (a.page != b.page) return false;
    switch (a.page) {
        case DirectoryPage::Settings:
            return a.sub_page == b.sub_page;
        case DirectoryPage::ListingPage:
        case DirectoryPage::PurchaseReview:
        case DirectoryPage::PartnerVisits:
            return a.detail_row == b.detail_row;
        case DirectoryPage::Residents:
            return a.detail_row == b.detail_row && a.sub_page == b.sub_page;
        case DirectoryPage::Listings:
            return true;
    }
    return true;
}

// The capture mode while the window is live; only the last field follows text entry. When it is
// not live, round() uses a default CaptureMode instead.
CaptureMode live_mode(bool text) {
    return CaptureMode{1, 1, 1, static_cast<uint8_t>(text ? 1 : 0)};
}

}  // namespace

uint8_t directory_panel_opacity(std::optional<Duration> elapsed) {
    int64_t t = 0;
    if (elapsed) {
        // The clamp keeps a negative or long elapsed time within the fade, so that the result
        // stays between 46 and 255 and fits the byte.
        t = std::clamp<int64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(*elapsed).count(), 0, 125);
    }
    const int64_t left = 125 - t;
    // Adding 74 before dividing by 75 rounds up. At 0 ms: (15625 + 74) / 75 = 209, opacity 46. At
    // 50 ms: (5625 + 74) / 75 = 75, opacity 180. At 125 ms: 74 / 75 = 0, opacity 255.
    const int64_t fade = (left * left + 74) / 75;
    return static_cast<uint8_t>(255 - fade);
}

std::vector<DirectoryInput> inputs_from_events(const std::vector<InputEvent>& events,
                                               const EventContext& context) {
    std::vector<DirectoryInput> inputs;
    for (InputEvent event : events) {
        // An event is one packed integer: the kind in bits 0 to 7, the code in 8 to 15, the
        // pressed flag in 16 to 23, and from bit 32 either a 16-bit key extra or the 32-bit wheel
        // delta.
        const auto kind = static_cast<InputEventKind>(event & 0xFF);
        const auto code = static_cast<uint32_t>((event >> 8) & 0xFF);
        const bool pressed = ((event >> 16) & 0xFF) != 0;
        switch (kind) {
            case InputEventKind::Key: {
                if (!pressed) break;
                const auto extra = static_cast<uint16_t>((event >> 32) & 0xFFFF);
                const bool text_backspace = code == kBackspace && context.text_field;
                if (extra != 0 && !text_backspace) break;
                if (auto input = key_input(code, context.text_field)) inputs.push_back(*input);
                break;
            }
            case InputEventKind::MouseButton:
                if (!pressed) break;
                // A left press with no region under the pointer gives no input at all.
                if (code == 0 && context.click) {
                    inputs.push_back(with_action(InputKind::Click, *context.click));
                } else if (code == 1) {
                    inputs.push_back(simple(InputKind::Back));
                }
                break;
            case InputEventKind::Wheel: {
                // The upper half is a signed number in unsigned bits: 0xFFFFFF88 becomes -120,
                // which steps forward by one. The size of the delta does not matter, only its
                // sign.
                const auto delta = static_cast<int32_t>(static_cast<uint32_t>(event >> 32));
                if (delta < 0) inputs.push_back(step(1));
                if (delta > 0) inputs.push_back(step(-1));
                break;
            }
        }
    }
    return inputs;
}

uint16_t held_pad_bits(uint16_t buttons, int16_t stick_x, int16_t stick_y) {
    // Any held button hides the stick, so the result is either the real buttons or a single
    // direction bit, never a mix.
    if (buttons != 0) return buttons;
    // Widened to 32 bits first, because -32768 has no positive counterpart in 16 bits.
    const int32_t ax = std::abs(static_cast<int32_t>(stick_x));
    const int32_t ay = std::abs(static_cast<int32_t>(stick_y));
    if (std::max(ax, ay) <= kStickReach) return 0;
    // The larger axis wins and a tie goes to the vertical one: (-20000, 5000) is left, (20000,
    // 20000) is up.
    if (ax > ay) return stick_x < 0 ? kPadLeft : kPadRight;
    return stick_y > 0 ? kPadUp : kPadDown;
}

std::optional<DirectoryInput> input_from_pad(uint16_t newly_held) {
    if (newly_held == 0) return std::nullopt;
    // A number and its negative share only the lowest set bit: 0x0006 gives 0x0002. Of two buttons
    // first seen in the same pass just this one acts; the caller records both as held, so the
    // other has to be released and pressed again.
    const auto lowest = static_cast<uint16_t>(newly_held & -newly_held);
    switch (lowest) {
        case kPadUp:
            return navigate(0, -1);
        case kPadDown:
            return navigate(0, 1);
        case kPadLeft:
            return navigate(-1, 0);
        case kPadRight:
            return navigate(1, 0);
        case kPadStart:
        case kPadB:
            return simple(InputKind::Back);
        case kPadLeftShoulder:
            return step(-1);
        case kPadRightShoulder:
            return step(1);
        case kPadA:
            return simple(InputKind::Activate);
        case kPadX:
            return simple(InputKind::NextTab);
        default:
            return std::nullopt;
    }
}

int32_t pointer_pixel(float coordinate) {
    if (std::isnan(coordinate)) return 0;
    const float rounded = std::round(coordinate);
    // The bounds are tested before the cast, since converting a float outside the integer's range
    // is undefined. The limit is written as 2^31 because a float cannot hold 2147483647 exactly.
    if (rounded >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (rounded <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(rounded);
}

// ---- 2. Beginning and ending -----------------------------------------------------------------

DirectoryPanel::DirectoryPanel(PanelStart start, std::shared_ptr<WindowShared> window)
    : start_(std::move(start)), window_(std::move(window)) {}

DirectoryPanel::~DirectoryPanel() {
    // Covers a panel destroyed without end() having run; after end() the capturing_ flag makes
    // this do nothing.
    end_capture();
}

Status DirectoryPanel::begin() {
    if (!host_game_active()) return fail("inactive game");
    panel_id_ = new_panel_id();
    panel_ = &add_panel(panel_id_, 0);
    // Recorded before the capture begins, so that round() compares against the mode really in
    // force and calls for a change only when it differs.
    mode_ = live_mode(false);
    if (!begin_input_capture(panel_id_, mode_)) return fail("another panel holds the input");
    capturing_ = true;
    // Buttons already down when the panel opens count as held, so they give no input until they
    // are released and pressed again.
    if (const std::optional<PadState> pad = read_gamepad()) {
        pad_held_ = held_pad_bits(pad->buttons, pad->left_x, pad->left_y);
    }
    frames_at_start_ = overlay_frame_count();
    return {};
}

void DirectoryPanel::end_capture() {
    if (!capturing_) return;
    end_input_capture(panel_id_);
    capturing_ = false;
}

void DirectoryPanel::end(const Status& ended) {
    // The input goes back before the window is marked stopped, so whoever sees the mark finds this
    // panel's capture already ended.
    end_capture();
    if (!ended) logf("directory: {}", ended.error());
    const std::unique_lock lock = hold_by_trying(window_->mutex);
    window_->stopped = true;
}

void DirectoryPanel::forget_pointer() {
    pointer_.reset();
    // With the last position gone too, the next position inside the screen counts as a move, and
    // the hover is worked out again even if the pointer stood still.
    last_pointer_.reset();
    hover_ = DirectoryAction{};
}

std::optional<DirectoryAction> DirectoryPanel::region_under(int32_t x, int32_t y) const {
    // The first region that contains the point wins, so where regions overlap the order of the
    // list decides.
    for (const HitRegion& region : hit_regions_) {
        if (contains(region.rect, x, y)) return region.action;
    }
    return std::nullopt;
}

// ---- 3. One pass -----------------------------------------------------------------------------

Result<std::optional<Duration>> DirectoryPanel::round() {
    std::optional<ScreenSize> size = overlay_size();
    if (!size) size = host_screen_size();
    // A size with an empty side counts as no size, which also makes the pass inactive.
    if (size && (size->width == 0 || size->height == 0)) size.reset();
    const bool active = size && host_game_active();

    bool live = false;
    {
        const std::unique_lock lock = hold_by_trying(window_->mutex);
        WindowShared& window = *window_;
        if (active) {
            // Coming back from an inactive spell, the heartbeat may be older than the limit. It is
            // renewed here, before the check below, or that check would end the panel at once.
            if (window.link == WindowLink::Waiting) {
                window.heartbeat = now();
                window.link = WindowLink::Acknowledged;
            }
            if (window.stopped || now() - window.heartbeat > kHeartbeatLimit) {
                return std::optional<Duration>{};
            }
        } else {
            // While inactive the heartbeat is not checked, so a long spell does not end the panel;
            // a stopped window still does. Queued inputs are dropped, and the link has to be
            // acknowledged again.
            window.link = WindowLink::Waiting;
            window.caught_up = false;
            window.queue.clear();
            if (window.stopped) return std::optional<Duration>{};
        }
        // This thread sets the link only to Waiting or Acknowledged; Live has to come from the
        // window's other side, and until then no input is gathered.
        live = window.link == WindowLink::Live;
        // The copy is made under the lock so that the painting below can run without it. An
        // unchanged revision skips the copying.
        if (!have_working_copy_ || window.revision != revision_) {
            if (have_working_copy_ && !same_selection(view_, window.view) &&
                hover_.kind != action::kBack) {
                hover_ = DirectoryAction{};
            }
            view_ = window.view;
            records_ = window.records;
            revision_ = window.revision;
            have_working_copy_ = true;
        }
    }

    const std::optional<TextField> field = focused_text_field(view_);
    const CaptureMode mode = live ? live_mode(field.has_value()) : CaptureMode{};
    // The capture is told only of changes: when the link goes live or drops, or a text field gains
    // or loses the focus.
    if (mode != mode_) {
        set_input_capture_mode(panel_id_, mode);
        mode_ = mode;
    }
    const bool size_changed = size != last_size_;
    if (!active || !live || size_changed) forget_pointer();

    // Taken on every pass, even with no field or no live link, so that such characters do not turn
    // up later in a field that has just been focused.
    const std::vector<uint32_t> typed_text = collect_typed_chars(take_typed_code_points());

    std::vector<QueuedInput> inputs;
    // Events captured before the link went down belong to the inputs it drops.
    if (!live) (void)take_input_events(panel_id_);
    if (live) {
        // The pointer.
        std::optional<std::pair<int32_t, int32_t>> at;
        if (auto position = read_pointer_position()) {
            at = std::pair{pointer_pixel(position->first), pointer_pixel(position->second)};
        }
        // The last pixel inside is the size less one, 1919 for a width of 1920. The sign is tested
        // before the cast, as -1 would turn into 4294967295.
        const bool inside = at && size && at->first >= 0 && at->second >= 0 &&
                            static_cast<uint32_t>(at->first) < size->width &&
                            static_cast<uint32_t>(at->second) < size->height;
        if (!inside) {
            // Being outside, or having no readable position, clears the hover and the click target
            // together.
            forget_pointer();
        } else if (at != last_pointer_) {
            // The hover follows movement only. A pointer at rest sends no further Hover, so it
            // does not compete with the keys or the gamepad.
            pointer_ = at;
            last_pointer_ = at;
            // Looked up in the regions of the frame painted last, which is what the player was
            // looking at.
            const std::optional<DirectoryAction> under = region_under(at->first, at->second);
            if (!under || under->kind == action::kNone) {
                hover_ = DirectoryAction{};
            } else if (!(*under == hover_)) {
                hover_ = *under;
                inputs.push_back({with_action(InputKind::Hover, *under), false});
            }
        }
        // The typed text.
        if (field) {
            // Typed text goes ahead of the pass's key events, so "ab" and Enter caught in one pass
            // are queued as a, b, Activate.
            for (uint32_t c : typed_text)
                inputs.push_back({typed(c), false});
        }
        // The captured events.
        EventContext context;
        context.text_field = field.has_value();
        // A click takes the region under the resting pointer, not hover_, so it works even where
        // the hover was cleared.
        if (pointer_) {
            const std::optional<DirectoryAction> under =
                region_under(pointer_->first, pointer_->second);
            if (under && under->kind != action::kNone) context.click = under;
        }
        for (const DirectoryInput& input :
             inputs_from_events(take_input_events(panel_id_), context)) {
            inputs.push_back({input, false});
        }
        // The gamepad.
        if (start_.read_gamepad) {
            // Stays 0 when the pad cannot be read; a button still down when it can be read again
            // then counts as a new press.
            uint16_t held = 0;
            if (const std::optional<PadState> pad = read_gamepad()) {
                held = held_pad_bits(pad->buttons, pad->left_x, pad->left_y);
            }
            // Only bits that were not held in the last pass act: 0x1 followed by 0x3 leaves 0x2. A
            // button kept down therefore gives one input and does not repeat. The true marks the
            // input as the gamepad's.
            if (auto input = input_from_pad(static_cast<uint16_t>(held & ~pad_held_))) {
                inputs.push_back({*input, true});
            }
            pad_held_ = held;
        }
    }

    if (!size) {
        // The empty size is remembered as well, so the first pass with a screen again sees a size
        // change and forgets the pointer.
        panel_->take_off();
        last_size_ = size;
        return std::optional<Duration>{kNoScreenWait};
    }

    // Cards are painted as if nothing were hovered, so moving from card to card causes no repaint,
    // though their Hover inputs are still queued.
    const DirectoryAction painted_hover = has_no_hover_mark(hover_) ? DirectoryAction{} : hover_;
    std::optional<Duration> since_shown;
    if (first_shown_) since_shown = now() - *first_shown_;
    panel_->set_opacity(directory_panel_opacity(since_shown));
    if (Status presented = present(*size, painted_hover); !presented) {
        return fail(presented.error());
    }

    {
        const std::unique_lock lock = hold_by_trying(window_->mutex);
        WindowShared& window = *window_;
        // The lock was free during the painting, so the view may have been replaced meanwhile. The
        // frame counts as shown only if it still has the window's revision.
        const bool shown = revision_ == window.revision && panel_->registered();
        if (!live) {
            window.queue.clear();
        } else {
            // Close overrides the rest: wherever it stands among the pass's inputs it replaces the
            // whole queue, and neither a stale frame nor a full queue holds it back.
            const auto close = std::find_if(inputs.begin(), inputs.end(), [](const auto& queued) {
                return is_close_input(queued.input);
            });
            if (close != inputs.end()) {
                // A Close is queued without the gamepad mark, whatever device it came from.
                window.queue.assign(1, QueuedInput{close->input, false});
            } else if (shown && size == last_size_ &&
                       window.queue.size() <= kMostQueuedBeforeAppend) {
                const size_t count = std::min(inputs.size(), kMostAppendedInputs);
                window.queue.insert(window.queue.end(), inputs.begin(), inputs.begin() + count);
            } else if (field && focused_text_field(window.view) == field &&
                       window.queue.size() <= kMostQueuedBeforeText) {
                size_t appended = 0;
                for (const QueuedInput& queued : inputs) {
                    if (appended == kMostAppendedInputs) break;
                    if (queued.input.kind == InputKind::Type ||
                        queued.input.kind == InputKind::Activate) {
                        window.queue.push_back(queued);
                        ++appended;
                    }
                }
            }
            if (shown) {
                // Set once and never reset, so the fade runs a single time, from the first frame
                // that matched the window's view.
                if (!first_shown_) first_shown_ = now();
                window.caught_up = true;
            }
        }
    }
    // Must follow the queueing above, which compares this pass's size with the previous one.
    last_size_ = size;

    // Logged at most once, and only after a frame has counted as shown; the number of overlay
    // frames tells a stalled overlay from a panel that is not drawn.
    if (!off_screen_reported_ && first_shown_ && now() - *first_shown_ > kOffScreenAfter &&
        !is_panel_shown(panel_id_)) {
        off_screen_reported_ = true;
        logf(
            "directory: the panel is not on screen {} s after opening; Wyndrel ran {} overlay "
            "frames since",
            std::chrono::duration_cast<std::chrono::seconds>(kOffScreenAfter).count(),
            overlay_frame_count() - frames_at_start_);
    }
    return std::optional<Duration>{kPassWait};
}

// ---- 4. Painting and publishing --------------------------------------------------------------

namespace {

// The directory is handed over in blocks of a third of the screen's width and a sixth of its
// height: a control of the tab row or of a page's bar lies in one block or two, so that a hover
// change converts, compares and uploads no more.
constexpr int32_t kBlockColumns = 3;
constexpr int32_t kBlockRows = 6;

}  // namespace

Status DirectoryPanel::present(ScreenSize size, const DirectoryAction& painted_hover) {
    // Equal handles, two empty ones included, settle it without comparing the contents.
    const bool same_records =
        painted_ && (painted_->records == records_ ||
                     (painted_->records && records_ && *painted_->records == *records_));
    // A new revision alone forces a full repaint, even if the view and the records turn out equal.
    const bool same_frame = painted_ && painted_->revision == revision_ && same_records &&
                            painted_->view == view_ && painted_->size == size;
    if (!same_frame || !(painted_->hover == painted_hover)) {
        // Without records the page is painted from an empty set; it is static so that the
        // reference stays valid.
        static const DirectoryRecords kNoRecords;
        const DirectoryRecords& records = records_ ? *records_ : kNoRecords;
        std::optional<PixelBox> damage;
        // A partial repaint is possible only when nothing but the hover changed. If hover_damage
        // gives no box, the whole frame is painted.
        if (same_frame) {
            damage = hover_damage(hit_regions_, hover_marks_, painted_->hover, painted_hover);
        }
        // Cleared before the canvas is touched. Should a step below fail, no record is left
        // claiming that the canvas matches a view.
        painted_.reset();
        if (damage) {
            Result<std::vector<HitRegion>> regions = catch_no_memory("the directory's frame", [&] {
                return repaint_directory_part(canvas_, *damage, records, view_, painted_hover,
                                              start_.art);
            });
            if (!regions) return fail(regions.error());
            // The hover marks are left as they are: the layout is that of the last full paint.
            hit_regions_ = std::move(*regions);
            if (Status taken = panel_->take_canvas_part(canvas_, *damage); !taken) return taken;
        } else {
            // The painter takes signed sizes, so a larger unsigned one is capped instead of
            // turning negative.
            const auto width = static_cast<int32_t>(std::min<uint32_t>(size.width, INT32_MAX));
            const auto height = static_cast<int32_t>(std::min<uint32_t>(size.height, INT32_MAX));
            Result<PaintedDirectory> painted = catch_no_memory("the directory's frame", [&] {
                return paint_directory(records, view_, painted_hover, width, height, start_.art);
            });
            if (!painted) return fail(painted.error());
            hit_regions_ = std::move(painted->hit_regions);
            hover_marks_ = std::move(painted->hover_marks);
            canvas_ = std::move(painted->canvas);
            // The block sizes are rounded up so that the blocks cover the whole frame: 1920 x 1081
            // gives blocks of 640 x 181, and 6 x 181 = 1086 reaches past the last row.
            if (Status taken =
                    panel_->take_canvas(canvas_, 0, 0, (width + kBlockColumns - 1) / kBlockColumns,
                                        (height + kBlockRows - 1) / kBlockRows);
                !taken) {
                return taken;
            }
        }
        // The new layout may have put another region under a resting pointer. The hover is
        // corrected without queueing a Hover, and the next pass paints the difference. A hover
        // that was empty stays empty.
        if (hover_.kind != action::kNone) {
            std::optional<DirectoryAction> under;
            if (pointer_) under = region_under(pointer_->first, pointer_->second);
            hover_ = under.value_or(DirectoryAction{});
        }
        painted_ = PaintedCopy{view_, records_, revision_, painted_hover, size};
    }
    // Publishes on every successful pass, including those that painted nothing.
    panel_->publish();
    return {};
}

// ---- 5. Starting the thread --------------------------------------------------------------------

Status start_directory_panel(PanelStart start, std::shared_ptr<WindowShared> window) {
    // The panel is handed over to the painter's thread, while the window stays shared with the
    // caller's side.
    return start_painter(std::string(kDirectoryThreadName),
                         std::make_unique<DirectoryPanel>(std::move(start), std::move(window)));
}

}  // namespace marrowick
