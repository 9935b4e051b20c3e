#include "canvas/soft/text_shaping.hpp"

#include "canvas/soft/font_set.hpp"
#include "lib/text.hpp"

namespace marrowick {

ShapedCharacter shape_character(char32_t character, std::span<const Font* const> fonts,
                                const ShapedCharacter* previous) {
    ShapedCharacter c;
    c.font = fonts.front();
    for (const Font* candidate : fonts) {
        if (uint32_t index = candidate->glyph_index(character); index != 0) {
            c.font = candidate;
            c.glyph = index;
            break;
        }
    }
    if (previous != nullptr && previous->font == c.font) {
        c.kerned = true;
        c.kerning = c.font->kerning(previous->glyph, c.glyph);
    }
    c.advance = c.font->advance(c.glyph);
    return c;
}

void shape_characters(std::string_view text, std::span<const Font* const> fonts,
                      std::vector<ShapedCharacter>& out) {
    out.clear();
    for (size_t at = 0; at < text.size();) {
        const auto start = static_cast<uint32_t>(at);
        const char32_t character = next_code_point(text, at);
        out.push_back(shape_character(character, fonts, out.empty() ? nullptr : &out.back()));
        out.back().byte = start;
    }
}

void set_line_extent(ShapedText& shaped, const Font& first, float size) {
    if (const auto& metrics = first.line_metrics()) {
        shaped.ascent = metrics->ascent * size / first.units_per_em();
        shaped.descent = metrics->descent * size / first.units_per_em();
    } else {
        shaped.ascent = 0.8f * size;
        shaped.descent = -0.2f * size;
    }
}

ShapedText place_characters(std::span<const ShapedCharacter> characters, const Font& first,
                            float size, std::vector<float>* pens) {
    ShapedText shaped;
    set_line_extent(shaped, first, size);
    shaped.glyphs.reserve(characters.size() + 1);
    if (pens != nullptr) pens->clear();
    float pen = 0.0f;
    for (const ShapedCharacter& c : characters) {
        if (c.kerned) pen += kerning_step(*c.font, c.kerning, size);
        shaped.glyphs.push_back({c.font, c.glyph, pen});
        pen += advance_step(*c.font, c.advance, size);
        if (pens != nullptr) pens->push_back(pen);
    }
    shaped.width = pen;
    return shaped;
}

float placed_width(std::span<const ShapedCharacter> characters, float size) {
    float pen = 0.0f;
    for (const ShapedCharacter& c : characters) {
        if (c.kerned) pen += kerning_step(*c.font, c.kerning, size);
        pen += advance_step(*c.font, c.advance, size);
    }
    return pen;
}

Result<ShapedText> shape_text(std::string_view text, const FontOrder& order, float size) {
    const FontList fonts = load_canvas_fonts(order.view());
    if (fonts.count == 0) return fail(std::string(kNoFontText));
    return shape_with_fonts(text, fonts.view(), size);
}

ShapedText shape_with_fonts(std::string_view text, std::span<const Font* const> fonts, float size) {
    if (fonts.empty()) return {};
    std::vector<ShapedCharacter> characters;
    shape_characters(text, fonts, characters);
    return place_characters(characters, *fonts.front(), size);
}

}  // namespace marrowick
