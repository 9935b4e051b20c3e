// Text fitting and drawing as first written: every candidate of the cut shaped afresh, each
// character's fonts asked as it is laid out, and the glyphs blended in floats. The fast text
// drawing must give the same fit and the same pixels.
// Threads: any thread; a canvas belongs to the one thread that draws into it.
#pragma once

#include <string_view>

#include "language/text_drawing.hpp"

namespace marrowick::reference {

ShapedText shape_with_fonts(std::string_view text, std::span<const Font* const> fonts, float size);
Result<FittedText> fit_text(std::string_view text, float box_width, bool semibold, bool display,
                            float size);
Status draw_text(Canvas& canvas, const Rect& box, std::string_view text, float size,
                 const TextStyle& style);

}  // namespace marrowick::reference
