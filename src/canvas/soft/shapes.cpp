#include "canvas/soft/shapes.hpp"

#include <algorithm>

#include "canvas/soft/compositing.hpp"
#include "canvas/soft/compositing_simd.hpp"
#include "canvas/soft/pixel_kernels.hpp"
#include "canvas/soft/raster.hpp"
#include "canvas/soft/shape_outlines.hpp"

namespace marrowick {
namespace {

// The float rule for one pixel at a weight below 1 (or any weight under a mask).
struct PartialFill {
    float alpha;   // the colour's alpha / 255
    __m128 lanes;  // the colour's b, g, r and 255

    void apply(uint32_t& pixel, float weight) const {
        if (!(weight > 0.0f)) return;
        const float k = weight * alpha;
        if (!(k > 0.0f)) return;
        const float a = k * 255.0f;
        pixel = composite_over_lanes(pixel, _mm_mul_ps(_mm_set1_ps(k), lanes), 1.0f - a / 255.0f);
    }
};

}  // namespace

void fill_path(Canvas& canvas, std::span<const PathEdge> edges, uint32_t colour) {
    // Alpha 0 weighs every pixel 0.
    if (alpha_of(colour) == 0) return;
    thread_local CoverageRows rows;
    if (!rows.start(edges, canvas.width, canvas.height)) return;
    const FillKernel& full = fill_kernel_for(colour);
    const PaintKernels& kernels = paint_kernels();
    const PartialFill partial{
        static_cast<float>(alpha_of(colour)) / 255.0f,
        _mm_setr_ps(static_cast<float>(blue_of(colour)), static_cast<float>(green_of(colour)),
                    static_cast<float>(red_of(colour)), 255.0f)};
    const Coverage* mask = canvas.mask ? &*canvas.mask : nullptr;
    // The grid's columns and rows that may be written. The raster still runs over the rows
    // above them, whose edges it must follow, but stops below them.
    const PixelBox drawable = drawable_box(canvas);
    const int32_t column_begin = std::max(drawable.x0, rows.x()) - rows.x();
    const int32_t column_end = std::min(drawable.x1, rows.x() + rows.width()) - rows.x();
    const int32_t row_end = std::min(drawable.y1, rows.y() + rows.height());
    if (column_begin >= column_end || std::max(drawable.y0, rows.y()) >= row_end) return;
    int32_t py = rows.y();
    for (auto runs = rows.next_row(); !runs.empty() && py < row_end; runs = rows.next_row(), ++py) {
        if (py < drawable.y0) continue;
        uint32_t* row = canvas.pixels.data() + static_cast<size_t>(py) * canvas.width + rows.x();
        if (mask == nullptr) {
            for (const CoverageRun& run : runs) {
                if (!(run.value > 0.0f)) continue;
                const int32_t begin = std::max(run.x, column_begin);
                const int32_t end = std::min(run.x + run.length, column_end);
                if (begin >= end) continue;
                if (run.value == 1.0f) {
                    kernels.fill_run(row + begin, static_cast<size_t>(end - begin), full);
                    continue;
                }
                for (int32_t c = begin; c < end; ++c)
                    partial.apply(row[c], run.value);
            }
            continue;
        }
        const MaskRow weights = mask_row(*mask, py);
        for (const CoverageRun& run : runs) {
            if (!(run.value > 0.0f)) continue;
            const int64_t begin =
                std::max<int64_t>(std::max(run.x, column_begin), weights.begin - rows.x());
            const int64_t end =
                std::min<int64_t>(std::min(run.x + run.length, column_end), weights.end - rows.x());
            const int64_t offset = rows.x() - weights.begin;
            auto w = [&](int64_t c) { return weights.values[c + offset]; };
            for (int64_t c = begin; c < end;) {
                // Under a mask weight of 1 a full cell composites as it would unmasked.
                if (run.value == 1.0f && w(c) == 1.0f) {
                    int64_t stop = c + 1;
                    while (stop < end && w(stop) == 1.0f)
                        ++stop;
                    kernels.fill_run(row + c, static_cast<size_t>(stop - c), full);
                    c = stop;
                    continue;
                }
                partial.apply(row[c], run.value * w(c));
                ++c;
            }
        }
    }
}

void fill_rounded_rect(Canvas& canvas, const Rect& rect, uint32_t colour, float radius) {
    const std::vector<PathEdge> edges = rounded_rect_outline(rect, radius);
    if (!edges.empty()) fill_path(canvas, edges, colour);
}

void stroke_rounded_rect(Canvas& canvas, const Rect& rect, uint32_t colour, float radius,
                         float line_width) {
    const std::vector<PathEdge> edges = rounded_ring_outline(rect, radius, line_width);
    if (!edges.empty()) fill_path(canvas, edges, colour);
}

void stroke_polyline(Canvas& canvas, std::span<const Point> points, uint32_t colour,
                     float line_width) {
    for_each_segment_band(points, line_width,
                          [&](std::span<const PathEdge> band) { fill_path(canvas, band, colour); });
}

void draw_check_mark(Canvas& canvas, uint32_t colour, float x, float y, float scale) {
    const CheckMarkStrokes strokes = check_mark_strokes(x, y, scale);
    for (const auto& segment : strokes.segments)
        stroke_polyline(canvas, segment, colour, strokes.line_width);
}

}  // namespace marrowick
