// The contour of a rounded rectangle: four quarter arcs joined by the straight sides,
// clockwise on screen (y downwards).
// Threads: any thread.
#pragma once

#include "canvas/soft/path_builder.hpp"
#include "canvas/soft/rect.hpp"

namespace marrowick {

// The corner radius and the number of straight segments per corner that a rectangle and a
// requested radius give: the radius clamped to [0.01, half the shorter side], and
// ceil(1.5 × radius) segments, clamped to [2, 32].
struct RoundedCorners {
    float radius = 0;
    int segments = 0;
};
RoundedCorners rounded_corners(const Rect& rect, float radius);

// Appends one closed contour of the rounded rectangle. Never fails.
void build_rounded_rect_path(PathBuilder& builder, const Rect& rect, float radius);

}  // namespace marrowick
