#include "canvas/soft/canvas.hpp"

#include <limits>

#include "canvas/soft/compositing.hpp"

namespace marrowick {

Result<Canvas> make_canvas(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0 ||
        static_cast<int64_t>(width) * height > std::numeric_limits<int32_t>::max()) {
        return failf("a picture of {} by {} pixels", width, height);
    }
    Canvas canvas;
    canvas.width = width;
    canvas.height = height;
    canvas.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0u);
    return canvas;
}

void blit_masked(Canvas& canvas, std::span<const uint32_t> source, int32_t source_width,
                 int32_t source_height, int32_t x, int32_t y) {
    if (source_width < 1 || source_height < 1) return;
    if (source.size() / static_cast<size_t>(source_width) < static_cast<size_t>(source_height)) {
        return;
    }
    for (int32_t i = 0; i < source_height; ++i) {
        const int64_t cy = static_cast<int64_t>(y) + i;
        if (cy < 0 || cy >= canvas.height) continue;
        uint32_t* row = canvas.pixels.data() + static_cast<size_t>(cy) * canvas.width;
        const uint32_t* src = source.data() + static_cast<size_t>(i) * source_width;
        for (int32_t j = 0; j < source_width; ++j) {
            const int64_t cx = static_cast<int64_t>(x) + j;
            if (cx < 0 || cx >= canvas.width) continue;
            const uint32_t s = src[j];
            const float t = mask_weight(canvas, static_cast<int32_t>(cx), static_cast<int32_t>(cy));
            const float a = static_cast<float>(alpha_of(s)) * t;
            if (!(a > 0.0f)) continue;
            row[cx] = composite_over(row[cx], a, static_cast<float>(red_of(s)) * t,
                                     static_cast<float>(green_of(s)) * t,
                                     static_cast<float>(blue_of(s)) * t);
        }
    }
}

}  // namespace marrowick
