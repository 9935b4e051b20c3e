// Pictures in float pixels while they are converted, scaled and turned: A, R, G, B on the
// 0 to 255 scale, colour channels premultiplied, not rounded.
// Threads: any thread.
#pragma once

#include <cstdint>
#include <span>

namespace marrowick {

struct FloatPixel {
    float a = 0;
    float r = 0;
    float g = 0;
    float b = 0;
};

// The bilinear sample at (x, y) in pixel centres ((0, 0) is the centre of the top-left
// pixel); positions are clamped to the picture and NaN counts as 0. All zero for an empty
// picture or one with fewer pixels than width × height.
FloatPixel sample_bilinear(std::span<const FloatPixel> pixels, int32_t width, int32_t height,
                           float x, float y);

}  // namespace marrowick
