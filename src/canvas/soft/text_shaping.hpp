// Text laid out on one line over an ordered list of fonts: each character takes the first
// font that has it, pairs within a font are kerned, and every advance is widened by 3 %.
// Threads: any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "canvas/soft/font.hpp"
#include "canvas/soft/font_order.hpp"
#include "lib/result.hpp"

namespace marrowick {

struct PlacedGlyph {
    const Font* font = nullptr;
    uint32_t glyph = 0;
    float x = 0;  // the pen position
};

struct ShapedText {
    std::vector<PlacedGlyph> glyphs;
    float width = 0;    // the final pen position
    float ascent = 0;   // positive upwards
    float descent = 0;  // negative
};

// The text laid out at `size` pixels over the fonts of the order's slots, or the "no font"
// failure when none of them has a font.
Result<ShapedText> shape_text(std::string_view text, const FontOrder& order, float size);

// The same over given fonts (at least one).
ShapedText shape_with_fonts(std::string_view text, std::span<const Font* const> fonts, float size);

}  // namespace marrowick
