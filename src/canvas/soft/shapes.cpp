#include "canvas/soft/shapes.hpp"

#include <cmath>
#include <utility>

#include "canvas/soft/compositing.hpp"
#include "canvas/soft/path_builder.hpp"
#include "canvas/soft/raster.hpp"
#include "canvas/soft/rounded_rect_path.hpp"

namespace marrowick {

void fill_path(Canvas& canvas, std::span<const PathEdge> edges, uint32_t colour) {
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
            const float k = weight * (ca / 255.0f);
            if (!(k > 0.0f)) continue;
            row[px] = composite_over(row[px], k * 255.0f, k * cr, k * cg, k * cb);
        }
    }
}

void fill_rounded_rect(Canvas& canvas, const Rect& rect, uint32_t colour, float radius) {
    if (!(rect.w > 0.0f) || !(rect.h > 0.0f)) return;
    PathBuilder builder;
    build_rounded_rect_path(builder, rect, radius);
    fill_path(canvas, builder.edges, colour);
}

void stroke_rounded_rect(Canvas& canvas, const Rect& rect, uint32_t colour, float radius,
                         float line_width) {
    if (std::fmax(rect.w - line_width, 0.0f) <= 0.0f ||
        std::fmax(rect.h - line_width, 0.0f) <= 0.0f) {
        return;
    }
    PathBuilder builder;
    build_rounded_rect_path(builder, rect, radius);
    const Rect inner{rect.x + line_width, rect.y + line_width,
                     std::fmax(rect.w - 2.0f * line_width, 0.0f),
                     std::fmax(rect.h - 2.0f * line_width, 0.0f)};
    if (inner.w > 0.0f && inner.h > 0.0f) {
        PathBuilder hole;
        build_rounded_rect_path(hole, inner, std::fmax(radius - line_width, 0.01f));
        for (PathEdge e : hole.edges) {
            std::swap(e.x0, e.x1);
            std::swap(e.y0, e.y1);
            builder.edges.push_back(e);
        }
    }
    fill_path(canvas, builder.edges, colour);
}

void stroke_polyline(Canvas& canvas, std::span<const Point> points, uint32_t colour,
                     float line_width) {
    for (size_t i = 1; i < points.size(); ++i) {
        const Point p0 = points[i - 1];
        const Point p1 = points[i];
        const float dx = p1.x - p0.x;
        const float dy = p1.y - p0.y;
        const float len = std::hypot(dx, dy);
        if (!(len > 0.0f)) continue;
        const float nx = -dy / len * line_width * 0.5f;
        const float ny = dx / len * line_width * 0.5f;
        PathBuilder builder;
        line_to(builder, {p0.x + nx, p0.y + ny});
        line_to(builder, {p1.x + nx, p1.y + ny});
        line_to(builder, {p1.x - nx, p1.y - ny});
        line_to(builder, {p0.x - nx, p0.y - ny});
        close_path(builder);
        fill_path(canvas, builder.edges, colour);
    }
}

void draw_check_mark(Canvas& canvas, uint32_t colour, float x, float y, float scale) {
    const float width = 1.9f * scale;
    const Point corner{x + 6.5f * scale, y + 6.0f * scale};
    const Point down[2] = {{x, y}, corner};
    const Point up[2] = {corner, {x + 18.5f * scale, y - 6.0f * scale}};
    stroke_polyline(canvas, down, colour, width);
    stroke_polyline(canvas, up, colour, width);
}

}  // namespace marrowick
