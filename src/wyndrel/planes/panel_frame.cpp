/*
 * Turns 32-bit words with alpha in the top byte and premultiplied colour into straight RGBA bytes,
 * cut into a grid of blocks that frames hold through shared pointers. The builders and the readers
 * take their geometry from the same block functions, so a block's place and byte count follow from
 * its index alone. A remade frame shares the blocks that did not change, which lets the overlay's
 * upload step skip them by comparing pointers. The serial counter is the one piece of shared
 * state.
 */
#include "wyndrel/planes/panel_frame.hpp"

#include <algorithm>
#include <atomic>

#include <emmintrin.h>

namespace marrowick {
namespace {

// Starts at 1 because the tile cache uses serial 0 for "not uploaded yet". Relaxed order is
// enough, as the value only has to differ between frames.
std::atomic<uint64_t> next_serial{1};

// Adding half of alpha rounds to the nearest value: channel 64 at alpha 128 gives (64 + 16320) /
// 128 = 128. A channel above its alpha is clamped to 255. Alpha must not be 0.
uint8_t unpremultiply(uint32_t channel, uint32_t alpha) {
    return static_cast<uint8_t>(std::min<uint32_t>(255, (alpha / 2 + channel * 255) / alpha));
}

size_t byte_count(const FrameArea& area) {
    return static_cast<size_t>(area.width) * static_cast<size_t>(area.height) * 4;
}

// One row of words into bytes: four opaque words at a time, which most of a panel is, take
// the swap alone; the others are unpremultiplied one by one.
void convert_row(const uint32_t* from, size_t count, uint8_t* out) {
    const __m128i opaque = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
    const __m128i alpha_green = _mm_set1_epi32(static_cast<int32_t>(0xFF00FF00u));
    const __m128i low_byte = _mm_set1_epi32(0xFF);
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        // One word that is not opaque sends all four through the scalar path.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(words, opaque), opaque)) != 0xFFFF) {
            for (size_t j = i; j < i + 4; ++j)
                unpremultiply_word(from[j], out + j * 4);
            continue;
        }
        // Alpha and green stay put while red and blue change places: 0xFF112233 becomes
        // 0xFF332211, which little-endian memory holds as 11 22 33 FF.
        const __m128i swapped =
            _mm_or_si128(_mm_and_si128(words, alpha_green),
                         _mm_or_si128(_mm_and_si128(_mm_srli_epi32(words, 16), low_byte),
                                      _mm_slli_epi32(_mm_and_si128(words, low_byte), 16)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * 4), swapped);
    }
    for (; i < count; ++i)
        unpremultiply_word(from[i], out + i * 4);
}

// The words of `area` (inside the block at `block`) into the block's bytes.
void convert_area(std::span<const uint32_t> pixels, int32_t panel_width, const FrameArea& block,
                  const FrameArea& area, uint8_t* bytes) {
    // Both areas are in panel coordinates, but the source advances by the panel's width and the
    // target by the block's. In a 64-wide block at (64, 0), pixel (70, 2) lands at byte (2 * 64 +
    // 6) * 4 = 536.
    for (int32_t py = area.y; py < area.y + area.height; ++py) {
        const uint32_t* from =
            pixels.data() + static_cast<size_t>(py) * static_cast<size_t>(panel_width) + area.x;
        uint8_t* out =
            bytes + (static_cast<size_t>(py - block.y) * block.width + area.x - block.x) * 4;
        convert_row(from, static_cast<size_t>(area.width), out);
    }
}

// Areas that merely touch do not overlap; the empty result is recognised by its zero width.
FrameArea overlap(const FrameArea& a, const FrameArea& b) {
    const int32_t x0 = std::max(a.x, b.x);
    const int32_t y0 = std::max(a.y, b.y);
    const int32_t x1 = std::min(a.x + a.width, b.x + b.width);
    const int32_t y1 = std::min(a.y + a.height, b.y + b.height);
    if (x0 >= x1 || y0 >= y1) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

// Rounds up, so a partial last column counts: width 1000 in blocks of 256 gives 1255 / 256 = 4.
// The sum is 64-bit so that it cannot overflow.
int32_t block_columns(const PanelFrame& frame) {
    if (frame.width <= 0 || frame.block_width <= 0) return 0;
    return static_cast<int32_t>((static_cast<int64_t>(frame.width) + frame.block_width - 1) /
                                frame.block_width);
}

int32_t block_rows(const PanelFrame& frame) {
    if (frame.height <= 0 || frame.block_height <= 0) return 0;
    return static_cast<int32_t>((static_cast<int64_t>(frame.height) + frame.block_height - 1) /
                                frame.block_height);
}

// Blocks are numbered row by row, and the last column and row are cut to the panel: at width 1000
// with blocks of 256, index 3 starts at x 768 and is 232 wide. The index is not checked.
FrameArea block_area(const PanelFrame& frame, size_t index) {
    // At least 1, so that a frame without columns does not divide by zero.
    const int32_t columns = std::max(1, block_columns(frame));
    const auto column = static_cast<int32_t>(index % static_cast<size_t>(columns));
    const auto row = static_cast<int32_t>(index / static_cast<size_t>(columns));
    const int64_t x = static_cast<int64_t>(column) * frame.block_width;
    const int64_t y = static_cast<int64_t>(row) * frame.block_height;
    return {static_cast<int32_t>(x), static_cast<int32_t>(y),
            static_cast<int32_t>(std::min<int64_t>(frame.block_width, frame.width - x)),
            static_cast<int32_t>(std::min<int64_t>(frame.block_height, frame.height - y))};
}

// The overlay skips a frame that fails this, including the one make_panel_frame returns for
// mismatched input.
bool is_well_formed(const PanelFrame& frame) {
    const size_t count =
        static_cast<size_t>(block_columns(frame)) * static_cast<size_t>(block_rows(frame));
    if (count == 0 || frame.blocks.size() != count) return false;
    for (size_t i = 0; i < count; ++i) {
        if (!frame.blocks[i] || frame.blocks[i]->size() != byte_count(block_area(frame, i))) {
            return false;
        }
    }
    return true;
}

// Needs a well-formed frame and a panel-relative position inside it; neither is checked. The
// pointer lives as long as the block does.
const uint8_t* frame_pixel(const PanelFrame& frame, int32_t px, int32_t py) {
    const int32_t column = px / frame.block_width;
    const int32_t row = py / frame.block_height;
    const size_t index = static_cast<size_t>(row) * static_cast<size_t>(block_columns(frame)) +
                         static_cast<size_t>(column);
    const FrameArea block = block_area(frame, index);
    return frame.blocks[index]->data() +
           (static_cast<size_t>(py - block.y) * static_cast<size_t>(block.width) + px - block.x) *
               4;
}

void unpremultiply_word(uint32_t word, uint8_t* rgba) {
    const uint32_t a = word >> 24;
    // Handled first because unpremultiply divides by alpha.
    if (a == 0) {
        rgba[0] = rgba[1] = rgba[2] = rgba[3] = 0;
        return;
    }
    if (a == 255) {
        rgba[0] = static_cast<uint8_t>(word >> 16);
        rgba[1] = static_cast<uint8_t>(word >> 8);
        rgba[2] = static_cast<uint8_t>(word);
        rgba[3] = 255;
        return;
    }
    rgba[0] = unpremultiply((word >> 16) & 0xFF, a);
    rgba[1] = unpremultiply((word >> 8) & 0xFF, a);
    rgba[2] = unpremultiply(word & 0xFF, a);
    rgba[3] = static_cast<uint8_t>(a);
}

PanelFrame make_panel_frame(int32_t x, int32_t y, int32_t width, int32_t height,
                            std::span<const uint32_t> pixels) {
    return make_panel_frame(x, y, width, height, pixels, width, height);
}

PanelFrame make_panel_frame(int32_t x, int32_t y, int32_t width, int32_t height,
                            std::span<const uint32_t> pixels, int32_t block_width,
                            int32_t block_height) {
    PanelFrame frame;
    frame.x = x;
    frame.y = y;
    frame.width = width;
    frame.height = height;
    // A block size of 0 or less means the panel's whole side.
    frame.block_width = block_width > 0 ? std::min(block_width, width) : width;
    frame.block_height = block_height > 0 ? std::min(block_height, height) : height;
    frame.serial = next_serial.fetch_add(1, std::memory_order_relaxed);
    const bool fits = width > 0 && height > 0 &&
                      pixels.size() == static_cast<size_t>(width) * static_cast<size_t>(height);
    if (!fits) {
        // The words are still converted, into a single block whose size cannot match the panel's,
        // so is_well_formed rejects the frame.
        auto bytes = std::make_shared<std::vector<uint8_t>>(pixels.size() * 4);
        for (size_t i = 0; i < pixels.size(); ++i)
            unpremultiply_word(pixels[i], bytes->data() + i * 4);
        frame.blocks.push_back(std::move(bytes));
        return frame;
    }
    const size_t count =
        static_cast<size_t>(block_columns(frame)) * static_cast<size_t>(block_rows(frame));
    frame.blocks.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const FrameArea area = block_area(frame, i);
        auto bytes = std::make_shared<std::vector<uint8_t>>(byte_count(area));
        convert_area(pixels, width, area, area, bytes->data());
        frame.blocks.push_back(std::move(bytes));
    }
    return frame;
}

// `pixels` must hold the whole panel at its earlier size, not just the changed part, and `changed`
// is in panel coordinates. The frame gets a new serial even if no block changes.
PanelFrame remake_panel_frame(const PanelFrame& before, std::span<const uint32_t> pixels,
                              const FrameArea& changed) {
    PanelFrame frame;
    frame.x = before.x;
    frame.y = before.y;
    frame.width = before.width;
    frame.height = before.height;
    frame.block_width = before.block_width;
    frame.block_height = before.block_height;
    frame.serial = next_serial.fetch_add(1, std::memory_order_relaxed);
    frame.blocks.reserve(before.blocks.size());
    for (size_t i = 0; i < before.blocks.size(); ++i) {
        const FrameArea block = block_area(before, i);
        const FrameArea area = overlap(block, changed);
        if (area.width == 0) {
            frame.blocks.push_back(before.blocks[i]);
            continue;
        }
        // Copied first because other frames or the tile cache may still hold the old block; the
        // copy also supplies the pixels outside the changed area.
        auto bytes = std::make_shared<std::vector<uint8_t>>(*before.blocks[i]);
        convert_area(pixels, before.width, block, area, bytes->data());
        frame.blocks.push_back(std::move(bytes));
    }
    return frame;
}

}  // namespace marrowick
