// The shape primitives of the canvas: paths filled in one straight colour through the
// coverage raster, rounded boxes and their outlines, strokes and the check mark.
// Threads: any thread; a canvas belongs to the one painter that draws into it.
#pragma once

#include <cstdint>
#include <span>

#include "canvas/soft/canvas.hpp"
#include "canvas/soft/path_edge.hpp"
#include "canvas/soft/point.hpp"
#include "canvas/soft/rect.hpp"

namespace marrowick {

// Fills the path (non-zero winding, anti-aliased) in the straight 0xAARRGGBB colour.
void fill_path(Canvas& canvas, std::span<const PathEdge> edges, uint32_t colour);

// Nothing when the width or height is not positive.
void fill_rounded_rect(Canvas& canvas, const Rect& rect, uint32_t colour, float radius);

// The outline ring of a rounded rectangle, the line lying inside the rectangle.
void stroke_rounded_rect(Canvas& canvas, const Rect& rect, uint32_t colour, float radius,
                         float line_width);

// Each segment between consecutive points as a band of the line width, filled on its own:
// no joins and no caps.
void stroke_polyline(Canvas& canvas, std::span<const Point> points, uint32_t colour,
                     float line_width);

// A tick whose corner lies 6.5 × scale right of and 6 × scale below (x, y).
void draw_check_mark(Canvas& canvas, uint32_t colour, float x, float y, float scale);

}  // namespace marrowick
