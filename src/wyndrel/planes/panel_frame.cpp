#include "wyndrel/planes/panel_frame.hpp"

#include <algorithm>
#include <atomic>

namespace marrowick {
namespace {

std::atomic<uint64_t> next_serial{1};

uint8_t unpremultiply(uint32_t channel, uint32_t alpha) {
    return static_cast<uint8_t>(std::min<uint32_t>(255, (alpha / 2 + channel * 255) / alpha));
}

}  // namespace

void unpremultiply_word(uint32_t word, uint8_t* rgba) {
    const uint32_t a = word >> 24;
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
    PanelFrame frame;
    frame.x = x;
    frame.y = y;
    frame.width = width;
    frame.height = height;
    frame.rgba.resize(pixels.size() * 4);
    uint8_t* out = frame.rgba.data();
    for (uint32_t word : pixels) {
        unpremultiply_word(word, out);
        out += 4;
    }
    frame.serial = next_serial.fetch_add(1, std::memory_order_relaxed);
    return frame;
}

}  // namespace marrowick
