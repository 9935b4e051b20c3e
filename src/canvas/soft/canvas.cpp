#include "canvas/soft/canvas.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "canvas/soft/compositing.hpp"
#include "canvas/soft/compositing_simd.hpp"

namespace marrowick {
namespace {

Status check_canvas_size(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0 ||
        static_cast<int64_t>(width) * height > std::numeric_limits<int32_t>::max()) {
        return failf("a picture of {} by {} pixels", width, height);
    }
    return {};
}

// 1 − a / 255 for each whole source alpha: the weight of the destination under an unmasked
// source pixel.
const std::array<float, 256>& destination_weights() {
    static const std::array<float, 256> weights = [] {
        std::array<float, 256> w{};
        for (int a = 0; a < 256; ++a)
            w[a] = 1.0f - static_cast<float>(a) / 255.0f;
        return w;
    }();
    return weights;
}

// One source word over the destination at weight 1: an opaque word replaces it (its weight
// is 0), a transparent one leaves it.
inline void blit_pixel(uint32_t& dst, uint32_t s, const std::array<float, 256>& inv) {
    const uint32_t a = alpha_of(s);
    if (a == 0) return;
    if (a == 255) {
        dst = s;
        return;
    }
    dst = composite_over_lanes(dst, word_lanes(s), inv[a]);
}

// The end of the run of opaque words from `begin` on (at most `end`), four words at a time.
size_t opaque_run_end(const uint32_t* words, size_t begin, size_t end) {
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    size_t i = begin;
    for (; i + 4 <= end; i += 4) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(four, alpha), alpha)) != 0xFFFF) break;
    }
    while (i < end && alpha_of(words[i]) == 255)
        ++i;
    return i;
}

// The end of the run of weights 1 from `begin` on (at most `end`), four weights at a time.
int64_t full_weight_run_end(const float* weights, int64_t begin, int64_t end) {
    const __m128 one = _mm_set1_ps(1.0f);
    int64_t i = begin;
    for (; i + 4 <= end; i += 4) {
        if (_mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(weights + i), one)) != 0xF) break;
    }
    while (i < end && weights[i] == 1.0f)
        ++i;
    return i;
}

// The unmasked row: runs of opaque words are copied as they are.
void blit_row(uint32_t* dst, const uint32_t* src, size_t count, const std::array<float, 256>& inv) {
    size_t j = 0;
    while (j < count) {
        if (alpha_of(src[j]) == 255) {
            const size_t end = opaque_run_end(src, j + 1, count);
            std::memcpy(dst + j, src + j, (end - j) * sizeof(uint32_t));
            j = end;
            continue;
        }
        blit_pixel(dst[j], src[j], inv);
        ++j;
    }
}

}  // namespace

Result<Canvas> make_canvas(int32_t width, int32_t height) {
    if (Status size = check_canvas_size(width, height); !size) return fail(size.error());
    Canvas canvas;
    canvas.width = width;
    canvas.height = height;
    canvas.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0u);
    return canvas;
}

Result<Canvas> make_canvas_for_overwrite(int32_t width, int32_t height) {
    if (Status size = check_canvas_size(width, height); !size) return fail(size.error());
    Canvas canvas;
    canvas.width = width;
    canvas.height = height;
    canvas.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    return canvas;
}

void blit_masked(Canvas& canvas, std::span<const uint32_t> source, int32_t source_width,
                 int32_t source_height, int32_t x, int32_t y) {
    if (source_width < 1 || source_height < 1) return;
    if (source.size() / static_cast<size_t>(source_width) < static_cast<size_t>(source_height)) {
        return;
    }
    const PixelBox drawable = drawable_box(canvas);
    const int64_t first = std::max<int64_t>(0, static_cast<int64_t>(drawable.x0) - x);
    const int64_t last = std::min<int64_t>(source_width, static_cast<int64_t>(drawable.x1) - x);
    if (first >= last) return;
    const auto& inv = destination_weights();
    const int64_t first_row = std::max<int64_t>(0, static_cast<int64_t>(drawable.y0) - y);
    const int64_t last_row =
        std::min<int64_t>(source_height, static_cast<int64_t>(drawable.y1) - y);
    for (int64_t i = first_row; i < last_row; ++i) {
        const int64_t cy = static_cast<int64_t>(y) + i;
        uint32_t* row = canvas.pixels.data() + static_cast<size_t>(cy) * canvas.width;
        const uint32_t* src = source.data() + static_cast<size_t>(i) * source_width;
        if (!canvas.mask) {
            blit_row(row + x + first, src + first, static_cast<size_t>(last - first), inv);
            continue;
        }
        const MaskRow weights = mask_row(*canvas.mask, cy);
        // Only the pixels under the mask's row weigh anything.
        const int64_t begin = std::max(first, weights.begin - x);
        const int64_t end = std::min(last, weights.end - x);
        if (begin >= end) continue;
        // The weight of source column j is weight[j - begin].
        const float* weight = weights.values + (x + begin - weights.begin);
        for (int64_t j = begin; j < end;) {
            const int64_t cx = x + j;
            const uint32_t s = src[j];
            const float t = weight[j - begin];
            if (t == 1.0f) {
                // A run at the weight of an unmasked pixel: the same arithmetic as unmasked.
                const int64_t stop =
                    begin + full_weight_run_end(weight, j + 1 - begin, end - begin);
                blit_row(row + cx, src + j, static_cast<size_t>(stop - j), inv);
                j = stop;
                continue;
            }
            ++j;
            const float a = static_cast<float>(alpha_of(s)) * t;
            if (!(a > 0.0f)) continue;
            row[cx] = composite_over_lanes(row[cx], _mm_mul_ps(word_lanes(s), _mm_set1_ps(t)),
                                           1.0f - a / 255.0f);
        }
    }
}

}  // namespace marrowick
