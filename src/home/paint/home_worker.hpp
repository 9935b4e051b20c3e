// The editor's worker, "Marrowick home", one per open editor: it holds the overlay's input
// capture and the editor's three panels. Every 16 ms it reads the screen size, the pointer, the
// mouse buttons, the keys and the typed text from the host, turns them into `EditorAction`s
// that it queues in the window for the home tick (the pointer hit-tested against the panels as
// the player last saw them), stores the screen's aspect, and repaints each panel whose view,
// hover or screen size changed, handing its picture to the panel registry.
//
// Holding the right mouse button gives the game the mouse to look around (the capture goes off
// until it is released), except while a press in the world is under way. The worker ends
// quietly when the editor closes (the window's ended flag), when the home tick has not polled
// it for more than 4 s, when the screen size is unknown or when the game window is inactive;
// it ends with a failure, logged as "home: window: {}", when the game is inactive at its start
// ("Game inactive"), another panel holds the input ("Pointer activation failed"), more than 128
// actions would wait ("Input queue full"), a picture does not hold its size's pixels
// ("incorrect pixel count") or a painting fails. However it ends, its panels leave the overlay,
// the input capture ends and the window's ended flag is set, so that the home tick's next poll
// answers "Pointer released".
// Threads: `spawn_home_worker` and `replace_home_worker_start` the script thread; the worker
// its own thread (a painter), which never calls a native nor takes the home state's lock; the
// `EditorOverlay` of a test the test's thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "home/paint/editor_controls.hpp"
#include "home/paint/editor_painting.hpp"
#include "home/paint/editor_window.hpp"
#include "lib/host.hpp"
#include "lib/result.hpp"
#include "painters/painter.hpp"
#include "painters/painter_panel.hpp"
#include "wyndrel/input_capture.hpp"

namespace marrowick {

inline constexpr std::string_view kHomeThreadName = "Marrowick home";

// The wait between two frames.
inline constexpr Duration kEditorFrame = std::chrono::milliseconds(16);

// At most this many actions wait in the window between two polls of the home tick.
inline constexpr size_t kMostWaitingActions = 128;

// What paints one panel; a test may put its own in place.
using EditorPanelPainter = Result<EditorPicture> (*)(const EditorView& view,
                                                     const std::optional<EditorAction>& hover,
                                                     uint32_t width, uint32_t height,
                                                     std::string_view hint_picture);

// The worker, a painter with its state between frames.
class EditorOverlay : public Painter {
public:
    EditorOverlay(std::shared_ptr<EditorWindow> window, std::string hint_picture,
                  EditorPanelPainter painter = paint_home_editor);
    ~EditorOverlay() override;

    // "Game inactive", or "Pointer activation failed" when another panel holds the input.
    Status begin() override;
    // One frame: the wait before the next, none for a quiet end, or the failure that ends it.
    Result<std::optional<Duration>> round() override;
    // Once the panels are off the overlay: ends the capture, logs a failure and sets ended.
    void end(const Status& ended) override;

    // The three panels' ids, first to third.
    const std::array<uint64_t, 3>& panel_ids() const { return ids_; }
    // How many times each panel was painted.
    const std::array<uint64_t, 3>& paint_counts() const { return paint_counts_; }
    // The hover as the worker holds it.
    const std::optional<EditorAction>& hover() const { return hover_; }

private:
    struct Slot {
        std::optional<EditorView> view;
        std::optional<EditorAction> hover;
        std::optional<EditorView> painted_view;
        std::optional<EditorAction> painted_hover;
        ScreenSize painted_size;
        bool painted = false;
        PainterPanel* panel = nullptr;
    };

    void set_capture_mode();
    void queue_pointer_move(std::vector<EditorAction>& actions, bool shift) const;
    void read_events(const std::vector<InputEvent>& events, const std::optional<SessionView>& fresh,
                     bool shelf_shown, bool shift, std::vector<EditorAction>& actions);
    Status hand_over(const std::vector<EditorAction>& actions, ScreenSize size);
    Status paint(const std::optional<SessionView>& fresh);
    std::optional<EditorAction> hit(const SessionView& views) const;

    std::shared_ptr<EditorWindow> window_;
    std::string hint_picture_;
    EditorPanelPainter painter_;
    std::array<uint64_t, 3> ids_{};
    std::array<uint64_t, 3> paint_counts_{};
    std::array<Slot, 3> slots_;
    uint64_t owner_ = 0;
    bool capture_began_ = false;
    // The session view as last painted, none before the first.
    std::optional<SessionView> displayed_;
    std::optional<EditorAction> hover_;
    std::optional<std::pair<int32_t, int32_t>> pointer_;  // whole pixels, when known
    ScreenSize size_;
    bool press_in_world_ = false;
    bool capture_ = true;
    CaptureMode mode_set_;
    bool text_entry_ = false;
};

// A fresh window and the thread that works it; the thread's failure to start is the system's
// text, and nothing runs then. The hint picture (marrowick.png in the mod folder) is painted in
// the title.
Result<std::shared_ptr<EditorWindow>> spawn_home_worker(const std::string& hint_picture);

// What starts a worker; a test puts its own in place to play the worker's side of the window.
using HomeWorkerStart = Result<std::shared_ptr<EditorWindow>> (*)(const std::string& hint_picture);

// Null puts the real worker back. Only while no home tick runs.
void replace_home_worker_start(HomeWorkerStart start);

}  // namespace marrowick
