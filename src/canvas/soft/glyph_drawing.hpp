// Shaped text drawn onto a canvas through the thread's glyph cache.
// Threads: a painter, with its own glyph cache.
#pragma once

#include <cstdint>

#include "canvas/soft/canvas.hpp"
#include "canvas/soft/rect.hpp"
#include "canvas/soft/text_shaping.hpp"

namespace marrowick {

// Draws the glyphs at `size` with the pen starting at `pen_x` and the baseline at `baseline`,
// in the straight colour, weighted by the canvas's mask. Pixels are written only inside the
// canvas, left of the clip's right edge, at or below its top (rounded down) and above its
// bottom.
void draw_shaped_text(Canvas& canvas, const ShapedText& shaped, float size, float pen_x,
                      float baseline, const Rect& clip, uint32_t colour);

}  // namespace marrowick
