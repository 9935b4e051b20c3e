// The fast text fitting and drawing against the reference (each cut shaped afresh, glyphs
// blended in floats), and the fonts' lock-free tables against FreeType's own answers.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <bit>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "canvas/soft/font_files.hpp"
#include "canvas/soft/font_set.hpp"
#include "language/reference/text_drawing.hpp"
#include "language/text_drawing.hpp"
#include "language/ui_language.hpp"
#include "lib/files.hpp"

namespace marrowick {
namespace {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class TextExactnessTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folders of the goldens' fonts; a second test in the same process keeps the map.
        replace_font_folders({"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/wqy"});
        set_current_language(UiLanguage::English);
        const int regular[] = {kRegularSlot};
        ASSERT_EQ(load_canvas_fonts(regular).count, 1u) << "these tests need DejaVu Sans";
    }
};

const std::vector<std::string>& texts() {
    static const std::vector<std::string> all = {
        "AVAWAT To Ty Yo LT",
        "Hollyfen Hills, 4 rooms - $1,250,000 now",
        "Maison achetée — 1 250 000 $",
        "\u00C9l\u00E9gante \u00E0 vendre \u00E9t\u00E9",
        "家を購入しました：ホリーフェン",
        "Garage 購入 AV",
        "x",
        "\u2026",
        "a\u2026b",
        std::string(200, 'W').replace(50, 3, "AVo"),
    };
    return all;
}

void expect_same_fit(const FittedText& fast, const FittedText& reference, const std::string& what) {
    EXPECT_EQ(std::bit_cast<uint32_t>(fast.size), std::bit_cast<uint32_t>(reference.size)) << what;
    EXPECT_EQ(std::bit_cast<uint32_t>(fast.padding), std::bit_cast<uint32_t>(reference.padding))
        << what;
    EXPECT_EQ(fast.text, reference.text) << what;
    EXPECT_EQ(std::bit_cast<uint32_t>(fast.shaped.width),
              std::bit_cast<uint32_t>(reference.shaped.width))
        << what;
    EXPECT_EQ(fast.shaped.ascent, reference.shaped.ascent) << what;
    EXPECT_EQ(fast.shaped.descent, reference.shaped.descent) << what;
    ASSERT_EQ(fast.shaped.glyphs.size(), reference.shaped.glyphs.size()) << what;
    for (size_t i = 0; i < fast.shaped.glyphs.size(); ++i) {
        const PlacedGlyph& a = fast.shaped.glyphs[i];
        const PlacedGlyph& b = reference.shaped.glyphs[i];
        ASSERT_TRUE(a.font == b.font && a.glyph == b.glyph &&
                    std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x))
            << what << " glyph " << i;
    }
}

TEST_F(TextExactnessTest, FitsMatchTheReferenceForEveryWidth) {
    for (UiLanguage language : {UiLanguage::English, UiLanguage::Japanese}) {
        set_current_language(language);
        for (const std::string& text : texts()) {
            for (bool semibold : {false, true}) {
                for (float size : {11.0f, 20.0f, 33.5f}) {
                    const float full = *measure_text(text, semibold, false, size);
                    EXPECT_EQ(
                        full,
                        reference::shape_with_fonts(
                            text,
                            load_canvas_fonts(
                                font_order(semibold, false, marrowick::script_of(language)).view())
                                .view(),
                            size)
                                .width +
                            size / 3.0f);
                    // From far too narrow to wide enough, in steps that land between cuts.
                    for (float share = 0.0f; share < 1.1f; share += 0.013f) {
                        const float box = full * share;
                        const std::string what = fmt::format("{:?} at {} in {}", text, size, box);
                        auto fast = fit_text(text, box, semibold, false, size);
                        auto reference = reference::fit_text(text, box, semibold, false, size);
                        ASSERT_TRUE(fast && reference) << what;
                        expect_same_fit(*fast, *reference, what);
                    }
                }
            }
        }
    }
}

TEST_F(TextExactnessTest, DrawingsMatchTheReference) {
    std::mt19937 random(41);
    auto uniform = [&](float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(random);
    };
    for (int round = 0; round < 300; ++round) {
        const int w = 40 + static_cast<int>(random() % 200),
                  h = 10 + static_cast<int>(random() % 50);
        Canvas fast = *make_canvas(w, h);
        for (uint32_t& p : fast.pixels) {
            const uint32_t a = random() % 3 == 0 ? 255 : random() & 0xFF;
            p = a << 24 | (random() % (a + 1)) << 16 | (random() % (a + 1)) << 8 |
                (random() % (a + 1));
        }
        if (random() % 3 == 0) {
            Coverage mask;
            mask.x = static_cast<int32_t>(random() % w);
            mask.y = static_cast<int32_t>(random() % h);
            mask.width = 1 + static_cast<int32_t>(random() % (w - mask.x));
            mask.height = 1 + static_cast<int32_t>(random() % (h - mask.y));
            for (int i = 0; i < mask.width * mask.height; ++i)
                mask.values.push_back(random() % 2 == 0 ? 1.0f : uniform(0, 1));
            fast.mask = mask;
        }
        Canvas reference = fast;
        const std::string& text = texts()[random() % texts().size()];
        const Rect box{uniform(-30, w * 0.7f), uniform(-10, h * 0.6f), uniform(1, w * 1.3f),
                       uniform(1, h * 1.2f)};
        const uint32_t colour =
            static_cast<uint32_t>(random()) | (random() % 2 == 0 ? 0xFF000000u : 0);
        const TextStyle style{colour, static_cast<TextAlign>(random() % 3), random() % 4 == 0,
                              random() % 2 == 0};
        const float size = uniform(6, 40);
        set_current_language(random() % 2 == 0 ? UiLanguage::English : UiLanguage::Japanese);
        // Twice on the fast side: the second draw comes from the cached fit.
        Canvas again = fast;
        ASSERT_TRUE(draw_text(fast, box, text, size, style));
        ASSERT_TRUE(draw_text(again, box, text, size, style));
        ASSERT_TRUE(reference::draw_text(reference, box, text, size, style));
        ASSERT_EQ(fast.pixels, reference.pixels) << "round " << round << " " << text;
        ASSERT_EQ(again.pixels, reference.pixels) << "round " << round << " (cached)";
    }
}

// A painter keeps a few hundred fits, and a new fit takes over the slot of one not used lately,
// with the storage of its text and glyphs. Far more lines than it keeps, long and short in turn
// (a short one in a long one's slot), shrunk, cut and whole, in two faces, with one line drawn
// between all of them that stays kept: each drawing, first and again, is the reference's.
TEST_F(TextExactnessTest, FitsThatTakeOverSlotsMatchTheReference) {
    const std::string repeated = "Hollyfen Hills, 4 rooms - $1,250,000 now";
    Canvas fast = *make_canvas(160, 24);
    Canvas reference = fast;
    auto draw_both = [&](const std::string& text, float width, bool semibold,
                         const std::string& what) {
        std::fill(fast.pixels.begin(), fast.pixels.end(), 0xFF203040u);
        std::fill(reference.pixels.begin(), reference.pixels.end(), 0xFF203040u);
        const Rect box{2, 1, width, 22};
        const TextStyle style{0xFFF0E0D0u, TextAlign::Left, false, semibold};
        ASSERT_TRUE(draw_text(fast, box, text, 16, style)) << what;
        ASSERT_TRUE(reference::draw_text(reference, box, text, 16, style)) << what;
        ASSERT_EQ(fast.pixels, reference.pixels) << what;
    };
    for (size_t i = 0; i < 1700; ++i) {
        // Every third line is long, the others a few characters; the widths cut some lines,
        // shrink others and leave the rest whole.
        const std::string text =
            i % 3 == 0 ? fmt::format("AV {} Tower Walk, flat {} - ${},000", i, i % 7, i * 37 % 1000)
                       : fmt::format("{}", i);
        const float width = 40.0f + static_cast<float>(i * 53 % 120);
        const bool semibold = i % 5 == 0;
        draw_both(text, width, semibold, fmt::format("line {}: {:?} in {}", i, text, width));
        if (i % 4 == 0) draw_both(repeated, 150, false, fmt::format("the repeated line at {}", i));
        // Some lines come back while they may still be kept, some after they were taken over.
        if (i >= 600 && i % 11 == 0) {
            const size_t back = i - (i % 2 == 0 ? 5 : 600);
            const std::string again = back % 3 == 0
                                          ? fmt::format("AV {} Tower Walk, flat {} - ${},000", back,
                                                        back % 7, back * 37 % 1000)
                                          : fmt::format("{}", back);
            draw_both(again, 40.0f + static_cast<float>(back * 53 % 120), back % 5 == 0,
                      fmt::format("line {} again at {}", back, i));
        }
    }
}

TEST_F(TextExactnessTest, CachedFitsFollowTheLanguage) {
    // The same call in English and in Japanese takes other fonts first for CJK text: the cache
    // must not hand one language's fit to the other.
    const int cjk[] = {kCjkSlot};
    ASSERT_EQ(load_canvas_fonts(cjk).count, 1u) << "this test needs WenQuanYi Micro Hei";
    for (UiLanguage language : {UiLanguage::English, UiLanguage::Japanese, UiLanguage::English}) {
        set_current_language(language);
        Canvas fast = *make_canvas(200, 40);
        Canvas reference = fast;
        ASSERT_TRUE(draw_text(fast, {0, 0, 200, 40}, "AV 購入", 20, {}));
        ASSERT_TRUE(reference::draw_text(reference, {0, 0, 200, 40}, "AV 購入", 20, {}));
        EXPECT_EQ(fast.pixels, reference.pixels) << static_cast<int>(language);
    }
}

TEST(FontTablesTest, AnswersMatchFreeTypeFromManyThreads) {
    auto bytes = read_file(kDejaVu, FileKind::Picture);
    ASSERT_TRUE(bytes) << "this test needs " << kDejaVu;
    auto font = load_font(*bytes);
    ASSERT_TRUE(font);
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    ASSERT_EQ(FT_New_Face(library, kDejaVu, 0, &face), 0);
    std::vector<char32_t> characters;
    for (char32_t c = 0x20; c < 0x600; ++c)
        characters.push_back(c);
    characters.push_back(0x4E2D);  // not in the font
    std::vector<uint32_t> glyphs;
    std::vector<float> advances;
    for (char32_t c : characters) {
        glyphs.push_back(FT_Get_Char_Index(face, c));
        FT_Fixed advance = 0;
        FT_Get_Advance(face, glyphs.back(), FT_LOAD_NO_SCALE, &advance);
        advances.push_back(static_cast<float>(advance));
    }
    auto kerning = [&](uint32_t l, uint32_t r) {
        FT_Vector k{};
        FT_Get_Kerning(face, l, r, FT_KERNING_UNSCALED, &k);
        return static_cast<float>(k.x);
    };
    std::vector<float> kerns;
    for (size_t i = 0; i + 1 < 200; ++i)
        kerns.push_back(kerning(glyphs[i], glyphs[i + 1]));
    // Every pair of the first 96 characters, both ways round ('T','o' kerns, 'o','T' does not):
    // more pairs than the kerning table keeps, so it fills to its limit and lookups go on.
    constexpr size_t kPairChars = 96;
    std::vector<float> pair_kerns;
    for (size_t a = 0; a < kPairChars; ++a) {
        for (size_t b = 0; b < kPairChars; ++b)
            pair_kerns.push_back(kerning(glyphs[a], glyphs[b]));
    }
    // Several threads ask at once, the tables filling as they go; each must see FreeType's answer.
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int pass = 0; pass < 3; ++pass) {
                for (size_t i = 0; i < characters.size(); ++i) {
                    const size_t at = (i * 7 + t * 131) % characters.size();
                    wrong[t] += (*font)->glyph_index(characters[at]) != glyphs[at];
                    wrong[t] += (*font)->advance(glyphs[at]) != advances[at];
                }
                for (size_t i = 0; i < kerns.size(); ++i)
                    wrong[t] += (*font)->kerning(glyphs[i], glyphs[i + 1]) != kerns[i];
                for (size_t i = 0; i < pair_kerns.size(); ++i) {
                    const size_t at = (i * 7 + t * 131) % pair_kerns.size();
                    wrong[t] += (*font)->kerning(glyphs[at / kPairChars],
                                                 glyphs[at % kPairChars]) != pair_kerns[at];
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

}  // namespace
}  // namespace marrowick
