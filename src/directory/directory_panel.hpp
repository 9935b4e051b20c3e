// The directory's panel thread, "Marrowick directory": it paints the view that the window was
// last handed (only when that, the hover or the screen size changed), publishes the frame in
// the panel registry, holds the overlay's input capture and turns keys, mouse, wheel, pointer,
// typed text and gamepad into queued inputs of the window. It never calls a native, never
// changes the view and never writes a file; the directory's tick applies what it queued.
//
// The thread ends when the window is marked stopped (the directory closed), after more than 4 s
// without a heartbeat while the game is active, on a painting failure, or at its start without
// an active game or with the input capture held by another panel. Its end is logged with its
// reason, and the window is marked stopped, so that the tick's next poll answers "window
// closed".
// Threads: the panel thread "Marrowick directory" (`run_directory_worker` is its body); the
// panel's pieces any thread that runs them in a test.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "directory/directory_window.hpp"
#include "directory/paint/directory_painting.hpp"
#include "lib/clock.hpp"
#include "lib/host.hpp"
#include "lib/result.hpp"
#include "listings/directory_controls.hpp"
#include "painters/painter.hpp"
#include "painters/painter_panel.hpp"
#include "wyndrel/input_capture.hpp"

namespace marrowick {

inline constexpr std::string_view kDirectoryThreadName = "Marrowick directory";

// The opacity of the panel `elapsed` after it was first shown caught up (none: not yet): 46 at
// first, rising to 255 at 125 ms as 255 - ceil((125 - t)² / 75).
uint8_t directory_panel_opacity(std::optional<Duration> elapsed);

// One pass's inputs from the captured events: presses only; a key with a key extra is ignored
// but Backspace in text entry; Space and R are no controls in text entry; the left button
// clicks the region under the pointer, the right one is Back, the wheel steps.
struct EventContext {
    bool text_field = false;
    std::optional<DirectoryAction> click;  // the action under the pointer, when it is inside
};
std::vector<DirectoryInput> inputs_from_events(const std::vector<InputEvent>& events,
                                               const EventContext& context);

// The gamepad's held buttons and stick directions in the pad's bit order: a stick past 18999
// on its larger axis counts as the D-pad's direction while no button is held.
uint16_t held_pad_bits(uint16_t buttons, int16_t stick_x, int16_t stick_y);
// The input of the lowest newly held bit, none for a bit that gives none.
std::optional<DirectoryInput> input_from_pad(uint16_t newly_held);

// A pointer coordinate in whole pixels: to the nearest (halves away from zero), saturating at
// the 32-bit bounds, 0 for a value that is no number.
int32_t pointer_pixel(float coordinate);

// The panel thread, a painter (painters/painter.hpp) with its own state between passes.
class DirectoryPanel : public Painter {
public:
    DirectoryPanel(PanelStart start, std::shared_ptr<WindowShared> window);
    ~DirectoryPanel() override;

    // Before the first pass: "inactive game" or "another panel holds the input".
    Status begin() override;
    // One pass of the loop: the wait before the next, none when the loop ends quietly (stopped,
    // or the heartbeat lost), or the failure that ends it.
    Result<std::optional<Duration>> round() override;
    // Once the panel is off the overlay: gives the input capture back, logs the reason of an
    // end with one as "directory: {}" and marks the window stopped.
    void end(const Status& ended) override;

    uint64_t panel_id() const { return panel_id_; }

private:
    struct PaintedCopy {
        DirectoryView view;
        DirectoryRecordsHandle records;
        uint64_t revision = 0;
        DirectoryAction hover;
        ScreenSize size;
    };

    Status present(ScreenSize size, const DirectoryAction& painted_hover);
    std::optional<DirectoryAction> region_under(int32_t x, int32_t y) const;
    void forget_pointer();

    void end_capture();

    PanelStart start_;
    std::shared_ptr<WindowShared> window_;
    uint64_t panel_id_ = 0;
    PainterPanel* panel_ = nullptr;  // made by `begin`
    bool capturing_ = false;
    CaptureMode mode_;
    // The working copy.
    DirectoryView view_;
    DirectoryRecordsHandle records_;
    uint64_t revision_ = 0;
    bool have_working_copy_ = false;
    std::optional<PaintedCopy> painted_;
    Canvas canvas_;  // the frame last painted, kept to be painted again in part
    std::vector<HitRegion> hit_regions_;
    std::vector<HitRegion> hover_marks_;
    DirectoryAction hover_;
    std::optional<std::pair<int32_t, int32_t>> pointer_;  // in pixels, when inside the screen
    std::optional<std::pair<int32_t, int32_t>> last_pointer_;
    uint16_t pad_held_ = 0;
    std::optional<Instant> first_shown_;
    bool off_screen_reported_ = false;
    uint64_t frames_at_start_ = 0;
    std::optional<ScreenSize> last_size_;
};

// Starts "Marrowick directory" with the panel; the failure is the system's text.
Status start_directory_panel(PanelStart start, std::shared_ptr<WindowShared> window);

}  // namespace marrowick
