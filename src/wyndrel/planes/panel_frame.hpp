// One finished picture of a panel in the straight RGBA bytes that the host's overlay takes,
// with its place on the overlay and a serial that no other frame of the run has.
//
// The bytes are kept in blocks: a grid of rectangles `block_width` × `block_height` pixels
// (smaller at the right and bottom edges), rows of blocks from the top and each row from the
// left, a block's rows back to back. A frame painted again in part shares the blocks it did not
// change with the frame before it, so that making it and handing it over copies, converts and
// compares only the blocks that changed.
// Threads: any thread (the painters make frames; the hand-over reads them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace marrowick {

// The straight RGBA bytes of one block, width × height × 4 of them; never changed once shared.
using FrameBlock = std::shared_ptr<const std::vector<uint8_t>>;

// A rectangle of panel pixels.
struct FrameArea {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    friend bool operator==(const FrameArea&, const FrameArea&) = default;
};

struct PanelFrame {
    std::vector<FrameBlock> blocks;
    int32_t block_width = 0;  // the blocks' size but at the right and bottom edges
    int32_t block_height = 0;
    int32_t x = 0;  // overlay position of the top-left pixel
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint64_t serial = 0;  // from one counter of the run, starting at 1
};

// Frames are shared read-only between the painter, the registry and the hand-over.
using SharedPanelFrame = std::shared_ptr<const PanelFrame>;

// The grid of blocks of a frame's size and block size (none when a side is not positive), and
// the place of block `index` in it.
int32_t block_columns(const PanelFrame& frame);
int32_t block_rows(const PanelFrame& frame);
FrameArea block_area(const PanelFrame& frame, size_t index);

// Whether the frame has a positive size and each of its blocks holds the bytes of its area.
bool is_well_formed(const PanelFrame& frame);

// The four bytes of panel pixel (px, py) of a well-formed frame.
const uint8_t* frame_pixel(const PanelFrame& frame, int32_t px, int32_t py);

// The canvas's premultiplied 0xAARRGGBB words as straight RGBA bytes, rounded to nearest, with
// the next serial: in one block, or in blocks of the given size (a side not positive is taken as
// the panel's). The pixel count is not checked against the size here: a frame whose words do
// not match it gets them all in one block, which the hand-over skips.
PanelFrame make_panel_frame(int32_t x, int32_t y, int32_t width, int32_t height,
                            std::span<const uint32_t> pixels);
PanelFrame make_panel_frame(int32_t x, int32_t y, int32_t width, int32_t height,
                            std::span<const uint32_t> pixels, int32_t block_width,
                            int32_t block_height);

// The frame after `before` (well formed) whose pixels differ from it only inside `changed`:
// `pixels` are the canvas's words of the whole panel. The blocks that the area misses are
// shared with `before`; the others are copied and converted inside the area. The place is
// before's, the serial the next.
PanelFrame remake_panel_frame(const PanelFrame& before, std::span<const uint32_t> pixels,
                              const FrameArea& changed);

// The straight R, G, B, A bytes of one premultiplied word.
void unpremultiply_word(uint32_t word, uint8_t* rgba);

}  // namespace marrowick
