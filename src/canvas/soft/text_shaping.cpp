#include "canvas/soft/text_shaping.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <memory>
#include <new>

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

namespace {

// The calling thread's answers for the ASCII characters over one list of fonts: each character's
// font, glyph and advance, and the kerning of each pair of them that shares a font. A text whose
// characters change from one draw to the next (a price, a timer) is then shaped from two small
// tables rather than by asking its fonts again for every character and pair.
class AsciiShapes {
public:
    static constexpr uint32_t kCharacters = 0x80;

    // By the fonts' ids as well as their addresses: a font dropped and another made in its
    // place must not be taken for it.
    bool is_for(std::span<const Font* const> fonts) const {
        if (count_ != fonts.size()) return false;
        for (size_t i = 0; i < count_; ++i) {
            if (fonts_[i] != fonts[i] || ids_[i] != fonts[i]->id()) return false;
        }
        return true;
    }
    void reset(std::span<const Font* const> fonts) {
        count_ = fonts.size();
        std::copy(fonts.begin(), fonts.end(), fonts_.begin());
        for (size_t i = 0; i < count_; ++i)
            ids_[i] = fonts[i]->id();
        known_.fill(false);
        kerning_.fill(kUnknown);
    }

    // The character shaped as `shape_character` shapes it after `previous`.
    ShapedCharacter shape(char32_t character, const ShapedCharacter* previous,
                          char32_t previous_character) {
        const auto c = static_cast<uint32_t>(character);
        if (!known_[c]) {
            characters_[c] = shape_character(character, view(), nullptr);
            known_[c] = true;
        }
        ShapedCharacter shaped = characters_[c];
        if (previous == nullptr || previous->font != shaped.font) return shaped;
        shaped.kerned = true;
        if (previous_character >= kCharacters) {
            shaped.kerning = shaped.font->kerning(previous->glyph, shaped.glyph);
            return shaped;
        }
        uint32_t& kept = kerning_[previous_character * kCharacters + c];
        if (kept == kUnknown) {
            kept = std::bit_cast<uint32_t>(shaped.font->kerning(previous->glyph, shaped.glyph));
        }
        shaped.kerning = std::bit_cast<float>(kept);
        return shaped;
    }

private:
    // Kerning comes from whole font units, so no answer has these bits (a NaN's).
    static constexpr uint32_t kUnknown = ~uint32_t{0};
    std::span<const Font* const> view() const { return {fonts_.data(), count_}; }

    std::array<const Font*, kFontSlotCount + 1> fonts_{};
    std::array<uint64_t, kFontSlotCount + 1> ids_{};
    size_t count_ = 0;
    std::array<bool, kCharacters> known_{};
    std::array<ShapedCharacter, kCharacters> characters_{};
    std::array<uint32_t, kCharacters * kCharacters> kerning_{};
};

// The tables of the last few lists of fonts that the thread shaped over (a painter uses a handful
// of faces and scripts), made once each and then reused; null when there is no memory for one,
// and the text is then shaped without them.
AsciiShapes* ascii_shapes_for(std::span<const Font* const> fonts) {
    constexpr size_t kLists = 8;  // every face and script a text can ask for
    thread_local std::array<std::unique_ptr<AsciiShapes>, kLists> lists;
    thread_local size_t next = 0;
    for (const auto& list : lists) {
        if (list != nullptr && list->is_for(fonts)) return list.get();
    }
    if (fonts.size() > kFontSlotCount + 1) return nullptr;
    std::unique_ptr<AsciiShapes>& slot = lists[next];
    if (slot == nullptr) {
        slot.reset(new (std::nothrow) AsciiShapes());
        if (slot == nullptr) return nullptr;
    }
    next = (next + 1) % kLists;
    slot->reset(fonts);
    return slot.get();
}

}  // namespace

void shape_characters(std::string_view text, std::span<const Font* const> fonts,
                      std::vector<ShapedCharacter>& out) {
    out.clear();
    AsciiShapes* ascii = ascii_shapes_for(fonts);
    char32_t previous_character = 0;
    for (size_t at = 0; at < text.size();) {
        const auto start = static_cast<uint32_t>(at);
        const char32_t character = next_code_point(text, at);
        const ShapedCharacter* previous = out.empty() ? nullptr : &out.back();
        if (ascii != nullptr && character < AsciiShapes::kCharacters) {
            out.push_back(ascii->shape(character, previous, previous_character));
        } else {
            out.push_back(shape_character(character, fonts, previous));
        }
        out.back().byte = start;
        previous_character = character;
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
    place_characters_into(shaped, characters, first, size, pens);
    return shaped;
}

void place_characters_into(ShapedText& shaped, std::span<const ShapedCharacter> characters,
                           const Font& first, float size, std::vector<float>* pens) {
    set_line_extent(shaped, first, size);
    shaped.glyphs.clear();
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
