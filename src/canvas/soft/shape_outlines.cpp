/*
 * Builds the edge lists of boxes, rings, line bands and check marks by feeding points to a
 * `PathBuilder` and moving its edges out. An empty list means there is nothing to fill.
 */
#include "canvas/soft/shape_outlines.hpp"

#include <cmath>
#include <utility>

#include "canvas/soft/path_builder.hpp"
#include "canvas/soft/rounded_rect_path.hpp"

namespace marrowick {

std::vector<PathEdge> rounded_rect_outline(const Rect& rect, float radius) {
    // Also rejects NaN. The path builder's minimum radius would otherwise give an empty box a
    // contour.
    if (!(rect.w > 0.0f) || !(rect.h > 0.0f)) return {};
    PathBuilder builder;
    build_rounded_rect_path(builder, rect, radius);
    return std::move(builder.edges);
}

std::vector<PathEdge> rounded_ring_outline(const Rect& rect, float radius, float line_width) {
    if (std::fmax(rect.w - line_width, 0.0f) <= 0.0f ||
        std::fmax(rect.h - line_width, 0.0f) <= 0.0f) {
        return {};
    }
    PathBuilder builder;
    build_rounded_rect_path(builder, rect, radius);
    const Rect inner{rect.x + line_width, rect.y + line_width,
                     std::fmax(rect.w - 2.0f * line_width, 0.0f),
                     std::fmax(rect.h - 2.0f * line_width, 0.0f)};
    // A 10 wide box with a line of 6 leaves no inner width, so the ring is filled solid.
    if (inner.w > 0.0f && inner.h > 0.0f) {
        PathBuilder hole;
        build_rounded_rect_path(hole, inner, std::fmax(radius - line_width, 0.01f));
        // Reversed edges wind the other way, so inside the hole +1 and -1 cancel to 0.
        for (PathEdge e : hole.edges) {
            std::swap(e.x0, e.x1);
            std::swap(e.y0, e.y1);
            builder.edges.push_back(e);
        }
    }
    return std::move(builder.edges);
}

std::vector<PathEdge> segment_band_outline(Point p0, Point p1, float line_width) {
    const float dx = p1.x - p0.x;
    const float dy = p1.y - p0.y;
    const float len = std::hypot(dx, dy);
    if (!(len > 0.0f)) return {};
    // Half the line width along the normal: from (0, 0) to (10, 0) at width 2 this is (0, 1).
    const float nx = -dy / len * line_width * 0.5f;
    const float ny = dx / len * line_width * 0.5f;
    PathBuilder builder;
    line_to(builder, {p0.x + nx, p0.y + ny});
    line_to(builder, {p1.x + nx, p1.y + ny});
    line_to(builder, {p1.x - nx, p1.y - ny});
    line_to(builder, {p0.x - nx, p0.y - ny});
    close_path(builder);
    return std::move(builder.edges);
}

// `(x, y)` is the left tip; the right tip ends 6 * scale above it.
CheckMarkStrokes check_mark_strokes(float x, float y, float scale) {
    const Point corner{x + 6.5f * scale, y + 6.0f * scale};
    CheckMarkStrokes strokes;
    strokes.segments[0] = {Point{x, y}, corner};
    strokes.segments[1] = {corner, Point{x + 18.5f * scale, y - 6.0f * scale}};
    strokes.line_width = 1.9f * scale;
    return strokes;
}

}  // namespace marrowick
