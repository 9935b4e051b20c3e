// Text laid out on one line over an ordered list of fonts: each character takes the first
// font that has it, pairs within a font are kerned, and every advance is widened by 3 %.
//
// The font lookups of a text are made once (`shape_characters`, which keeps each thread's
// answers for the ASCII characters and their pairs over the last lists of fonts it used);
// placing the characters at a size is then a few float operations each, so a text can be
// measured at one size, laid out at another and cut character by character without asking its
// fonts again.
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

// One character with what its font says of it, in font units.
struct ShapedCharacter {
    const Font* font = nullptr;
    uint32_t glyph = 0;
    float advance = 0;
    float kerning = 0;    // with the character before, when that one has the same font
    bool kerned = false;  // whether the character before has the same font
    uint32_t byte = 0;    // where the character starts in the text
};

inline constexpr float kTextWiden = 1.03f;

// The pen's steps at a size, as the layout takes them.
inline float kerning_step(const Font& font, float kerning, float size) {
    return kerning * size / font.units_per_em() * kTextWiden;
}
inline float advance_step(const Font& font, float advance, float size) {
    return advance * size / font.units_per_em() * kTextWiden;
}

// The character's font (the first that has it, else the first font with glyph 0), glyph and
// advance; its kerning with `previous` when that has the same font. `fonts` is not empty.
ShapedCharacter shape_character(char32_t character, std::span<const Font* const> fonts,
                                const ShapedCharacter* previous);

// Every character of the text, into `out` (emptied first).
void shape_characters(std::string_view text, std::span<const Font* const> fonts,
                      std::vector<ShapedCharacter>& out);

// Ascent and descent of the first font at the size.
void set_line_extent(ShapedText& shaped, const Font& first, float size);

// The characters placed at the size; `pens`, when given, receives for each character the pen
// position after its advance.
ShapedText place_characters(std::span<const ShapedCharacter> characters, const Font& first,
                            float size, std::vector<float>* pens = nullptr);
// The same into `shaped`, whose glyph list keeps its storage for the next line.
void place_characters_into(ShapedText& shaped, std::span<const ShapedCharacter> characters,
                           const Font& first, float size, std::vector<float>* pens = nullptr);

// The width alone of the characters placed at the size.
float placed_width(std::span<const ShapedCharacter> characters, float size);

// The text laid out at `size` pixels over the fonts of the order's slots, or the "no font"
// failure when none of them has a font.
Result<ShapedText> shape_text(std::string_view text, const FontOrder& order, float size);

// The same over given fonts (at least one).
ShapedText shape_with_fonts(std::string_view text, std::span<const Font* const> fonts, float size);

// The "no font" failure text.
inline constexpr std::string_view kNoFontText =
    "no font: install a Noto Sans, DejaVu Sans or Liberation Sans font (docs/wyndrel.md)";

}  // namespace marrowick
