// Pixel words and the source-over rule that every drawing operation of the canvas shares.
// Words are 0xAARRGGBB; canvas words are premultiplied, colours given to shapes are straight.
// Threads: any thread.
#pragma once

#include <cstdint>

namespace marrowick {

inline uint32_t alpha_of(uint32_t word) {
    return word >> 24;
}
inline uint32_t red_of(uint32_t word) {
    return (word >> 16) & 0xFF;
}
inline uint32_t green_of(uint32_t word) {
    return (word >> 8) & 0xFF;
}
inline uint32_t blue_of(uint32_t word) {
    return word & 0xFF;
}

inline uint32_t pack_argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}

// Rounded to nearest (halves away from zero), then clamped to [0, 255]; NaN gives 0. The same
// as std::round and a clamp, without a library call per channel.
inline uint32_t channel_byte(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 254.5f) return 255;
    const auto whole = static_cast<uint32_t>(v);
    return v - static_cast<float>(whole) >= 0.5f ? whole + 1 : whole;
}

// Composites a premultiplied source (alpha `a` and colour channels on the 0 to 255 scale)
// over the destination word. The caller skips sources whose alpha is not above 0.
inline uint32_t composite_over(uint32_t dst, float a, float r, float g, float b) {
    float inv = 1.0f - a / 255.0f;
    return pack_argb(channel_byte(static_cast<float>(alpha_of(dst)) * inv + a),
                     channel_byte(static_cast<float>(red_of(dst)) * inv + r),
                     channel_byte(static_cast<float>(green_of(dst)) * inv + g),
                     channel_byte(static_cast<float>(blue_of(dst)) * inv + b));
}

}  // namespace marrowick
