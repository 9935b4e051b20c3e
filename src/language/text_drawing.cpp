#include "language/text_drawing.hpp"

#include <bit>
#include <cmath>
#include <functional>
#include <unordered_map>

#include "canvas/soft/font_order.hpp"
#include "canvas/soft/font_set.hpp"
#include "canvas/soft/glyph_drawing.hpp"
#include "language/ui_language.hpp"

namespace marrowick {
namespace {

constexpr std::string_view kEllipsis = "\u2026";

// Widths within a hundredth of a pixel of the room count as fitting: a text shrunk to fill
// its box exactly must not be cut for the rounding of its advances.
constexpr float kFitSlack = 0.01f;

bool fits(float width, float room) {
    return width <= room + kFitSlack;
}

// The text is shaped once; the cut then tries each shorter prefix followed by "…" from the pen
// positions already known, so it costs a few float operations per character.
Result<FittedText> fit_with_order(std::string_view text, float box_width, const FontOrder& order,
                                  float size) {
    const FontList fonts = load_canvas_fonts(order.view());
    if (fonts.count == 0) return fail(std::string(kNoFontText));
    const Font& first = *fonts.fonts[0];
    thread_local std::vector<ShapedCharacter> characters;
    thread_local std::vector<float> pens;
    shape_characters(text, fonts.view(), characters);

    FittedText fitted;
    const float measured = placed_width(characters, size) + size / 3.0f;
    if (box_width < measured) size = std::fmax(size * box_width / measured, size * 0.75f);
    fitted.size = size;
    fitted.padding = size / 6.0f;
    ShapedText shaped = place_characters(characters, first, size, &pens);
    const float room = box_width - 2.0f * fitted.padding;
    if (fits(shaped.width, room) || text.empty()) {
        fitted.text = std::string(text);
        fitted.shaped = std::move(shaped);
        return fitted;
    }
    const ShapedCharacter ellipsis = shape_character(U'\u2026', fonts.view(), nullptr);
    const float ellipsis_advance = advance_step(*ellipsis.font, ellipsis.advance, size);
    for (size_t keep = characters.size() - 1; keep >= 1; --keep) {
        const ShapedCharacter& last = characters[keep - 1];
        float pen = pens[keep - 1];
        if (last.font == ellipsis.font) {
            pen += kerning_step(*ellipsis.font, ellipsis.font->kerning(last.glyph, ellipsis.glyph),
                                size);
        }
        const float width = pen + ellipsis_advance;
        if (!fits(width, room)) continue;
        fitted.text = std::string(text.substr(0, characters[keep].byte));
        fitted.text += kEllipsis;
        shaped.glyphs.resize(keep);
        shaped.glyphs.push_back({ellipsis.font, ellipsis.glyph, pen});
        shaped.width = width;
        fitted.shaped = std::move(shaped);
        return fitted;
    }
    fitted.text = std::string(kEllipsis);
    shaped.glyphs.assign(1, {ellipsis.font, ellipsis.glyph, 0.0f});
    shaped.width = 0.0f + ellipsis_advance;
    fitted.shaped = std::move(shaped);
    return fitted;
}

// The calling thread's fitted texts by everything the fit depends on.
struct FitKey {
    std::string_view text;
    uint32_t box_width;
    uint32_t size;
    bool semibold;
    bool display;
    UiLanguage language;
};
struct StoredFitKey {
    std::string text;
    uint32_t box_width;
    uint32_t size;
    bool semibold;
    bool display;
    UiLanguage language;
    FitKey view() const { return {text, box_width, size, semibold, display, language}; }
};
struct FitKeyHash {
    using is_transparent = void;
    size_t operator()(const FitKey& k) const {
        size_t h = std::hash<std::string_view>{}(k.text);
        const uint64_t rest = (static_cast<uint64_t>(k.box_width) << 32 | k.size) ^
                              (static_cast<uint64_t>(k.semibold) << 1 | k.display) ^
                              (static_cast<uint64_t>(k.language) << 8);
        return h ^ static_cast<size_t>(rest * 0x9E3779B97F4A7C15ull);
    }
    size_t operator()(const StoredFitKey& k) const { return (*this)(k.view()); }
};
struct FitKeyEqual {
    using is_transparent = void;
    static bool same(const FitKey& a, const FitKey& b) {
        return a.text == b.text && a.box_width == b.box_width && a.size == b.size &&
               a.semibold == b.semibold && a.display == b.display && a.language == b.language;
    }
    bool operator()(const StoredFitKey& a, const StoredFitKey& b) const {
        return same(a.view(), b.view());
    }
    bool operator()(const FitKey& a, const StoredFitKey& b) const { return same(a, b.view()); }
    bool operator()(const StoredFitKey& a, const FitKey& b) const { return same(a.view(), b); }
};
constexpr size_t kMostFits = 512;

Result<const FittedText*> cached_fit(std::string_view text, float box_width, bool semibold,
                                     bool display, float size) {
    thread_local std::unordered_map<StoredFitKey, FittedText, FitKeyHash, FitKeyEqual> fits;
    const UiLanguage language = current_language();
    const FitKey key{text,
                     std::bit_cast<uint32_t>(box_width),
                     std::bit_cast<uint32_t>(size),
                     semibold,
                     display,
                     language};
    if (auto found = fits.find(key); found != fits.end()) return &found->second;
    auto fitted =
        fit_with_order(text, box_width, font_order(semibold, display, script_of(language)), size);
    if (!fitted) return fail(fitted.error());
    if (fits.size() >= kMostFits) fits.clear();
    auto [it, inserted] = fits.emplace(
        StoredFitKey{std::string(text), key.box_width, key.size, semibold, display, language},
        std::move(*fitted));
    return &it->second;
}

}  // namespace

// A painter is never handed an exception: a failed allocation is the call's failure.
constexpr std::string_view kWhatIsDrawn = "the text";

Result<float> measure_text(std::string_view text, bool semibold, bool display, float size) {
    if (text.empty()) return 0.0f;
    return catch_no_memory(kWhatIsDrawn, [&]() -> Result<float> {
        const FontOrder order = font_order(semibold, display, script_of(current_language()));
        const FontList fonts = load_canvas_fonts(order.view());
        if (fonts.count == 0) return fail(std::string(kNoFontText));
        thread_local std::vector<ShapedCharacter> characters;
        shape_characters(text, fonts.view(), characters);
        return placed_width(characters, size) + size / 3.0f;
    });
}

Result<FittedText> fit_text(std::string_view text, float box_width, bool semibold, bool display,
                            float size) {
    return catch_no_memory(kWhatIsDrawn, [&] {
        return fit_with_order(text, box_width,
                              font_order(semibold, display, script_of(current_language())), size);
    });
}

Status draw_text(Canvas& canvas, const Rect& box, std::string_view text, float size,
                 const TextStyle& style) {
    if (text.empty() || !(box.w > 0.0f) || !(box.h > 0.0f)) return {};
    // The text writes only left of its box's right edge and between its top and bottom: under a
    // clip box that this misses, it is not even fitted.
    if (misses_clip(canvas, {-1.0f, box.y, box.x + box.w + 1.0f, box.h})) return {};
    return catch_no_memory(kWhatIsDrawn, [&]() -> Status {
        auto found = cached_fit(text, box.w, style.semibold, style.display, size);
        if (!found) return fail(found.error());
        const FittedText& fitted = **found;
        const ShapedText& shaped = fitted.shaped;
        const TextPlace place = place_text(fitted, box, style.align);
        draw_shaped_text(canvas, shaped, fitted.size, place.pen, place.baseline, box, style.colour);
        return {};
    });
}

}  // namespace marrowick
