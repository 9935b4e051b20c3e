// The font folder walk against symbolic links that loop and fan out, and the glyph cache's byte
// budget with glyphs off the canvas left unrasterised.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "canvas/soft/font.hpp"
#include "canvas/soft/font_files.hpp"
#include "canvas/soft/glyph_cache.hpp"
#include "canvas/soft/glyph_drawing.hpp"
#include "lib/files.hpp"
#include "support/temp_dir.hpp"

namespace marrowick {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

TEST(FontWalkTest, LinksThatLoopOrFanOutAreWalkedOnce) {
    // Twenty links to the folder itself in each of two nested folders: walked link by link,
    // that is 40^5 folders, far beyond any test's patience.
    testing_support::TempDir dir;
    dir.write("top.ttf", "x");
    dir.write("inner/inner.ttf", "x");
    for (int i = 0; i < 20; ++i) {
        fs::create_directory_symlink(".", dir.file("self" + std::to_string(i)));
        fs::create_directory_symlink("..", dir.file("inner/up" + std::to_string(i)));
    }
    const auto started = std::chrono::steady_clock::now();
    FontFileMap map;
    walk_font_folder(dir.path(), 0, map);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map.at("top.ttf"), dir.file("top.ttf"));
    EXPECT_TRUE(map.contains("inner.ttf"));
    // The same folder listed twice, or reached from another listed folder, adds nothing again.
    const FontFileMap twice = build_font_file_map({dir.path(), dir.path(), dir.file("inner")});
    EXPECT_EQ(twice.size(), 2u);
}

TEST(FontWalkTest, AFolderReachedShallowerLaterIsWalkedDeeper) {
    // deep/1/2/3/4 holds a file five levels down and one six levels down; a link at the top
    // reaches the same folder at depth 1, from where the sixth level is only two below. Which
    // way the walk meets it first depends on the listing order: both must find both files.
    testing_support::TempDir dir;
    dir.write("deep/1/2/3/4/five.ttf", "x");
    dir.write("deep/1/2/3/4/5/six.ttf", "x");
    fs::create_directory_symlink(dir.file("deep/1/2/3/4"), dir.file("short"));
    fs::create_directory_symlink(dir.file("deep/1/2/3/4"), dir.file("deep/1/2/3/again"));
    FontFileMap map;
    walk_font_folder(dir.path(), 0, map);
    EXPECT_TRUE(map.contains("five.ttf"));
    EXPECT_TRUE(map.contains("six.ttf"));
}

std::unique_ptr<Font> dejavu() {
    auto bytes = read_file(kDejaVu, FileKind::Picture);
    EXPECT_TRUE(bytes) << "this test needs " << kDejaVu;
    if (!bytes) return nullptr;
    auto font = load_font(std::move(*bytes));
    return font ? std::move(*font) : nullptr;
}

TEST(GlyphCacheTest, ByteBudgetBoundsWhatIsKept) {
    auto font = dejavu();
    ASSERT_TRUE(font);
    const uint32_t w = font->glyph_index(U'W');
    // A budget that holds a few glyphs at 200 pixels.
    const size_t one = font->rasterize(w, 200).coverage.size();
    ASSERT_GT(one, 10000u);
    GlyphCache cache(one * 3);
    cache.glyph(*font, w, 200);
    EXPECT_GE(cache.bytes(), one) << "a kept glyph is charged its coverage";
    for (char32_t c : std::u32string(U"WMQ@#%&BHKNRX")) {
        const RasterGlyph& glyph = cache.glyph(*font, font->glyph_index(c), 200);
        EXPECT_GT(glyph.width, 0);
        EXPECT_LE(cache.bytes(), one * 3);
    }
    EXPECT_GE(cache.size(), 1u);
    // The thirteen glyphs hold about ten times the coverage of 'W': the budget emptied the
    // cache on the way, and what is kept is still charged.
    EXPECT_LT(cache.size(), 13u);
    EXPECT_GT(cache.bytes(), 0u);
    cache.clear();
    EXPECT_EQ(cache.bytes(), 0u);
    // A glyph larger than the whole budget is given but not kept.
    GlyphCache small(one / 2);
    const RasterGlyph& big = small.glyph(*font, w, 200);
    EXPECT_EQ(big.coverage.size(), one);
    EXPECT_EQ(small.size(), 0u);
    EXPECT_EQ(small.bytes(), 0u);
}

TEST(GlyphCacheTest, ADrawAtSize4000StaysWithinTheBudget) {
    auto font = dejavu();
    ASSERT_TRUE(font);
    ShapedText shaped =
        shape_with_fonts("Hollyfen Hills, 4 rooms - $1,250,000 now",
                         std::span<const Font* const>(std::array{font.get()}), 4000);
    Canvas canvas = *make_canvas(640, 360);
    GlyphCache& cache = this_thread_glyph_cache();
    cache.clear();
    draw_shaped_text(canvas, shaped, 4000, 0, 3000, {0, 0, 1e6f, 4000}, 0xFFFFFFFF);
    EXPECT_LE(cache.bytes(), GlyphCache::kByteBudget);
    // Only the glyphs that reach the canvas were rasterised: the first two or three.
    EXPECT_LE(cache.size(), 3u);
    EXPECT_NE(std::count(canvas.pixels.begin(), canvas.pixels.end(), 0xFFFFFFFFu), 0);
    // Drawn again far to the right, nothing lands on the canvas and nothing more is made.
    const size_t kept = cache.size();
    draw_shaped_text(canvas, shaped, 4000, 1e5f, 3000, {0, 0, 1e6f, 4000}, 0xFFFFFFFF);
    EXPECT_EQ(cache.size(), kept);
}

}  // namespace
}  // namespace marrowick
