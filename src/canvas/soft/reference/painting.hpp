// The canvas's painting as first written: per-pixel 32-bit float compositing over a dense
// coverage grid. It defines every value that the fast painting writes; the tests draw the same
// shapes, pictures and glyphs both ways and compare them word for word.
// Threads: any thread; a canvas belongs to the one thread that draws into it.
#pragma once

#include <cstdint>
#include <span>

#include "canvas/soft/canvas.hpp"
#include "canvas/soft/path_edge.hpp"
#include "canvas/soft/point.hpp"
#include "canvas/soft/rect.hpp"
#include "canvas/soft/text_shaping.hpp"

namespace marrowick::reference {

void blit_masked(Canvas& canvas, std::span<const uint32_t> source, int32_t source_width,
                 int32_t source_height, int32_t x, int32_t y);
void fill_path(Canvas& canvas, std::span<const PathEdge> edges, uint32_t colour);
void fill_rounded_rect(Canvas& canvas, const Rect& rect, uint32_t colour, float radius);
void fill_shadowed_rounded_rect(Canvas& canvas, const Rect& shadow, uint32_t shadow_colour,
                                float shadow_radius, const Rect& rect, uint32_t colour,
                                float radius);
void stroke_rounded_rect(Canvas& canvas, const Rect& rect, uint32_t colour, float radius,
                         float line_width);
void stroke_polyline(Canvas& canvas, std::span<const Point> points, uint32_t colour,
                     float line_width);
void draw_check_mark(Canvas& canvas, uint32_t colour, float x, float y, float scale);
void draw_shaped_text(Canvas& canvas, const ShapedText& shaped, float size, float pen_x,
                      float baseline, const Rect& clip, uint32_t colour);

}  // namespace marrowick::reference
