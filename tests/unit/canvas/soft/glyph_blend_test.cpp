// The store of glyph blends: a colour's blend is made once for the whole process, whichever
// painter asks and however many colours come between, and the store stays within its bound.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "canvas/soft/glyph_blend.hpp"

namespace marrowick {
namespace {

// A colour of its own for each index, opaque and translucent in turn.
uint32_t colour_of(uint32_t index) {
    return (index % 2 == 0 ? 0xFF000000u : 0x9A000000u) | (index * 0x2F1B07u & 0xFFFFFFu);
}

TEST(GlyphBlendStoreTest, EveryColourIsMadeOnceForEveryPainter) {
    // Forty colours in turn, from three threads, three times over.
    constexpr uint32_t kColours = 40;
    auto paint = [] {
        for (int round = 0; round < 3; ++round) {
            for (uint32_t i = 0; i < kColours; ++i) {
                const GlyphBlend& blend = glyph_blend_for(colour_of(i));
                EXPECT_EQ(blend.colour, colour_of(i));
            }
        }
    };
    std::vector<std::thread> painters;
    for (int t = 0; t < 3; ++t)
        painters.emplace_back(paint);
    for (std::thread& painter : painters)
        painter.join();
    // Two painters may make the same new colour at once (the store keeps one of them), but a
    // colour seen before is never made again.
    EXPECT_GE(glyph_blends_made(), kColours);
    EXPECT_LE(glyph_blends_made(), 3 * kColours);
    const uint64_t made = glyph_blends_made();
    paint();
    std::thread later(paint);
    later.join();
    EXPECT_EQ(glyph_blends_made(), made);
}

TEST(GlyphBlendStoreTest, TheStoreStartsAfreshPastItsBound) {
    for (uint32_t i = 0; i < kMostGlyphBlends; ++i)
        (void)glyph_blend_for(colour_of(i));
    ASSERT_EQ(glyph_blends_made(), kMostGlyphBlends);
    // Another thread (whose recent blends are empty) asks the store itself: within the bound
    // the first colour is kept; one colour more empties the store, so the first colour is then
    // made again, and correctly.
    auto ask = [](uint32_t index) {
        std::thread painter(
            [index] { EXPECT_EQ(glyph_blend_for(colour_of(index)).colour, colour_of(index)); });
        painter.join();
    };
    ask(0);
    EXPECT_EQ(glyph_blends_made(), kMostGlyphBlends);
    ask(kMostGlyphBlends);
    ask(0);
    EXPECT_EQ(glyph_blends_made(), kMostGlyphBlends + 2);
}

}  // namespace
}  // namespace marrowick
