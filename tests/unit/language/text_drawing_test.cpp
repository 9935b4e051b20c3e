#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "canvas/soft/font_files.hpp"
#include "canvas/soft/font_set.hpp"
#include "language/text_drawing.hpp"
#include "language/ui_language.hpp"
#include "lib/text.hpp"
#include "support/allocation_counter.hpp"
#include "support/temp_dir.hpp"

namespace marrowick {
namespace {

constexpr uint32_t kBackground = 0xFF101820;
constexpr const char* kNoFont =
    "no font: install a Noto Sans, DejaVu Sans or Liberation Sans font (docs/wyndrel.md)";

// The tests lay text out with the fonts this machine has; without a regular font they fail.
class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        set_current_language(UiLanguage::English);
        const int regular[] = {kRegularSlot};
        ASSERT_EQ(load_canvas_fonts(regular).count, 1u)
            << "these tests need a regular font, such as DejaVu Sans, under /usr/share/fonts";
    }
    static const Font& regular_font() {
        const int regular[] = {kRegularSlot};
        return *load_canvas_fonts(regular).fonts[0];
    }
};

Canvas canvas_of(int w, int h) {
    Canvas canvas = *make_canvas(w, h);
    std::fill(canvas.pixels.begin(), canvas.pixels.end(), kBackground);
    return canvas;
}

struct Ink {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool any() const { return right >= 0; }
};
Ink ink_of(const Canvas& c) {
    Ink ink;
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            if (c.pixels[y * c.width + x] == kBackground) continue;
            ink.left = std::min(ink.left, x);
            ink.top = std::min(ink.top, y);
            ink.right = std::max(ink.right, x + 1);
            ink.bottom = std::max(ink.bottom, y + 1);
        }
    }
    return ink;
}

TEST_F(TextTest, MeasureIsTheShapedWidthPlusPadding) {
    EXPECT_EQ(*measure_text("", false, false, 20), 0.0f);
    const Font& font = regular_font();
    for (float size : {12.0f, 20.0f, 33.5f}) {
        const float advance = font.advance(font.glyph_index(U'W')) * size / font.units_per_em();
        auto width = measure_text("W", false, false, size);
        ASSERT_TRUE(width) << width.error();
        EXPECT_FLOAT_EQ(*width, advance * 1.03f + size / 3.0f) << size;
    }
    // Width grows with the text and the size.
    EXPECT_LT(*measure_text("Home", false, false, 20), *measure_text("Homes", false, false, 20));
    EXPECT_FLOAT_EQ(*measure_text("Homes", false, false, 40) - 40.0f / 3.0f,
                    2.0f * (*measure_text("Homes", false, false, 20) - 20.0f / 3.0f));
}

TEST_F(TextTest, NarrowBoxesShrinkTheTextThenCutIt) {
    const std::string text = "Purchase complete: Hollyfen Hills";
    const float size = 20.0f;
    const float measured = *measure_text(text, false, false, size);

    // Measured at 1.25 × the box: drawn at 80 %, whole (it then fills the room exactly).
    auto shrunk = fit_text(text, measured / 1.25f, false, false, size);
    ASSERT_TRUE(shrunk) << shrunk.error();
    EXPECT_FLOAT_EQ(shrunk->size, 16.0f);
    EXPECT_EQ(shrunk->text, text);
    EXPECT_FLOAT_EQ(shrunk->padding, shrunk->size / 6.0f);

    // Twice the box: 75 % at most, and cut with "…" to the longest prefix that fits.
    const float box = measured / 2.0f;
    auto cut = fit_text(text, box, false, false, size);
    ASSERT_TRUE(cut) << cut.error();
    EXPECT_FLOAT_EQ(cut->size, 15.0f);
    ASSERT_TRUE(cut->text.ends_with("\u2026")) << cut->text;
    const std::string kept = cut->text.substr(0, cut->text.size() - 3);
    EXPECT_TRUE(text.starts_with(kept));
    const float room = box - 2.0f * cut->padding;
    EXPECT_LE(cut->shaped.width, room);
    const std::string one_more = text.substr(0, kept.size() + 1) + "\u2026";
    EXPECT_GT(*measure_text(one_more, false, false, 15.0f) - 5.0f, room);
    // Nothing is trimmed before the ellipsis: a cut after a blank keeps the blank.
    const float blank_box = *measure_text("abc \u2026", false, false, 15.0f) + 0.01f;
    auto at_blank = fit_text("abc defghijklmnop", blank_box, false, false, 20.0f);
    ASSERT_TRUE(at_blank);
    EXPECT_FLOAT_EQ(at_blank->size, 15.0f);
    EXPECT_EQ(at_blank->text, "abc \u2026");

    // Too narrow for one character and the ellipsis: the ellipsis alone.
    auto alone = fit_text(text, 8.0f, false, false, size);
    ASSERT_TRUE(alone) << alone.error();
    EXPECT_EQ(alone->text, "\u2026");
    EXPECT_EQ(alone->shaped.glyphs.size(), 1u);

    // A box wide enough changes nothing.
    auto fits = fit_text(text, measured + 1, false, false, size);
    EXPECT_EQ(fits->size, size);
    EXPECT_EQ(fits->text, text);

    // Characters are cut whole, never inside their UTF-8 bytes.
    const std::string accented = "\u00C9l\u00E9gante \u00E0 vendre \u00E9t\u00E9 \u00E9t\u00E9";
    const float accented_width = *measure_text(accented, false, false, size);
    for (float share : {0.3f, 0.45f, 0.6f}) {
        auto fitted = fit_text(accented, accented_width * share, false, false, size);
        ASSERT_TRUE(fitted);
        EXPECT_TRUE(is_valid_utf8(fitted->text)) << share;
    }
}

TEST_F(TextTest, DrawsInsideTheBoxWithItsAlignment) {
    const Rect box{20, 10, 200, 30};
    Ink left, centre, right;
    for (TextAlign align : {TextAlign::Left, TextAlign::Centre, TextAlign::Right}) {
        Canvas canvas = canvas_of(260, 50);
        ASSERT_TRUE(draw_text(canvas, box, "Garage", 18, {0xFFFFFFFF, align, false}));
        const Ink ink = ink_of(canvas);
        ASSERT_TRUE(ink.any());
        (align == TextAlign::Left ? left : align == TextAlign::Centre ? centre : right) = ink;
    }
    const float padding = 18.0f / 6.0f;
    EXPECT_NEAR(left.left, box.x + padding, 3);
    EXPECT_NEAR(right.right, box.x + box.w - padding, 3);
    EXPECT_NEAR((centre.left + centre.right) / 2.0f, box.x + box.w / 2, 2);
    EXPECT_NEAR(left.right - left.left, right.right - right.left, 1);
    // Vertically centred: as much room above the ink as below, give or take the tenth of the
    // size that raises the baseline.
    EXPECT_GT(left.top, box.y);
    EXPECT_LT(left.bottom, box.y + box.h);

    // Glyphs that reach past the box are cut at its right, top and bottom edges.
    Canvas canvas = canvas_of(120, 60);
    const Rect tight{10, 20.6f, 60, 12};
    ASSERT_TRUE(draw_text(canvas, tight, "Wg\u00C9", 36, {0xFFFFFFFF, TextAlign::Left, false}));
    const Ink ink = ink_of(canvas);
    ASSERT_TRUE(ink.any());
    EXPECT_LE(ink.right, 70);
    EXPECT_GE(ink.top, 20);
    EXPECT_LE(ink.bottom, 33);
}

TEST_F(TextTest, ColoursAndMasks) {
    // Opaque white on the stems of an "I" gives the colour itself; elsewhere channels never
    // exceed alpha.
    Canvas canvas = canvas_of(80, 60);
    ASSERT_TRUE(draw_text(canvas, {0, 0, 80, 60}, "I", 48, {0xFF80C0FF, TextAlign::Centre, false}));
    EXPECT_NE(std::find(canvas.pixels.begin(), canvas.pixels.end(), 0xFF80C0FFu),
              canvas.pixels.end());

    Canvas clear = *make_canvas(80, 60);
    ASSERT_TRUE(
        draw_text(clear, {0, 0, 80, 60}, "Home", 30, {.colour = 0x80FFFFFF, .semibold = true}));
    bool inked = false;
    for (uint32_t p : clear.pixels) {
        const uint32_t a = p >> 24;
        if (a != 0) inked = true;
        EXPECT_LE(a, 0x80u);
        EXPECT_LE((p >> 16) & 0xFF, a);
    }
    EXPECT_TRUE(inked);

    // With a mask, nothing outside it changes.
    Canvas masked = canvas_of(120, 40);
    masked.mask = Coverage{std::vector<float>(30 * 40, 1.0f), 40, 0, 30, 40};
    ASSERT_TRUE(
        draw_text(masked, {0, 0, 120, 40}, "Marrowick", 24, {0xFFFFFFFF, TextAlign::Left, false}));
    const Ink ink = ink_of(masked);
    ASSERT_TRUE(ink.any());
    EXPECT_GE(ink.left, 40);
    EXPECT_LE(ink.right, 70);
}

// A line whose text changes every frame (a price counting, a timer) draws without a heap
// allocation once the painter's kept fits have all been used: each new fit takes an old one's
// storage. A line drawn again is found kept, and allocates nothing either.
TEST_F(TextTest, ChangingTextsDrawWithoutAllocatingOnceWarm) {
    Canvas canvas = canvas_of(640, 40);
    const Rect box{0, 0, 640, 40};
    const std::string repeated = "Hollyfen Hills, 4 rooms - $1,250,000 now";
    auto changed = [](size_t i) {
        return fmt::format("Hollyfen Hills, 4 rooms - ${},{:03},{:03} now", i / 1000000,
                           i / 1000 % 1000, i % 1000);
    };
    // The same box cut short: the cut's text and its ellipsis go into kept storage too.
    const Rect narrow{0, 0, 120, 40};
    size_t i = 1000000;
    auto draw_round = [&] {
        const std::string text = changed(i++);
        EXPECT_TRUE(draw_text(canvas, box, text, 22, {}));
        EXPECT_TRUE(draw_text(canvas, narrow, text, 22, {}));
        EXPECT_TRUE(draw_text(canvas, box, repeated, 22, {}));
    };
    // More rounds than the painter keeps fits, so that every slot has held a line.
    for (int warm = 0; warm < 1200; ++warm)
        draw_round();
    for (int round = 0; round < 300; ++round) {
        const std::string text = changed(i++);
        const testing_support::AllocationCounter counter;
        EXPECT_TRUE(draw_text(canvas, box, text, 22, {}));
        EXPECT_TRUE(draw_text(canvas, narrow, text, 22, {}));
        EXPECT_TRUE(draw_text(canvas, box, repeated, 22, {}));
        ASSERT_EQ(counter.count(), 0u) << "round " << round << ": " << text;
    }
}

TEST_F(TextTest, EmptyTextsAndBoxesDrawNothing) {
    for (Rect box : {Rect{0, 0, 0, 20}, Rect{0, 0, 50, 0}, Rect{0, 0, -5, 20}}) {
        Canvas canvas = canvas_of(60, 30);
        EXPECT_TRUE(draw_text(canvas, box, "Home", 16, {}));
        EXPECT_FALSE(ink_of(canvas).any());
    }
    Canvas canvas = canvas_of(60, 30);
    EXPECT_TRUE(draw_text(canvas, {0, 0, 60, 30}, "", 16, {}));
    EXPECT_FALSE(ink_of(canvas).any());
}

TEST_F(TextTest, CjkTextDrawsInEveryLanguage) {
    const int cjk[] = {kCjkSlot};
    ASSERT_EQ(load_canvas_fonts(cjk).count, 1u)
        << "this test needs a CJK font, such as WenQuanYi Micro Hei, under /usr/share/fonts";
    for (UiLanguage language : {UiLanguage::English, UiLanguage::Japanese}) {
        set_current_language(language);
        Canvas canvas = canvas_of(200, 40);
        ASSERT_TRUE(draw_text(canvas, {0, 0, 200, 40}, "\u8CFC\u5165", 20, {}));
        EXPECT_TRUE(ink_of(canvas).any());
        // The CJK font is listed first in a CJK language, last in another.
        auto shaped = fit_text("\u8CFC\u5165", 200, false, false, 20);
        ASSERT_TRUE(shaped);
        EXPECT_EQ(shaped->shaped.glyphs[0].font, load_canvas_fonts(cjk).fonts[0]);
    }
}

// A painter is never handed an exception: under a memory limit the text is not drawn or
// measured, and the failure is the call's own.
TEST_F(TextTest, AFailedAllocationIsTheCallsFailure) {
    Canvas canvas = canvas_of(1600, 400);
    const std::string long_text(100000, 'a');
    // Each glyph's coverage at this size takes more than the limit.
    testing_support::AllocationLimit limit(16 << 10);
    auto drawn = draw_text(canvas, {0, 0, 1600, 400}, "Home", 300, {});
    ASSERT_FALSE(drawn);
    EXPECT_EQ(drawn.error(), "not enough memory for the text");
    auto measured = measure_text(long_text, false, false, 16);
    ASSERT_FALSE(measured);
    EXPECT_EQ(measured.error(), "not enough memory for the text");
    auto fitted = fit_text(long_text, 100, false, false, 16);
    ASSERT_FALSE(fitted);
    EXPECT_EQ(fitted.error(), "not enough memory for the text");
}

TEST(TextWithoutFontsTest, EveryCallNamesTheMissingFont) {
    testing_support::TempDir empty;
    ASSERT_TRUE(replace_font_folders({empty.path()}));
    auto measured = measure_text("Home", false, false, 16);
    ASSERT_FALSE(measured);
    EXPECT_EQ(measured.error(), kNoFont);
    Canvas canvas = *make_canvas(40, 20);
    auto drawn = draw_text(canvas, {0, 0, 40, 20}, "Home", 16, {.semibold = true});
    ASSERT_FALSE(drawn);
    EXPECT_EQ(drawn.error(), kNoFont);
    // Empty texts need no font.
    EXPECT_EQ(*measure_text("", false, false, 16), 0.0f);
    EXPECT_TRUE(draw_text(canvas, {0, 0, 40, 20}, "", 16, {}));
}

}  // namespace
}  // namespace marrowick
