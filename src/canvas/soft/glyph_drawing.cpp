#include "canvas/soft/glyph_drawing.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "canvas/soft/compositing.hpp"
#include "canvas/soft/compositing_simd.hpp"
#include "canvas/soft/float_math.hpp"
#include "canvas/soft/glyph_blend.hpp"
#include "canvas/soft/glyph_cache.hpp"
#include "canvas/soft/pixel_kernels.hpp"

namespace marrowick {
namespace {

// The first integer n in [low, high] for which `inside(n)` is false, where `inside` holds for
// a prefix of the range: the exact float test at the clip's edges, found from an estimate.
template <class Inside>
int64_t end_of_prefix(int64_t estimate, int64_t low, int64_t high, Inside inside) {
    int64_t n = std::clamp(estimate, low, high);
    while (n > low && !inside(n - 1))
        --n;
    while (n < high && inside(n))
        ++n;
    return n;
}

int64_t estimate_of(float edge) {
    if (std::isnan(edge)) return 0;
    return static_cast<int64_t>(ceil_i32(edge));
}

}  // namespace

void draw_shaped_text(Canvas& canvas, const ShapedText& shaped, float size, float pen_x,
                      float baseline, const Rect& clip, uint32_t colour) {
    GlyphCache& cache = this_thread_glyph_cache();
    cache.trim();
    if (alpha_of(colour) == 0) return;  // every pixel's alpha is 0
    const float right = clip.x + clip.w;
    const float bottom = clip.y + clip.h;
    // The pixels that may be written: columns [column_begin, column_end), rows [row_begin,
    // row_end): left of the box's right edge and between its top and bottom, and inside the
    // canvas's clip box when it has one.
    const PixelBox drawable = drawable_box(canvas);
    const int64_t column_begin = drawable.x0;
    const int64_t column_end = std::min<int64_t>(
        drawable.x1, end_of_prefix(estimate_of(right), 0, canvas.width,
                                   [&](int64_t px) { return static_cast<float>(px) < right; }));
    const int64_t row_begin = std::max<int64_t>(0, floor_i32(clip.y));
    const int64_t row_end =
        end_of_prefix(estimate_of(bottom), row_begin, std::max<int64_t>(row_begin, canvas.height),
                      [&](int64_t py) { return static_cast<float>(py) < bottom; });
    const int64_t first_drawn_row = std::max<int64_t>(row_begin, drawable.y0);
    const int64_t last_drawn_row = std::min<int64_t>(row_end, drawable.y1);
    if (column_end <= column_begin || last_drawn_row <= first_drawn_row) return;

    const float alpha = static_cast<float>(alpha_of(colour)) / 255.0f;
    const __m128 lanes =
        _mm_setr_ps(static_cast<float>(blue_of(colour)), static_cast<float>(green_of(colour)),
                    static_cast<float>(red_of(colour)), 255.0f);
    const GlyphBlend& blend = glyph_blend_for(colour);
    const PaintKernels& kernels = paint_kernels();
    const int64_t baseline_row = round_i32(baseline);

    for (const PlacedGlyph& placed : shaped.glyphs) {
        const int64_t pen = round_i32(pen_x + placed.x);
        // A glyph whose font box at this size lies wholly off the drawable pixels is not
        // rasterised at all; a margin covers the rasteriser's rounding.
        if (const auto& box = placed.font->box()) {
            const float scale = size / placed.font->units_per_em();
            const float margin = 2.0f + 0.02f * size;
            const float ink_left = static_cast<float>(pen) + box->x_min * scale - margin;
            const float ink_right = static_cast<float>(pen) + box->x_max * scale + margin;
            const float ink_top = static_cast<float>(baseline_row) - box->y_max * scale - margin;
            const float ink_bottom = static_cast<float>(baseline_row) - box->y_min * scale + margin;
            if (ink_right < static_cast<float>(column_begin) ||
                ink_left > static_cast<float>(column_end) ||
                ink_bottom < static_cast<float>(first_drawn_row) ||
                ink_top > static_cast<float>(last_drawn_row)) {
                continue;
            }
        }
        const RasterGlyph& glyph = cache.glyph(*placed.font, placed.glyph, size);
        const int64_t left = pen + glyph.left;
        const int64_t first_row = baseline_row + glyph.top;
        const int64_t c0 = std::max<int64_t>(0, column_begin - left);
        const int64_t c1 = std::min<int64_t>(glyph.width, column_end - left);
        const int64_t r0 = std::max<int64_t>(0, first_drawn_row - first_row);
        const int64_t r1 = std::min<int64_t>(glyph.height, last_drawn_row - first_row);
        if (c0 >= c1 || r0 >= r1) continue;
        if (!canvas.mask) {
            // A glyph whose right edge is not clipped is blended in whole groups of four where
            // the canvas row (inside the clip) has room for them: the padding past its width has
            // coverage 0, so the pixels under it keep their words.
            int64_t end = c1;
            if (c1 == glyph.width && left + glyph.stride <= drawable.x1) end = glyph.stride;
            kernels.blend_glyph_rows(
                canvas.pixels.data() + static_cast<size_t>(first_row + r0) * canvas.width + left +
                    c0,
                static_cast<size_t>(canvas.width),
                glyph.coverage.data() + static_cast<size_t>(r0) * glyph.stride + c0,
                static_cast<size_t>(glyph.stride), static_cast<size_t>(end - c0),
                static_cast<size_t>(r1 - r0), blend);
            continue;
        }
        for (int64_t r = r0; r < r1; ++r) {
            const int64_t py = first_row + r;
            const uint8_t* cells = glyph.coverage.data() + static_cast<size_t>(r) * glyph.stride;
            uint32_t* row = canvas.pixels.data() + static_cast<size_t>(py) * canvas.width + left;
            const MaskRow weights = mask_row(*canvas.mask, py);
            const int64_t begin = std::max(c0, weights.begin - left);
            const int64_t end = std::min(c1, weights.end - left);
            for (int64_t c = begin; c < end; ++c) {
                if (cells[c] == 0) continue;
                const float t = weights.values[left + c - weights.begin];
                if (t == 1.0f) {  // the weight of an unmasked pixel: the same arithmetic
                    kernels.blend_glyph_row(row + c, cells + c, 1, blend);
                    continue;
                }
                const float a = static_cast<float>(cells[c]) / 255.0f * alpha * t;
                if (!(a > 0.0f)) continue;
                const float keep = 1.0f - a;
                row[c] =
                    pack_channel_bytes(_mm_add_ps(_mm_mul_ps(word_lanes(row[c]), _mm_set1_ps(keep)),
                                                  _mm_mul_ps(lanes, _mm_set1_ps(a))));
            }
        }
    }
}

}  // namespace marrowick
