#include "canvas/soft/text_shaping.hpp"

#include "canvas/soft/font_set.hpp"
#include "lib/text.hpp"

namespace marrowick {
namespace {

constexpr float kWiden = 1.03f;

}  // namespace

Result<ShapedText> shape_text(std::string_view text, const FontOrder& order, float size) {
    const FontList fonts = load_canvas_fonts(order.view());
    if (fonts.count == 0) {
        return fail(
            "no font: install a Noto Sans, DejaVu Sans or Liberation Sans font (docs/wyndrel.md)");
    }
    return shape_with_fonts(text, fonts.view(), size);
}

ShapedText shape_with_fonts(std::string_view text, std::span<const Font* const> fonts, float size) {
    ShapedText shaped;
    if (fonts.empty()) return shaped;
    const Font& first = *fonts.front();
    if (const auto& metrics = first.line_metrics()) {
        shaped.ascent = metrics->ascent * size / first.units_per_em();
        shaped.descent = metrics->descent * size / first.units_per_em();
    } else {
        shaped.ascent = 0.8f * size;
        shaped.descent = -0.2f * size;
    }
    float pen = 0.0f;
    const Font* previous_font = nullptr;
    uint32_t previous_glyph = 0;
    for (size_t at = 0; at < text.size();) {
        const char32_t character = next_code_point(text, at);
        const Font* font = fonts.front();
        uint32_t glyph = 0;
        for (const Font* candidate : fonts) {
            if (uint32_t index = candidate->glyph_index(character); index != 0) {
                font = candidate;
                glyph = index;
                break;
            }
        }
        if (font == previous_font) {
            pen += font->kerning(previous_glyph, glyph) * size / font->units_per_em() * kWiden;
        }
        shaped.glyphs.push_back({font, glyph, pen});
        pen += font->advance(glyph) * size / font->units_per_em() * kWiden;
        previous_font = font;
        previous_glyph = glyph;
    }
    shaped.width = pen;
    return shaped;
}

}  // namespace marrowick
