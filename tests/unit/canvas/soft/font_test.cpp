#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <filesystem>
#include <memory>
#include <string>

#include "canvas/soft/font.hpp"
#include "canvas/soft/font_order.hpp"
#include "canvas/soft/text_shaping.hpp"
#include "lib/files.hpp"

namespace marrowick {
namespace {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kWqy = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// The font of a file that this machine must have; the test fails without it.
std::unique_ptr<Font> must_load(const char* path) {
    auto bytes = read_file(path, FileKind::Picture);
    EXPECT_TRUE(bytes) << "this test needs the font " << path;
    if (!bytes) return nullptr;
    auto font = load_font(std::move(*bytes));
    EXPECT_TRUE(font) << path << ": " << font.error();
    return font ? std::move(*font) : nullptr;
}

// FreeType's own reading of a character's advance in font units, on a face of its own.
float freetype_advance(const char* path, char32_t character) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FT_Fixed advance = 0;
    if (FT_Init_FreeType(&library) == 0 && FT_New_Face(library, path, 0, &face) == 0) {
        FT_Get_Advance(face, FT_Get_Char_Index(face, character), FT_LOAD_NO_SCALE, &advance);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return static_cast<float>(advance);
}

TEST(FontOrderTest, OrderByFlagsAndScript) {
    struct Case {
        bool semibold, display;
        Script script;
        std::vector<int> order;
    };
    const Case cases[] = {
        {true, true, Script::Cjk, {2, 3, 1, 0}}, {true, true, Script::Latin, {2, 1, 0, 3}},
        {false, false, Script::Latin, {0, 3}},   {false, false, Script::Cjk, {3, 0}},
        {true, false, Script::Latin, {1, 0, 3}}, {false, true, Script::Cjk, {2, 3, 1, 0}},
        {true, false, Script::Cjk, {3, 1, 0}},
    };
    for (const Case& c : cases) {
        const FontOrder order = font_order(c.semibold, c.display, c.script);
        EXPECT_EQ(std::vector<int>(order.view().begin(), order.view().end()), c.order)
            << "script " << int(c.script) << " semibold " << c.semibold << " display " << c.display;
    }
}

TEST(FontTest, LoadsFontsAndCollections) {
    auto dejavu = must_load(kDejaVu);
    auto wqy = must_load(kWqy);  // a collection: its first face
    ASSERT_TRUE(dejavu && wqy);
    EXPECT_EQ(dejavu->units_per_em(), 2048.0f);
    ASSERT_TRUE(dejavu->line_metrics());
    EXPECT_GT(dejavu->line_metrics()->ascent, 0.0f);
    EXPECT_LT(dejavu->line_metrics()->descent, 0.0f);
    EXPECT_NE(dejavu->glyph_index(U'A'), 0u);
    EXPECT_EQ(dejavu->glyph_index(U'\u4E2D'), 0u);
    EXPECT_NE(wqy->glyph_index(U'\u4E2D'), 0u);
    EXPECT_NE(dejavu->id(), wqy->id());
    EXPECT_EQ(dejavu->advance(dejavu->glyph_index(U'A')), freetype_advance(kDejaVu, U'A'));

    for (std::string bytes : {std::string(), std::string("not a font at all"),
                              std::string("\x00\x01\x00\x00\x00\x00", 6)}) {
        auto font = load_font(bytes);
        ASSERT_FALSE(font);
        EXPECT_TRUE(font.error().starts_with("not a font: ")) << font.error();
    }
}

TEST(FontTest, RasterisesGlyphsAtTheExactSize) {
    auto font = must_load(kDejaVu);
    ASSERT_TRUE(font);
    const uint32_t h = font->glyph_index(U'H');
    const RasterGlyph small = font->rasterize(h, 20.0f);
    const RasterGlyph large = font->rasterize(h, 40.0f);
    ASSERT_GT(small.width, 0);
    ASSERT_GT(small.height, 0);
    // Rows a multiple of four bytes apart, the bytes past the width clear.
    EXPECT_EQ(small.stride % 4, 0);
    EXPECT_GE(small.stride, small.width);
    EXPECT_LT(small.stride, small.width + 4);
    ASSERT_EQ(small.coverage.size(), size_t(small.stride) * small.height);
    for (int32_t r = 0; r < small.height; ++r) {
        for (int32_t c = small.width; c < small.stride; ++c)
            EXPECT_EQ(small.coverage[size_t(r) * small.stride + c], 0) << r << ", " << c;
    }
    // A capital stands on the baseline: its top is above it (negative), about 0.73 em high.
    EXPECT_LT(small.top, 0);
    EXPECT_NEAR(small.height, 0.73 * 20, 1.5);
    EXPECT_NEAR(large.height, 2 * small.height, 2);
    EXPECT_NEAR(small.top + small.height, 0, 1);
    // The stems are fully covered somewhere.
    EXPECT_NE(std::find(small.coverage.begin(), small.coverage.end(), 255), small.coverage.end());
    // A space has no ink; sizes that are not positive numbers give nothing.
    EXPECT_TRUE(font->rasterize(font->glyph_index(U' '), 20.0f).coverage.empty());
    for (float size : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN(), 1e9f}) {
        const RasterGlyph none = font->rasterize(h, size);
        EXPECT_EQ(none.width, 0);
        EXPECT_TRUE(none.coverage.empty());
    }
}

TEST(TextShapingTest, AdvancesKerningAndFallback) {
    auto dejavu = must_load(kDejaVu);
    auto wqy = must_load(kWqy);
    ASSERT_TRUE(dejavu && wqy);
    const Font* latin_first[] = {dejavu.get(), wqy.get()};
    constexpr float kSize = 32.0f;

    // One character: its advance at the size, widened by 3 %.
    const ShapedText one = shape_with_fonts("A", latin_first, kSize);
    ASSERT_EQ(one.glyphs.size(), 1u);
    EXPECT_EQ(one.glyphs[0].x, 0.0f);
    EXPECT_FLOAT_EQ(one.width, freetype_advance(kDejaVu, U'A') * kSize / 2048.0f * 1.03f);
    // Ascent and descent come from the first font.
    EXPECT_FLOAT_EQ(one.ascent, dejavu->line_metrics()->ascent * kSize / 2048.0f);
    EXPECT_FLOAT_EQ(one.descent, dejavu->line_metrics()->descent * kSize / 2048.0f);

    // A kerned pair sits closer than its two advances.
    const float a = shape_with_fonts("A", latin_first, kSize).width;
    const float v = shape_with_fonts("V", latin_first, kSize).width;
    const ShapedText pair = shape_with_fonts("AV", latin_first, kSize);
    const float kern = dejavu->kerning(dejavu->glyph_index(U'A'), dejavu->glyph_index(U'V'));
    ASSERT_LT(kern, 0.0f) << "DejaVu Sans kerns A and V";
    EXPECT_FLOAT_EQ(pair.glyphs[1].x, a + kern * kSize / 2048.0f * 1.03f);
    EXPECT_FLOAT_EQ(pair.width, pair.glyphs[1].x + v);

    // A character the first font lacks comes from the next; no kerning across fonts.
    const ShapedText mixed = shape_with_fonts("A\u4E2DA", latin_first, kSize);
    ASSERT_EQ(mixed.glyphs.size(), 3u);
    EXPECT_EQ(mixed.glyphs[0].font, dejavu.get());
    EXPECT_EQ(mixed.glyphs[1].font, wqy.get());
    EXPECT_EQ(mixed.glyphs[1].glyph, wqy->glyph_index(U'\u4E2D'));
    EXPECT_EQ(mixed.glyphs[2].font, dejavu.get());
    EXPECT_FLOAT_EQ(mixed.glyphs[1].x, a);

    // A character that no font has is glyph 0 of the first font.
    const Font* latin_only[] = {dejavu.get()};
    const ShapedText missing = shape_with_fonts("\u4E2D", latin_only, kSize);
    ASSERT_EQ(missing.glyphs.size(), 1u);
    EXPECT_EQ(missing.glyphs[0].font, dejavu.get());
    EXPECT_EQ(missing.glyphs[0].glyph, 0u);

    // With the CJK font first, its line metrics count.
    const Font* cjk_first[] = {wqy.get(), dejavu.get()};
    const ShapedText cjk = shape_with_fonts("\u4E2DA", cjk_first, kSize);
    EXPECT_FLOAT_EQ(cjk.ascent, wqy->line_metrics()->ascent * kSize / wqy->units_per_em());
    EXPECT_EQ(cjk.glyphs[1].font, wqy.get());  // the CJK font has Latin letters too

    // Empty text: no glyphs, no width.
    EXPECT_EQ(shape_with_fonts("", latin_first, kSize).width, 0.0f);
}

TEST(TextShapingTest, EmptyOrderHasNoFont) {
    auto shaped = shape_text("Hello", FontOrder{}, 16);
    ASSERT_FALSE(shaped);
    EXPECT_EQ(
        shaped.error(),
        "no font: install a Noto Sans, DejaVu Sans or Liberation Sans font (docs/wyndrel.md)");
}

}  // namespace
}  // namespace marrowick
