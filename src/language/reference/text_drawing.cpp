/*
 * Lays a text out glyph by glyph, shrinks it to at least three quarters of its size to fit a box,
 * and cuts it with an ellipsis if that is not enough. Drawing goes through fitting, and fitting
 * shapes each candidate text from scratch, so a width always belongs to exactly the text and size
 * it is returned with. The fonts depend on the current UI language's script, read on each fit.
 */
#include "language/reference/text_drawing.hpp"

#include <cmath>

#include "canvas/soft/font_order.hpp"
#include "canvas/soft/font_set.hpp"
#include "canvas/soft/reference/painting.hpp"
#include "language/ui_language.hpp"
#include "lib/text.hpp"

namespace marrowick::reference {
namespace {

constexpr std::string_view kEllipsis = "\u2026";
constexpr float kFitSlack = 0.01f;

// The slack keeps a text that was shrunk to fill its box exactly from being cut over a rounding
// difference.
bool fits(float width, float room) {
    return width <= room + kFitSlack;
}

Result<ShapedText> shape_in_order(std::string_view text, const FontOrder& order, float size) {
    const FontList fonts = load_canvas_fonts(order.view());
    if (fonts.count == 0) return fail(std::string(kNoFontText));
    return reference::shape_with_fonts(text, fonts.view(), size);
}

Result<FittedText> fit_with_order(std::string_view text, float box_width, const FontOrder& order,
                                  float size) {
    FittedText fitted;
    auto shaped = shape_in_order(text, order, size);
    if (!shaped) return fail(shaped.error());
    // The added third of the size equals the two paddings of a sixth each that are taken off
    // below.
    const float measured = shaped->width + size / 3.0f;
    // At size 24 and width 92, `measured` is 100. A box of 80 gives size 19.2, padding 3.2 and
    // room 73.6, which the shrunk text just fills. A box of 60 would need 14.4, so the floor of 18
    // applies; the text is then about 69 wide in a room of 54 and gets cut.
    if (box_width < measured) size = std::fmax(size * box_width / measured, size * 0.75f);
    fitted.size = size;
    fitted.padding = size / 6.0f;
    shaped = shape_in_order(text, order, size);
    if (!shaped) return fail(shaped.error());
    const float room = box_width - 2.0f * fitted.padding;
    // An empty text is accepted even when the room is negative, so it never turns into an
    // ellipsis.
    if (fits(shaped->width, room) || text.empty()) {
        fitted.text = std::string(text);
        fitted.shaped = std::move(*shaped);
        return fitted;
    }
    // Byte offsets where characters begin, so that a cut cannot split a UTF-8 sequence.
    std::vector<size_t> starts;
    for (size_t at = 0; at < text.size();) {
        starts.push_back(at);
        next_code_point(text, at);
    }
    // Drops one more character each time and keeps at least the first: "Home" tries "Hom…", "Ho…"
    // and "H…". A text of one character skips the loop.
    for (size_t drop = 1; drop < starts.size(); ++drop) {
        std::string candidate = std::string(text.substr(0, starts[starts.size() - drop]));
        candidate += kEllipsis;
        auto cut = shape_in_order(candidate, order, size);
        if (!cut) return fail(cut.error());
        if (fits(cut->width, room)) {
            fitted.text = std::move(candidate);
            fitted.shaped = std::move(*cut);
            return fitted;
        }
    }
    // The last resort is returned without a width check, so it may be wider than the room.
    auto alone = shape_in_order(kEllipsis, order, size);
    if (!alone) return fail(alone.error());
    fitted.text = std::string(kEllipsis);
    fitted.shaped = std::move(*alone);
    return fitted;
}

}  // namespace

ShapedText shape_with_fonts(std::string_view text, std::span<const Font* const> fonts, float size) {
    ShapedText shaped;
    if (fonts.empty()) return shaped;
    // The line's extent comes from the first font, even when glyphs are taken from others.
    set_line_extent(shaped, *fonts.front(), size);
    float pen = 0.0f;
    const Font* previous_font = nullptr;
    uint32_t previous_glyph = 0;
    for (size_t at = 0; at < text.size();) {
        const char32_t character = next_code_point(text, at);
        // If no font has the character, glyph 0 of the first font stands in for it.
        const Font* font = fonts.front();
        uint32_t glyph = 0;
        for (const Font* candidate : fonts) {
            if (uint32_t index = candidate->glyph_index(character); index != 0) {
                font = candidate;
                glyph = index;
                break;
            }
        }
        // Kerning applies only between neighbours from the same font, as glyph numbers mean
        // nothing across fonts. The null start value rules it out for the first character.
        if (font == previous_font) {
            pen += font->kerning(previous_glyph, glyph) * size / font->units_per_em() * 1.03f;
        }
        shaped.glyphs.push_back({font, glyph, pen});
        // Font units are scaled to the size: an advance of 500 at 1000 units per em and size 20
        // moves the pen by 10.3. Kerning uses the same factor.
        pen += font->advance(glyph) * size / font->units_per_em() * 1.03f;
        previous_font = font;
        previous_glyph = glyph;
    }
    shaped.width = pen;
    return shaped;
}

Result<FittedText> fit_text(std::string_view text, float box_width, bool semibold, bool display,
                            float size) {
    return fit_with_order(text, box_width,
                          font_order(semibold, display, script_of(current_language())), size);
}

Status draw_text(Canvas& canvas, const Rect& box, std::string_view text, float size,
                 const TextStyle& style) {
    // Written as `!(w > 0)` so that a NaN width or height is also treated as nothing to draw,
    // which counts as success.
    if (text.empty() || !(box.w > 0.0f) || !(box.h > 0.0f)) return {};
    auto fitted = fit_text(text, box.w, style.semibold, style.display, size);
    if (!fitted) return fail(fitted.error());
    const ShapedText& shaped = fitted->shaped;
    const TextPlace place = place_text(*fitted, box, style.align);
    // Uses the fitted size, not the one asked for, because the glyph positions were computed at
    // the fitted one.
    draw_shaped_text(canvas, shaped, fitted->size, place.pen, place.baseline, box, style.colour);
    return {};
}

}  // namespace marrowick::reference
