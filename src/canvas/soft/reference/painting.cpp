/*
 * Composites pictures, filled outlines and glyphs into the canvas's 32-bit words, one pixel at a
 * time. Every shape becomes an edge list and ends in `fill_path`, which rasters it to a coverage
 * grid; pictures and glyphs bring their own cells and have their own loops. All three loops scale
 * by `mask_weight` and leave a pixel untouched unless its weight is above zero. Drawing goes over
 * what the canvas already holds, so the order of calls is the order of the layers.
 */
#include "canvas/soft/reference/painting.hpp"

#include "canvas/soft/compositing.hpp"
#include "canvas/soft/float_math.hpp"
#include "canvas/soft/glyph_cache.hpp"
#include "canvas/soft/reference/raster.hpp"
#include "canvas/soft/shape_outlines.hpp"

namespace marrowick::reference {

void blit_masked(Canvas& canvas, std::span<const uint32_t> source, int32_t source_width,
                 int32_t source_height, int32_t x, int32_t y) {
    // Also keeps the division below from dividing by zero.
    if (source_width < 1 || source_height < 1) return;
    // Checks that the span holds every row without forming width times height. For a 3 by 2
    // picture, 5 words give 5 / 3 = 1, less than 2, and nothing is drawn.
    if (source.size() / static_cast<size_t>(source_width) < static_cast<size_t>(source_height)) {
        return;
    }
    for (int32_t i = 0; i < source_height; ++i) {
        // 64 bits wide, because `y + i` can pass the int32 range when the picture lies far off the
        // canvas.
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
            // The colour channels are scaled by the mask weight alone, not by the source alpha, so
            // the source words must already be premultiplied.
            row[cx] = composite_over(row[cx], a, static_cast<float>(red_of(s)) * t,
                                     static_cast<float>(green_of(s)) * t,
                                     static_cast<float>(blue_of(s)) * t);
        }
    }
}

void fill_path(Canvas& canvas, std::span<const PathEdge> edges, uint32_t colour) {
    // The grid comes back clipped to the canvas, which is why the loops below index the pixels and
    // the mask without bounds checks.
    std::optional<Coverage> coverage = fill_polygon(edges, canvas.width, canvas.height);
    if (!coverage) return;
    const float ca = static_cast<float>(alpha_of(colour));
    const float cr = static_cast<float>(red_of(colour));
    const float cg = static_cast<float>(green_of(colour));
    const float cb = static_cast<float>(blue_of(colour));
    for (int32_t r = 0; r < coverage->height; ++r) {
        const int32_t py = coverage->y + r;
        const float* cells = coverage->values.data() + static_cast<size_t>(r) * coverage->width;
        uint32_t* row = canvas.pixels.data() + static_cast<size_t>(py) * canvas.width;
        for (int32_t c = 0; c < coverage->width; ++c) {
            const int32_t px = coverage->x + c;
            const float weight = cells[c] * mask_weight(canvas, px, py);
            if (!(weight > 0.0f)) continue;
            // `colour` is straight, so `k` carries coverage, mask and alpha together and
            // premultiplies the channels. Coverage 0.5 with alpha 128 gives k of about 0.251: the
            // alpha passed on is 64, and a red of 200 becomes about 50.2.
            const float k = weight * (ca / 255.0f);
            if (!(k > 0.0f)) continue;
            row[px] = composite_over(row[px], k * 255.0f, k * cr, k * cg, k * cb);
        }
    }
}

void fill_rounded_rect(Canvas& canvas, const Rect& rect, uint32_t colour, float radius) {
    const std::vector<PathEdge> edges = rounded_rect_outline(rect, radius);
    if (!edges.empty()) fill_path(canvas, edges, colour);
}

void fill_shadowed_rounded_rect(Canvas& canvas, const Rect& shadow, uint32_t shadow_colour,
                                float shadow_radius, const Rect& rect, uint32_t colour,
                                float radius) {
    // The shadow has to go first: the box is composited over it, and a translucent box lets it
    // show through.
    fill_rounded_rect(canvas, shadow, shadow_colour, shadow_radius);
    fill_rounded_rect(canvas, rect, colour, radius);
}

void stroke_rounded_rect(Canvas& canvas, const Rect& rect, uint32_t colour, float radius,
                         float line_width) {
    const std::vector<PathEdge> edges = rounded_ring_outline(rect, radius, line_width);
    if (!edges.empty()) fill_path(canvas, edges, colour);
}

void stroke_polyline(Canvas& canvas, std::span<const Point> points, uint32_t colour,
                     float line_width) {
    // Each segment is composited on its own, so a translucent colour is laid twice where two bands
    // overlap at a joint. Fewer than two points draw nothing.
    for_each_segment_band(points, line_width,
                          [&](std::span<const PathEdge> band) { fill_path(canvas, band, colour); });
}

void draw_check_mark(Canvas& canvas, uint32_t colour, float x, float y, float scale) {
    const CheckMarkStrokes strokes = check_mark_strokes(x, y, scale);
    for (const auto& segment : strokes.segments)
        stroke_polyline(canvas, segment, colour, strokes.line_width);
}

void draw_shaped_text(Canvas& canvas, const ShapedText& shaped, float size, float pen_x,
                      float baseline, const Rect& clip, uint32_t colour) {
    GlyphCache& cache = this_thread_glyph_cache();
    // Trimmed before the loop, while no reference to a cached glyph is held.
    cache.trim();
    const float right = clip.x + clip.w;
    const float bottom = clip.y + clip.h;
    // A clip top of 10.5 still admits row 10, since it is floored. The right and bottom edges stay
    // floats and are compared with the pixel's own index, so a bottom of 20.5 admits row 20.
    // `clip.x` serves only to find the right edge.
    const int64_t top = floor_i32(clip.y);
    const float alpha = static_cast<float>(alpha_of(colour)) / 255.0f;
    const float cr = static_cast<float>(red_of(colour));
    const float cg = static_cast<float>(green_of(colour));
    const float cb = static_cast<float>(blue_of(colour));
    // Rounded once for the whole run, so that all glyphs stand on the same pixel row.
    const int64_t baseline_row = round_i32(baseline);

    for (const PlacedGlyph& placed : shaped.glyphs) {
        const RasterGlyph& glyph = cache.glyph(*placed.font, placed.glyph, size);
        // The sum is rounded afresh for each glyph, so rounding errors do not add up along the
        // line.
        const int64_t left = static_cast<int64_t>(round_i32(pen_x + placed.x)) + glyph.left;
        const int64_t first_row = baseline_row + glyph.top;
        for (int32_t r = 0; r < glyph.height; ++r) {
            const int64_t py = first_row + r;
            if (py < 0 || py >= canvas.height || py < top) continue;
            if (!(static_cast<float>(py) < bottom)) continue;
            // Rows of the glyph bitmap lie `stride` bytes apart, which need not equal its width.
            const uint8_t* cells = glyph.coverage.data() + static_cast<size_t>(r) * glyph.stride;
            uint32_t* row = canvas.pixels.data() + static_cast<size_t>(py) * canvas.width;
            for (int32_t c = 0; c < glyph.width; ++c) {
                if (cells[c] == 0) continue;
                const int64_t px = left + c;
                if (px < 0 || px >= canvas.width || !(static_cast<float>(px) < right)) continue;
                // Here the weight runs from 0 to 1, not to 255 as in `blit_masked`.
                const float a =
                    static_cast<float>(cells[c]) / 255.0f * alpha *
                    mask_weight(canvas, static_cast<int32_t>(px), static_cast<int32_t>(py));
                if (!(a > 0.0f)) continue;
                const uint32_t old = row[px];
                const float keep = 1.0f - a;
                // Source-over written out, with the stored word taken as premultiplied. At a =
                // 0.5, a red of 200 over opaque black gives 200 * 0.5 + 0 = 100, and alpha 127.5 +
                // 127.5 = 255.
                row[px] =
                    pack_argb(channel_byte(255.0f * a + static_cast<float>(alpha_of(old)) * keep),
                              channel_byte(cr * a + static_cast<float>(red_of(old)) * keep),
                              channel_byte(cg * a + static_cast<float>(green_of(old)) * keep),
                              channel_byte(cb * a + static_cast<float>(blue_of(old)) * keep));
            }
        }
    }
}

}  // namespace marrowick::reference
