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

// The same over a canvas taken as transparent whatever its words hold: every pixel is written,
// as `fill_path` writes it over a cleared canvas (the words of a canvas made for overwriting
// need no clearing first).
void fill_path_over_clear(Canvas& canvas, std::span<const PathEdge> edges, uint32_t colour);

// `fill_rounded_rect` over a canvas taken as transparent, as `fill_path_over_clear`.
void fill_rounded_rect_over_clear(Canvas& canvas, const Rect& rect, uint32_t colour, float radius);

// Nothing when the width or height is not positive.
void fill_rounded_rect(Canvas& canvas, const Rect& rect, uint32_t colour, float radius);

// A rounded box beneath another, such as a card's shadow and the card: the same pixels as
// `fill_rounded_rect` of the first and then of the second. Where the second is opaque and covers
// a pixel whole (and no mask weighs it), the first is not painted there at all.
void fill_shadowed_rounded_rect(Canvas& canvas, const Rect& shadow, uint32_t shadow_colour,
                                float shadow_radius, const Rect& rect, uint32_t colour,
                                float radius);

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
