// The outlines of the shape primitives as edge lists, shared by the painting and its reference:
// rounded boxes, their rings, the bands of polyline segments and the two strokes of a check mark.
// Threads: any thread (pure functions).
#pragma once

#include <array>
#include <span>
#include <vector>

#include "canvas/soft/path_edge.hpp"
#include "canvas/soft/point.hpp"
#include "canvas/soft/rect.hpp"

namespace marrowick {

// The rounded rectangle's contour; empty when the width or height is not positive.
std::vector<PathEdge> rounded_rect_outline(const Rect& rect, float radius);

// The outline ring of a rounded rectangle, the line lying inside it: the outer contour and, when
// the inner rectangle has room, the inner contour reversed. Empty when the box is not wider and
// higher than the line width.
std::vector<PathEdge> rounded_ring_outline(const Rect& rect, float radius, float line_width);

// The band of the line width centred on the segment from p0 to p1; empty for a segment of no
// length.
std::vector<PathEdge> segment_band_outline(Point p0, Point p1, float line_width);

// The check mark's two strokes, each a segment of the same line width.
struct CheckMarkStrokes {
    std::array<std::array<Point, 2>, 2> segments;
    float line_width = 0;
};
CheckMarkStrokes check_mark_strokes(float x, float y, float scale);

// Fills each segment's band on its own with `fill(edges)`.
template <class Fill>
void for_each_segment_band(std::span<const Point> points, float line_width, Fill&& fill) {
    for (size_t i = 1; i < points.size(); ++i) {
        const std::vector<PathEdge> band =
            segment_band_outline(points[i - 1], points[i], line_width);
        if (!band.empty()) fill(std::span<const PathEdge>(band));
    }
}

}  // namespace marrowick
