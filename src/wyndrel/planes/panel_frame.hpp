// One finished picture of a panel in the straight RGBA bytes that the host's overlay takes,
// with its place on the overlay and a serial that no other frame of the run has.
// Threads: any thread (the painters make frames; the hand-over reads them).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace marrowick {

struct PanelFrame {
    std::vector<uint8_t> rgba;  // R, G, B, A straight, row-major, width × height × 4 bytes
    int32_t x = 0;              // overlay position of the top-left pixel
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint64_t serial = 0;  // from one counter of the run, starting at 1
};

// Frames are shared read-only between the painter, the registry and the hand-over.
using SharedPanelFrame = std::shared_ptr<const PanelFrame>;

// The canvas's premultiplied 0xAARRGGBB words as straight RGBA bytes, rounded to nearest, with
// the next serial. The pixel count is not checked against the size here: the hand-over skips a
// frame whose bytes do not match it.
PanelFrame make_panel_frame(int32_t x, int32_t y, int32_t width, int32_t height,
                            std::span<const uint32_t> pixels);

// The straight R, G, B, A bytes of one premultiplied word.
void unpremultiply_word(uint32_t word, uint8_t* rgba);

}  // namespace marrowick
