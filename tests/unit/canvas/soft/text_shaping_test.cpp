#include "canvas/soft/text_shaping.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "canvas/soft/font.hpp"
#include "lib/files.hpp"
#include "lib/text.hpp"

namespace marrowick {
namespace {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kDejaVuBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr const char* kWqy = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

std::unique_ptr<Font> must_load(const char* path) {
    auto bytes = read_file(path, FileKind::Picture);
    EXPECT_TRUE(bytes) << "this test needs the font " << path;
    if (!bytes) return nullptr;
    auto font = load_font(std::move(*bytes));
    EXPECT_TRUE(font) << path << ": " << font.error();
    return font ? std::move(*font) : nullptr;
}

// The text shaped one character at a time, each asking its fonts afresh.
std::vector<ShapedCharacter> asked_afresh(std::string_view text,
                                          std::span<const Font* const> fonts) {
    std::vector<ShapedCharacter> out;
    for (size_t at = 0; at < text.size();) {
        const auto start = static_cast<uint32_t>(at);
        const char32_t character = next_code_point(text, at);
        out.push_back(shape_character(character, fonts, out.empty() ? nullptr : &out.back()));
        out.back().byte = start;
    }
    return out;
}

void expect_same(const std::vector<ShapedCharacter>& kept,
                 const std::vector<ShapedCharacter>& afresh, const std::string& what) {
    ASSERT_EQ(kept.size(), afresh.size()) << what;
    for (size_t i = 0; i < kept.size(); ++i) {
        const ShapedCharacter& k = kept[i];
        const ShapedCharacter& a = afresh[i];
        EXPECT_TRUE(k.font == a.font && k.glyph == a.glyph && k.advance == a.advance &&
                    k.kerning == a.kerning && k.kerned == a.kerned && k.byte == a.byte)
            << what << ", character " << i;
    }
}

// The thread keeps the answers for ASCII characters and their pairs per list of fonts: over many
// lists in turn (more than it keeps), each font first or behind another, every text must shape
// as its fonts answer when asked afresh, kerned pairs, pairs across two fonts and characters past
// ASCII among them.
TEST(TextShapingTest, KeptAnswersMatchTheFontsOverEveryList) {
    auto regular = must_load(kDejaVu);
    auto bold = must_load(kDejaVuBold);
    auto cjk = must_load(kWqy);
    ASSERT_TRUE(regular && bold && cjk);
    const Font* r = regular.get();
    const Font* b = bold.get();
    const Font* c = cjk.get();
    const std::vector<std::vector<const Font*>> lists = {
        {r},       {b},       {c},       {r, c},    {c, r},       {b, r},
        {r, b},    {b, c},    {c, b},    {r, b, c}, {c, b, r},    {b, r, c},
        {r, r, c}, {c, r, b}, {b, c, r}, {r, c, b}, {r, b, c, r}, {c}};
    const std::string texts[] = {
        "AVAVA To Wa yo. Ty",                        // kerned pairs
        "Hollyfen Hills, 4 rooms - $1,250,000 now",  // the painters' kind of line
        "A\u4E2DAV\u8CFCV",                          // pairs broken by a character past ASCII
        "\u00C9t\u00E9 AV \u00E0 vendre",            // accented letters beside kerned ASCII
        std::string("a\x01\x7F"
                    "b",
                    4),  // control characters no font may have
        "",
    };
    // Twice round, so that lists come back after others have taken their tables over.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t l = 0; l < lists.size(); ++l) {
            for (const std::string& text : texts) {
                std::vector<ShapedCharacter> kept;
                shape_characters(text, lists[l], kept);
                expect_same(
                    kept, asked_afresh(text, lists[l]),
                    "pass " + std::to_string(pass) + ", list " + std::to_string(l) + ": " + text);
            }
        }
    }
}

// A font dropped and another loaded in its place (often at the same address) is a font of its
// own: the kept answers of the first are not the second's.
TEST(TextShapingTest, AFontLoadedInTheDroppedOnesPlaceIsAskedAfresh) {
    for (int round = 0; round < 4; ++round) {
        for (const char* path : {kDejaVu, kWqy, kDejaVuBold}) {
            auto font = must_load(path);
            ASSERT_TRUE(font);
            const Font* fonts[] = {font.get()};
            std::vector<ShapedCharacter> kept;
            shape_characters("AV Tokyo", fonts, kept);
            expect_same(kept, asked_afresh("AV Tokyo", fonts), path);
        }
    }
}

}  // namespace
}  // namespace marrowick
