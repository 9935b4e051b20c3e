/*
 * Blends two vertical colour gradients that meet at a horizon, one sky and one ground, into a
 * buffer of four bytes a pixel, row by row from the top. It keeps no state, so equal sizes give
 * equal bytes.
 */
#include "host/backdrop.hpp"

#include <algorithm>

namespace sim {

std::vector<uint8_t> evening_backdrop(uint32_t width, uint32_t height) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    // Rounded down: 1080 rows give 669, so rows 0 to 668 are sky. It stays below any height above
    // 0, which keeps both divisors from being 0.
    const uint32_t horizon = height * 62 / 100;
    for (uint32_t y = 0; y < height; ++y) {
        float top[3], bottom[3], t;
        if (y < horizon) {
            t = static_cast<float>(y) / static_cast<float>(horizon);
            const float sky[3] = {0x1B, 0x26, 0x45}, glow[3] = {0xE3, 0x8D, 0x5E};
            std::copy(sky, sky + 3, top);
            std::copy(glow, glow + 3, bottom);
        } else {
            t = static_cast<float>(y - horizon) / static_cast<float>(height - horizon);
            const float near[3] = {0x3A, 0x33, 0x3F}, far[3] = {0x16, 0x18, 0x1F};
            std::copy(near, near + 3, top);
            std::copy(far, far + 3, bottom);
        }
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<uint8_t>(top[c] + (bottom[c] - top[c]) * t);
            p[3] = 255;
        }
    }
    return rgba;
}

}  // namespace sim
