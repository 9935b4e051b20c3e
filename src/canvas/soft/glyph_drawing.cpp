#include "canvas/soft/glyph_drawing.hpp"

#include <cmath>

#include "canvas/soft/compositing.hpp"
#include "canvas/soft/float_math.hpp"
#include "canvas/soft/glyph_cache.hpp"

namespace marrowick {

void draw_shaped_text(Canvas& canvas, const ShapedText& shaped, float size, float pen_x,
                      float baseline, const Rect& clip, uint32_t colour) {
    GlyphCache& cache = this_thread_glyph_cache();
    cache.trim();
    const float right = clip.x + clip.w;
    const float bottom = clip.y + clip.h;
    const int64_t top = floor_i32(clip.y);
    const float alpha = static_cast<float>(alpha_of(colour)) / 255.0f;
    const float cr = static_cast<float>(red_of(colour));
    const float cg = static_cast<float>(green_of(colour));
    const float cb = static_cast<float>(blue_of(colour));
    const int64_t baseline_row = round_i32(baseline);

    for (const PlacedGlyph& placed : shaped.glyphs) {
        const RasterGlyph& glyph = cache.glyph(*placed.font, placed.glyph, size);
        const int64_t left = static_cast<int64_t>(round_i32(pen_x + placed.x)) + glyph.left;
        const int64_t first_row = baseline_row + glyph.top;
        for (int32_t r = 0; r < glyph.height; ++r) {
            const int64_t py = first_row + r;
            if (py < 0 || py >= canvas.height || py < top) continue;
            if (!(static_cast<float>(py) < bottom)) continue;
            const uint8_t* cells = glyph.coverage.data() + static_cast<size_t>(r) * glyph.width;
            uint32_t* row = canvas.pixels.data() + static_cast<size_t>(py) * canvas.width;
            for (int32_t c = 0; c < glyph.width; ++c) {
                if (cells[c] == 0) continue;
                const int64_t px = left + c;
                if (px < 0 || px >= canvas.width || !(static_cast<float>(px) < right)) continue;
                const float a =
                    static_cast<float>(cells[c]) / 255.0f * alpha *
                    mask_weight(canvas, static_cast<int32_t>(px), static_cast<int32_t>(py));
                if (!(a > 0.0f)) continue;
                const uint32_t old = row[px];
                const float keep = 1.0f - a;
                row[px] =
                    pack_argb(channel_byte(255.0f * a + static_cast<float>(alpha_of(old)) * keep),
                              channel_byte(cr * a + static_cast<float>(red_of(old)) * keep),
                              channel_byte(cg * a + static_cast<float>(green_of(old)) * keep),
                              channel_byte(cb * a + static_cast<float>(blue_of(old)) * keep));
            }
        }
    }
}

}  // namespace marrowick
