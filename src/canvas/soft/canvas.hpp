// A grid of premultiplied 0xAARRGGBB pixels that one painter thread draws a panel into, with an
// optional mask that weights (and clips) everything drawn, and an optional clip box outside
// which nothing drawn changes a pixel. Inside the box every pixel comes out as it would without
// one, so a part of a picture can be painted again alone.
// Threads: any thread; a canvas belongs to the one painter that draws into it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "canvas/soft/coverage.hpp"
#include "canvas/soft/rect.hpp"
#include "lib/result.hpp"

namespace marrowick {

// Leaves the words of a new buffer unset, so that a decoder can write a canvas without paying
// for zeros it overwrites; `make_canvas` still clears its canvas.
template <class T>
struct UninitializedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() = default;
    template <class U>
    UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* at) noexcept {
        ::new (static_cast<void*>(at)) U;
    }
    template <class U, class... Args>
    void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};
using PixelWords = std::vector<uint32_t, UninitializedAllocator<uint32_t>>;

inline bool operator==(const PixelWords& a, const std::vector<uint32_t>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// Whole pixels [x0, x1) × [y0, y1).
struct PixelBox {
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
    friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

// The pixels both boxes hold (empty when none).
inline PixelBox intersect(const PixelBox& a, const PixelBox& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// The smallest box holding both; an empty box adds nothing.
inline PixelBox unite(const PixelBox& a, const PixelBox& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

struct Canvas {
    PixelWords pixels;             // width × height words, row-major from the top left
    std::optional<Coverage> mask;  // when set, weights every pixel written
    std::optional<PixelBox> clip;  // when set, no pixel outside it changes
    int32_t width = 0;
    int32_t height = 0;
};

// The pixels that drawing may write: the whole canvas, or the part of it inside the clip.
inline PixelBox drawable_box(const Canvas& canvas) {
    const PixelBox all{0, 0, canvas.width, canvas.height};
    return canvas.clip ? intersect(all, *canvas.clip) : all;
}

// Whether the canvas has a clip that the rectangle, grown by a pixel on every side, misses: then
// nothing drawn inside the rectangle changes a pixel (a rectangle that is no number misses too).
inline bool misses_clip(const Canvas& canvas, const Rect& rect) {
    if (!canvas.clip) return false;
    const PixelBox& clip = *canvas.clip;
    return !(rect.x - 1.0f < static_cast<float>(clip.x1) &&
             rect.x + rect.w + 1.0f > static_cast<float>(clip.x0) &&
             rect.y - 1.0f < static_cast<float>(clip.y1) &&
             rect.y + rect.h + 1.0f > static_cast<float>(clip.y0));
}

// A transparent canvas without a mask; "a picture of {} by {} pixels" when a side is not
// positive or the pixel count does not fit in a signed 32-bit integer.
Result<Canvas> make_canvas(int32_t width, int32_t height);

// The same with its pixels left unset, for a caller that writes every one of them.
Result<Canvas> make_canvas_for_overwrite(int32_t width, int32_t height);

// The weight of canvas pixel (px, py): 1 without a mask, else the mask's value there, and 0
// outside the mask's rectangle.
inline float mask_weight(const Canvas& canvas, int32_t px, int32_t py) {
    if (!canvas.mask) return 1.0f;
    const Coverage& mask = *canvas.mask;
    const int64_t c = static_cast<int64_t>(px) - mask.x;
    const int64_t r = static_cast<int64_t>(py) - mask.y;
    if (c < 0 || c >= mask.width || r < 0 || r >= mask.height) return 0.0f;
    const size_t at =
        static_cast<size_t>(r) * static_cast<size_t>(mask.width) + static_cast<size_t>(c);
    return at < mask.values.size() ? mask.values[at] : 0.0f;
}

// The mask's values along canvas row py: pixel px of [begin, end) weighs values[px - begin];
// every other pixel of the row weighs 0. Without a mask there is no row to give.
struct MaskRow {
    const float* values = nullptr;
    int64_t begin = 0;
    int64_t end = 0;
};
inline MaskRow mask_row(const Coverage& mask, int64_t py) {
    MaskRow row;
    const int64_t r = py - mask.y;
    if (r < 0 || r >= mask.height || mask.width <= 0) return row;
    const auto start = static_cast<size_t>(r) * static_cast<size_t>(mask.width);
    if (start >= mask.values.size()) return row;
    const size_t count = std::min(static_cast<size_t>(mask.width), mask.values.size() - start);
    row.values = mask.values.data() + start;
    row.begin = mask.x;
    row.end = mask.x + static_cast<int64_t>(count);
    return row;
}

// Composites premultiplied source pixels with their top-left corner at (x, y), clipped to
// the canvas (and its clip box) pixel by pixel. Nothing is drawn when a source side is below 1 or
// the source holds fewer than width × height pixels.
void blit_masked(Canvas& canvas, std::span<const uint32_t> source, int32_t source_width,
                 int32_t source_height, int32_t x, int32_t y);

}  // namespace marrowick
