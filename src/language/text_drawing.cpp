#include "language/text_drawing.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <memory>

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

// The text is shaped once and placed at its size; only a text too wide for its box is placed
// again, shrunk. The cut then tries each shorter prefix followed by "…" from the pen positions
// already known, so it costs a few float operations per character. `fitted` keeps the storage
// of its text and glyphs for the next fit.
Status fit_with_order(std::string_view text, float box_width, const FontOrder& order, float size,
                      FittedText& fitted) {
    const FontList fonts = load_canvas_fonts(order.view());
    if (fonts.count == 0) return fail(std::string(kNoFontText));
    const Font& first = *fonts.fonts[0];
    thread_local std::vector<ShapedCharacter> characters;
    thread_local std::vector<float> pens;
    shape_characters(text, fonts.view(), characters);

    ShapedText& shaped = fitted.shaped;
    // The width placed at the size is the measured one, float for float.
    place_characters_into(shaped, characters, first, size, &pens);
    const float measured = shaped.width + size / 3.0f;
    if (box_width < measured) {
        size = std::fmax(size * box_width / measured, size * 0.75f);
        place_characters_into(shaped, characters, first, size, &pens);
    }
    fitted.size = size;
    fitted.padding = size / 6.0f;
    const float room = box_width - 2.0f * fitted.padding;
    if (fits(shaped.width, room) || text.empty()) {
        fitted.text.assign(text);
        return {};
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
        fitted.text.assign(text.substr(0, characters[keep].byte));
        fitted.text += kEllipsis;
        shaped.glyphs.resize(keep);
        shaped.glyphs.push_back({ellipsis.font, ellipsis.glyph, pen});
        shaped.width = width;
        return {};
    }
    fitted.text.assign(kEllipsis);
    shaped.glyphs.assign(1, {ellipsis.font, ellipsis.glyph, 0.0f});
    shaped.width = 0.0f + ellipsis_advance;
    return {};
}

// The calling thread's fitted texts by everything the fit depends on: a fixed number of slots,
// each keeping the storage of its key, text and glyphs, so that a text that changes every frame
// takes a slot over without allocating. A slot found is marked used; a new fit takes the first
// slot from the clock hand that has not been used since the hand last passed it.
class FitCache {
public:
    static constexpr size_t kMostFits = 512;

    struct Key {
        std::string_view text;
        uint32_t box_width;
        uint32_t size;
        bool semibold;
        bool display;
        UiLanguage language;
    };

    Result<const FittedText*> find_or_fit(const Key& key, const FontOrder& order) {
        const size_t hash = hash_of(key);
        const size_t bucket = hash & (kBuckets - 1);
        for (int32_t at = buckets_[bucket]; at != kNone; at = slots_[at].next) {
            Slot& slot = slots_[at];
            if (slot.hash == hash && same(slot, key)) {
                slot.used = true;
                return &slot.fitted;
            }
        }
        const int32_t taken = take_slot();
        Slot& slot = slots_[taken];
        Status fitted = fit_with_order(key.text, std::bit_cast<float>(key.box_width), order,
                                       std::bit_cast<float>(key.size), slot.fitted);
        if (!fitted) return fail(fitted.error());
        slot.text.assign(key.text);
        slot.box_width = key.box_width;
        slot.size = key.size;
        slot.semibold = key.semibold;
        slot.display = key.display;
        slot.language = key.language;
        slot.hash = hash;
        slot.used = false;
        slot.bucket = static_cast<int32_t>(bucket);
        slot.next = buckets_[bucket];
        buckets_[bucket] = taken;
        return &slot.fitted;
    }

private:
    static constexpr int32_t kNone = -1;
    static constexpr size_t kBuckets = 2 * kMostFits;  // a power of two
    struct Slot {
        std::string text;
        uint32_t box_width = 0;
        uint32_t size = 0;
        bool semibold = false;
        bool display = false;
        UiLanguage language{};
        bool used = false;
        size_t hash = 0;
        int32_t bucket = kNone;  // kNone while the slot holds no fit
        int32_t next = kNone;    // the next slot of its bucket
        FittedText fitted;
    };

    static size_t hash_of(const Key& k) {
        size_t h = std::hash<std::string_view>{}(k.text);
        const uint64_t rest = (static_cast<uint64_t>(k.box_width) << 32 | k.size) ^
                              (static_cast<uint64_t>(k.semibold) << 1 | k.display) ^
                              (static_cast<uint64_t>(k.language) << 8);
        return h ^ static_cast<size_t>(rest * 0x9E3779B97F4A7C15ull);
    }
    static bool same(const Slot& s, const Key& k) {
        return s.text == k.text && s.box_width == k.box_width && s.size == k.size &&
               s.semibold == k.semibold && s.display == k.display && s.language == k.language;
    }

    // The slot the next fit goes into, out of its bucket: it holds no fit until it is filled.
    int32_t take_slot() {
        while (slots_[hand_].used) {
            slots_[hand_].used = false;
            hand_ = (hand_ + 1) % kMostFits;
        }
        const auto taken = static_cast<int32_t>(hand_);
        hand_ = (hand_ + 1) % kMostFits;
        Slot& slot = slots_[taken];
        if (slot.bucket != kNone) {
            int32_t* link = &buckets_[slot.bucket];
            while (*link != taken)
                link = &slots_[*link].next;
            *link = slot.next;
            slot.bucket = kNone;
            slot.next = kNone;
        }
        return taken;
    }

    std::array<Slot, kMostFits> slots_{};
    std::array<int32_t, kBuckets> buckets_ = [] {
        std::array<int32_t, kBuckets> empty{};
        empty.fill(kNone);
        return empty;
    }();
    size_t hand_ = 0;
};

Result<const FittedText*> cached_fit(std::string_view text, float box_width, bool semibold,
                                     bool display, float size) {
    thread_local std::unique_ptr<FitCache> cache;
    if (cache == nullptr) cache = std::make_unique<FitCache>();
    const UiLanguage language = current_language();
    const FitCache::Key key{text,
                            std::bit_cast<uint32_t>(box_width),
                            std::bit_cast<uint32_t>(size),
                            semibold,
                            display,
                            language};
    return cache->find_or_fit(key, font_order(semibold, display, script_of(language)));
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
    return catch_no_memory(kWhatIsDrawn, [&]() -> Result<FittedText> {
        FittedText fitted;
        Status done = fit_with_order(text, box_width,
                                     font_order(semibold, display, script_of(current_language())),
                                     size, fitted);
        if (!done) return fail(done.error());
        return fitted;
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
