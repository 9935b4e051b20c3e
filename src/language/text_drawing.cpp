#include "language/text_drawing.hpp"

#include <cmath>

#include "canvas/soft/font_order.hpp"
#include "canvas/soft/glyph_drawing.hpp"
#include "language/ui_language.hpp"
#include "lib/text.hpp"

namespace marrowick {
namespace {

constexpr std::string_view kEllipsis = "\u2026";

// Widths within a hundredth of a pixel of the room count as fitting: a text shrunk to fill
// its box exactly must not be cut for the rounding of its advances.
constexpr float kFitSlack = 0.01f;

bool fits(float width, float room) {
    return width <= room + kFitSlack;
}

// The text less its last `drop` characters (the text must be UTF-8).
std::string_view without_last(std::string_view text, size_t drop,
                              const std::vector<size_t>& starts) {
    return text.substr(0, starts[starts.size() - drop]);
}

Result<FittedText> fit_with_order(std::string_view text, float box_width, const FontOrder& order,
                                  float size) {
    FittedText fitted;
    auto shaped = shape_text(text, order, size);
    if (!shaped) return fail(shaped.error());
    const float measured = shaped->width + size / 3.0f;
    if (box_width < measured) size = std::fmax(size * box_width / measured, size * 0.75f);
    fitted.size = size;
    fitted.padding = size / 6.0f;
    shaped = shape_text(text, order, size);
    if (!shaped) return fail(shaped.error());
    const float room = box_width - 2.0f * fitted.padding;
    if (fits(shaped->width, room) || text.empty()) {
        fitted.text = std::string(text);
        fitted.shaped = std::move(*shaped);
        return fitted;
    }
    // Where each character starts, so that whole characters are dropped from the end.
    std::vector<size_t> starts;
    for (size_t at = 0; at < text.size();) {
        starts.push_back(at);
        next_code_point(text, at);
    }
    for (size_t drop = 1; drop < starts.size(); ++drop) {
        std::string candidate = std::string(without_last(text, drop, starts));
        candidate += kEllipsis;
        auto cut = shape_text(candidate, order, size);
        if (!cut) return fail(cut.error());
        if (fits(cut->width, room)) {
            fitted.text = std::move(candidate);
            fitted.shaped = std::move(*cut);
            return fitted;
        }
    }
    auto alone = shape_text(kEllipsis, order, size);
    if (!alone) return fail(alone.error());
    fitted.text = std::string(kEllipsis);
    fitted.shaped = std::move(*alone);
    return fitted;
}

Status draw_fitted_text(Canvas& canvas, const Rect& box, std::string_view text, bool semibold,
                        float size, const TextStyle& style) {
    if (text.empty() || !(box.w > 0.0f) || !(box.h > 0.0f)) return {};
    auto fitted = fit_text(text, box.w, semibold, style.display, size);
    if (!fitted) return fail(fitted.error());
    const ShapedText& shaped = fitted->shaped;
    float pen = box.x + fitted->padding;
    if (style.align == TextAlign::Centre) {
        pen = box.x + (box.w - shaped.width) * 0.5f;
    } else if (style.align == TextAlign::Right) {
        pen = box.x + box.w - fitted->padding - shaped.width;
    }
    const float baseline = box.y + (box.h + shaped.ascent + shaped.descent) * 0.5f;
    draw_shaped_text(canvas, shaped, fitted->size, pen, baseline - fitted->size / 10.0f, box,
                     style.colour);
    return {};
}

}  // namespace

// A painter is never handed an exception: a failed allocation is the call's failure.
constexpr std::string_view kWhatIsDrawn = "the text";

Result<float> measure_text(std::string_view text, bool semibold, bool display, float size) {
    if (text.empty()) return 0.0f;
    return catch_no_memory(kWhatIsDrawn, [&]() -> Result<float> {
        auto shaped =
            shape_text(text, font_order(semibold, display, script_of(current_language())), size);
        if (!shaped) return fail(shaped.error());
        return shaped->width + size / 3.0f;
    });
}

Result<FittedText> fit_text(std::string_view text, float box_width, bool semibold, bool display,
                            float size) {
    return catch_no_memory(kWhatIsDrawn, [&] {
        return fit_with_order(text, box_width,
                              font_order(semibold, display, script_of(current_language())), size);
    });
}

Status draw_text(Canvas& canvas, const Rect& box, std::string_view text, bool semibold, float size,
                 const TextStyle& style) {
    return catch_no_memory(
        kWhatIsDrawn, [&] { return draw_fitted_text(canvas, box, text, semibold, size, style); });
}

}  // namespace marrowick
