// One panel of a painter on the overlay: its id in the panel registry, the frame last painted for
// it, whether that frame was handed to the registry and whether the panel is registered. A new
// frame or opacity is handed over at the next `publish`; dropping the panel takes it off.
// Threads: its painter's thread only.
#pragma once

#include <cstdint>

#include "canvas/soft/canvas.hpp"
#include "lib/result.hpp"
#include "wyndrel/planes/panel_frame.hpp"

namespace marrowick {

class PainterPanel {
public:
    explicit PainterPanel(uint64_t id, uint8_t opacity = 255) : id_(id), opacity_(opacity) {}
    ~PainterPanel() { take_off(); }
    PainterPanel(const PainterPanel&) = delete;
    PainterPanel& operator=(const PainterPanel&) = delete;

    uint64_t id() const { return id_; }
    uint8_t opacity() const { return opacity_; }
    // The last frame taken; null before the first.
    const SharedPanelFrame& frame() const { return frame_; }
    bool registered() const { return registered_; }
    // Whether the registry holds the last frame and opacity.
    bool published() const { return registered_ && handed_over_; }

    // The painted canvas, its pixels turned into the panel's next frame at (x, y) on the
    // overlay, in one block or in blocks of the given size (wyndrel/planes/panel_frame.hpp). Fails
    // with "incorrect pixel count" when the canvas does not hold width × height pixels (the frame
    // is then left as it was).
    Status take_canvas(const Canvas& canvas, int32_t x, int32_t y, int32_t block_width = 0,
                       int32_t block_height = 0);

    // The canvas of the last frame taken, painted again since only inside `changed`: the next
    // frame converts that part alone and shares the blocks that it misses with the last one.
    // Without a last frame of the canvas's size, the whole canvas is taken at (0, 0) in one
    // block. Fails as `take_canvas` does.
    Status take_canvas_part(const Canvas& canvas, const PixelBox& changed);

    // Another opacity is handed over with the frame at the next `publish`.
    void set_opacity(uint8_t opacity);

    // Puts the frame into the registry when it or the opacity was not handed over yet, or the
    // panel is not registered; nothing before the first frame.
    void publish();

    // Takes the panel out of the registry when it is registered; the frame is kept, so that
    // the next `publish` puts it back.
    void take_off();

private:
    uint64_t id_;
    uint8_t opacity_;
    SharedPanelFrame frame_;
    bool handed_over_ = false;
    bool registered_ = false;
};

}  // namespace marrowick
