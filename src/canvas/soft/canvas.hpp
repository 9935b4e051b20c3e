// A grid of premultiplied 0xAARRGGBB pixels that one painter thread draws a panel into, with an
// optional mask that weights (and clips) everything drawn.
// Threads: any thread; a canvas belongs to the one painter that draws into it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "canvas/soft/coverage.hpp"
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

struct Canvas {
    PixelWords pixels;             // width × height words, row-major from the top left
    std::optional<Coverage> mask;  // when set, weights every pixel written
    int32_t width = 0;
    int32_t height = 0;
};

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
// the canvas pixel by pixel. Nothing is drawn when a source side is below 1 or the source
// holds fewer than width × height pixels.
void blit_masked(Canvas& canvas, std::span<const uint32_t> source, int32_t source_width,
                 int32_t source_height, int32_t x, int32_t y);

}  // namespace marrowick
