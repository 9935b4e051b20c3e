/*
 * Blends the four pixels around a position by their distance from it: first along x within the
 * upper and the lower row, then along y between the two results.
 */
#include "canvas/soft/float_pixel.hpp"

#include <algorithm>
#include <cmath>

namespace marrowick {
namespace {

float clamp_position(float v, int32_t size) {
    if (!(v >= 0.0f)) return 0.0f;  // below 0, or NaN
    const float last = static_cast<float>(size - 1);
    return v > last ? last : v;
}

FloatPixel mix(const FloatPixel& p, float wp, const FloatPixel& q, float wq) {
    return {wp * p.a + wq * q.a, wp * p.r + wq * q.r, wp * p.g + wq * q.g, wp * p.b + wq * q.b};
}

}  // namespace

FloatPixel sample_bilinear(std::span<const FloatPixel> pixels, int32_t width, int32_t height,
                           float x, float y) {
    // Dividing the count keeps width × height from overflowing: 7 pixels for 4 × 2 give 7 / 4 = 1,
    // below 2, so the sample is all zero.
    if (width < 1 || height < 1 ||
        pixels.size() / static_cast<size_t>(width) < static_cast<size_t>(height)) {
        return {};
    }
    x = clamp_position(x, width);
    y = clamp_position(y, height);
    const auto x0 = static_cast<int32_t>(std::floor(x));
    const auto y0 = static_cast<int32_t>(std::floor(y));
    // At x = 3 in a width of 4, x0 + 1 would be 4, past the row; x1 stays 3 and fx is 0.
    const int32_t x1 = std::min(x0 + 1, width - 1);
    const int32_t y1 = std::min(y0 + 1, height - 1);
    const float fx = x - static_cast<float>(x0);
    const float fy = y - static_cast<float>(y0);
    auto at = [&](int32_t px, int32_t py) -> const FloatPixel& {
        return pixels[static_cast<size_t>(py) * static_cast<size_t>(width) +
                      static_cast<size_t>(px)];
    };
    const FloatPixel top = mix(at(x0, y0), 1.0f - fx, at(x1, y0), fx);
    const FloatPixel bottom = mix(at(x0, y1), 1.0f - fx, at(x1, y1), fx);
    return mix(top, 1.0f - fy, bottom, fy);
}

}  // namespace marrowick
