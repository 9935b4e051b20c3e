/*
 * Checks the drawing primitives on small canvases, where the expected words can be worked out by
 * hand. Helpers build a filled canvas, a rectangular path or a uniform mask; the tests draw with
 * them and read the result back pixel by pixel or as rows of characters. Canvas words are
 * premultiplied with alpha in the top byte, while the shape functions take straight colours and
 * blit_masked takes premultiplied ones. The last test leaves canvases aside and compares
 * channel_byte with a plain rounding function. The tests share no state, so their order does not
 * matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "canvas/soft/canvas.hpp"
#include "canvas/soft/compositing.hpp"
#include "canvas/soft/path_builder.hpp"
#include "canvas/soft/raster.hpp"
#include "canvas/soft/shapes.hpp"

namespace marrowick {
namespace {

Canvas canvas_of(int w, int h, uint32_t fill = 0) {
    Canvas canvas = *make_canvas(w, h);
    std::fill(canvas.pixels.begin(), canvas.pixels.end(), fill);
    return canvas;
}

// Rows follow each other without padding: at width 4, (3, 2) is word 2 * 4 + 3 = 11. The bounds
// are not checked.
uint32_t at(const Canvas& c, int x, int y) {
    return c.pixels[y * c.width + x];
}

// Coordinates name pixel edges, not centres: square(0, 0, 1, 1) covers exactly pixel (0, 0).
std::vector<PathEdge> square(float x0, float y0, float x1, float y1) {
    PathBuilder b;
    for (Point p : {Point{x0, y0}, Point{x1, y0}, Point{x1, y1}, Point{x0, y1}})
        line_to(b, p);
    close_path(b);
    return b.edges;
}

// A mask of one value over the rectangle.
Coverage mask_of(int x, int y, int w, int h, float value) {
    return Coverage{std::vector<float>(w * h, value), x, y, w, h};
}

TEST(CanvasTest, MakeCanvasRefusesEmptyAndHugeSizes) {
    struct Case {
        int w, h;
        const char* error;
    };
    // The last size is 2^32 pixels, a product that does not fit in 32 bits.
    const Case cases[] = {
        {0, 5, "a picture of 0 by 5 pixels"},
        {5, 0, "a picture of 5 by 0 pixels"},
        {-3, 4, "a picture of -3 by 4 pixels"},
        {65536, 65536, "a picture of 65536 by 65536 pixels"},
    };
    for (const Case& c : cases) {
        auto made = make_canvas(c.w, c.h);
        ASSERT_FALSE(made);
        EXPECT_EQ(made.error(), c.error);
    }
    auto one = make_canvas(1, 1);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->pixels, std::vector<uint32_t>{0u});
    EXPECT_FALSE(one->mask);
    EXPECT_EQ(one->width, 1);
    EXPECT_EQ(one->height, 1);
}

TEST(CanvasTest, FillPathCompositesStraightColours) {
    struct Case {
        uint32_t colour;
        uint32_t before;
        float right;  // the filled square runs from x = 0 to here on a one-pixel canvas
        uint32_t after;
    };
    // Colours go in straight and are stored premultiplied. 0x55 is a third of 255, so 0x55FFF2D8
    // on a transparent pixel gives 255/3 = 0x55, 242/3 = 81 = 0x51 and 216/3 = 0x48. Half coverage
    // of white gives 127.5, which rounds up to 0x80.
    const Case cases[] = {
        {0x80FFFFFF, 0xFF000000, 1.0f, 0xFF808080}, {0x80FFFFFF, 0x00000000, 1.0f, 0x80808080},
        {0xFFFFFFFF, 0xFF000000, 0.5f, 0xFF808080},  // coverage 0.5
        {0x55FFF2D8, 0x00000000, 1.0f, 0x55555148}, {0xFF102030, 0x80402010, 1.0f, 0xFF102030},
        {0x00FFFFFF, 0x12345678, 1.0f, 0x12345678},  // alpha 0: untouched
    };
    for (const Case& c : cases) {
        Canvas canvas = canvas_of(1, 1, c.before);
        fill_path(canvas, square(0, 0, c.right, 1), c.colour);
        EXPECT_EQ(at(canvas, 0, 0), c.after) << std::hex << c.colour << " over " << c.before;
    }
}

TEST(CanvasTest, BlitCompositesPremultipliedWordsThroughTheMask) {
    struct Case {
        uint32_t source;
        uint32_t before;
        float mask;  // below 0: no mask
        uint32_t after;
    };
    // The source is already multiplied by its alpha: 0x80 stays 0x80 over black, where multiplying
    // again would give 0x40. Mask 0.5 scales alpha and colour alike, 0x80 to 0x40.
    const Case cases[] = {
        {0x80808080, 0xFF000000, -1, 0xFF808080},   {0x80808080, 0x00000000, 0.5f, 0x40404040},
        {0x00000000, 0x12345678, -1, 0x12345678},    // a transparent source
        {0xFF00FF00, 0x12345678, 0.0f, 0x12345678},  // mask 0
        {0xFFFFFFFF, 0xFF000000, 1.0f, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        Canvas canvas = canvas_of(1, 1, c.before);
        // No mask and a mask of 0 are opposites: the first lets the whole source through, the
        // second blocks it.
        if (c.mask >= 0) canvas.mask = mask_of(0, 0, 1, 1, c.mask);
        const uint32_t source[] = {c.source};
        blit_masked(canvas, source, 1, 1, 0, 0);
        EXPECT_EQ(at(canvas, 0, 0), c.after) << std::hex << c.source << " mask " << c.mask;
    }
}

TEST(CanvasTest, BlitClipsPixelByPixelAtEveryEdge) {
    std::vector<uint32_t> source(25);
    // Opaque words replace what they cover, and their low bits number them 1 to 25, so a pixel
    // taken from the wrong place shows up.
    for (int i = 0; i < 25; ++i)
        source[i] = 0xFF000000u | static_cast<uint32_t>(i + 1);
    struct Case {
        int x, y;
    };
    // The first four places overlap the canvas in part: at (-3, -3) source columns 3 and 4 land on
    // canvas columns 0 and 1. The last two lie just outside, to the right and above.
    for (Case place :
         {Case{-3, -3}, Case{2, 2}, Case{-2, 3}, Case{3, -4}, Case{4, 0}, Case{0, -5}}) {
        Canvas canvas = canvas_of(4, 4);
        blit_masked(canvas, source, 5, 5, place.x, place.y);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                const int sx = x - place.x;
                const int sy = y - place.y;
                const bool covered = sx >= 0 && sx < 5 && sy >= 0 && sy < 5;
                EXPECT_EQ(at(canvas, x, y), covered ? source[sy * 5 + sx] : 0u)
                    << "placed at " << place.x << "," << place.y << ", pixel " << x << "," << y;
            }
        }
    }
    // A source without pixels, or with fewer than its size says, draws nothing.
    Canvas canvas = canvas_of(4, 4);
    blit_masked(canvas, source, 0, 5, 0, 0);
    blit_masked(canvas, source, 5, -1, 0, 0);
    // The visible pixels need words only up to index 18, yet a span one word short is refused
    // whole.
    blit_masked(canvas, std::span(source).first(24), 5, 5, 0, 0);
    EXPECT_EQ(canvas.pixels, std::vector<uint32_t>(16, 0u));
}

TEST(CanvasTest, NothingOutsideTheMaskChanges) {
    Canvas canvas = canvas_of(6, 6, 0xFF102030);
    canvas.mask = mask_of(2, 1, 3, 2, 1.0f);
    // The square reaches one pixel past the canvas on each side, so it is clipped by the canvas as
    // well as by the mask.
    fill_path(canvas, square(-1, -1, 7, 7), 0xFFFFFFFF);
    std::vector<uint32_t> white(36, 0xFFFFFFFF);
    blit_masked(canvas, white, 6, 6, 0, 0);
    stroke_rounded_rect(canvas, {0, 0, 6, 6}, 0xFFFF0000, 1, 2);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
            EXPECT_EQ(at(canvas, x, y) != 0xFF102030u, inside) << x << "," << y;
        }
    }
    // Mask values weight what is drawn.
    Canvas half = canvas_of(2, 1, 0xFF000000);
    // White over opaque black shows the weight directly: 0.5 * 255 rounds to 0x80 and 0.25 * 255
    // to 0x40, while alpha stays 255.
    half.mask = Coverage{{0.5f, 0.25f}, 0, 0, 2, 1};
    fill_path(half, square(0, 0, 2, 1), 0xFFFFFFFF);
    EXPECT_EQ(at(half, 0, 0), 0xFF808080u);
    EXPECT_EQ(at(half, 1, 0), 0xFF404040u);
}

// Rows of the canvas as "#" (opaque), "." (untouched) and "+" (in between).
std::vector<std::string> picture_of(const Canvas& c) {
    std::vector<std::string> rows;
    for (int y = 0; y < c.height; ++y) {
        std::string row;
        for (int x = 0; x < c.width; ++x) {
            // Only alpha is read, so the picture tells something only about a canvas that started
            // transparent.
            const uint32_t a = at(c, x, y) >> 24;
            row += a == 0 ? '.' : a == 255 ? '#' : '+';
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(CanvasTest, StrokedRoundedBoxes) {
    // Not wider than the line: nothing; too narrow for a hole: the whole rounded box.
    Canvas none = canvas_of(20, 50);
    stroke_rounded_rect(none, {5, 5, 10, 40}, 0xFFFFFFFF, 3, 10);
    EXPECT_EQ(none.pixels, std::vector<uint32_t>(20 * 50, 0u));
    Canvas whole = canvas_of(20, 50);
    // The line runs inside the box, taking its width from both sides: 10 - 2 * 6 is negative, so
    // no hole remains.
    stroke_rounded_rect(whole, {5, 5, 10, 40}, 0xFFFFFFFF, 3, 6);
    Canvas filled = canvas_of(20, 50);
    fill_rounded_rect(filled, {5, 5, 10, 40}, 0xFFFFFFFF, 3);
    EXPECT_EQ(whole.pixels, filled.pixels);
    EXPECT_NE(filled.pixels, none.pixels);

    // Line width 2 with sharp corners: a ring two pixels wide.
    Canvas ring = canvas_of(12, 8);
    // The hole spans x from 3 to 9 and y from 3 to 5, the two dotted rows below.
    stroke_rounded_rect(ring, {1, 1, 10, 6}, 0xFFFFFFFF, 0, 2);
    const std::vector<std::string> expected = {
        "............",  //
        ".##########.",  //
        ".##########.",  //
        ".##......##.",  //
        ".##......##.",  //
        ".##########.",  //
        ".##########.",  //
        "............",
    };
    auto drawn = picture_of(ring);
    // The corners of radius 0.01 shave a hair off the four corner pixels.
    for (auto [x, y] : {std::pair{1, 1}, {10, 1}, {1, 6}, {10, 6}})
        drawn[y][x] = '#';
    EXPECT_EQ(drawn, expected);

    // Boxes without positive sides draw nothing.
    Canvas empty = canvas_of(10, 10);
    fill_rounded_rect(empty, {1, 1, 0, 5}, 0xFFFFFFFF, 2);
    fill_rounded_rect(empty, {1, 1, 5, -1}, 0xFFFFFFFF, 2);
    EXPECT_EQ(empty.pixels, std::vector<uint32_t>(100, 0u));
}

TEST(CanvasTest, PolylineSegmentsAreFilledOneByOne) {
    Canvas canvas = canvas_of(12, 8);
    // One point, two equal points and no points give no segment with a direction, so there is no
    // band to fill.
    const Point single[] = {{2, 2}};
    const Point same[] = {{2, 2}, {2, 2}};
    stroke_polyline(canvas, single, 0xFFFFFFFF, 2);
    stroke_polyline(canvas, same, 0xFFFFFFFF, 2);
    stroke_polyline(canvas, {}, 0xFFFFFFFF, 2);
    EXPECT_EQ(canvas.pixels, std::vector<uint32_t>(96, 0u));

    // A band of the line width centred on the segment.
    const Point line[] = {{1, 4}, {11, 4}};
    stroke_polyline(canvas, line, 0xFFFFFFFF, 2);
    const std::vector<std::string> expected = {
        "............",  //
        "............",  //
        "............",  //
        ".##########.",  //
        ".##########.",  //
        "............",  //
        "............",  //
        "............",
    };
    EXPECT_EQ(picture_of(canvas), expected);

    // Going back over a segment composites the colour a second time.
    Canvas twice = canvas_of(12, 8);
    const Point there_and_back[] = {{1, 4}, {11, 4}, {1, 4}};
    // The first pass leaves 128; the second adds 128 to 128 * 127/255, about 64, making 192 =
    // 0xC0.
    stroke_polyline(twice, there_and_back, 0x80FFFFFF, 2);
    EXPECT_EQ(at(twice, 5, 4), 0xC0C0C0C0u);
}

TEST(CanvasTest, CheckMarkCornerAndEnds) {
    Canvas canvas = canvas_of(40, 30);
    draw_check_mark(canvas, 0xFFFFFFFF, 5, 15, 1.0f);
    // Its corner is 6.5 right of and 6 below (x, y); the long arm rises to (23.5, 9).
    EXPECT_GE(at(canvas, 11, 20) >> 24, 0xF0u);
    EXPECT_GT(at(canvas, 5, 15) >> 24, 0u);
    EXPECT_GT(at(canvas, 23, 9) >> 24, 0u);
    EXPECT_EQ(at(canvas, 11, 15), 0u);  // inside the V
    EXPECT_EQ(at(canvas, 30, 5), 0u);
    // Scale 2 doubles the distances and the line width: the corner moves to (18, 27).
    Canvas big = canvas_of(50, 40);
    draw_check_mark(big, 0xFFFFFFFF, 5, 15, 2.0f);
    EXPECT_EQ(at(big, 17, 25) >> 24, 255u);
    EXPECT_EQ(at(big, 18, 18), 0u);  // inside the V
    // The long arm now ends at (5 + 37, 15 - 12) = (42, 3), which is a corner of this pixel.
    EXPECT_GT(at(big, 41, 3) >> 24, 0u);
}

TEST(CanvasTest, ChannelRoundingIsToNearestWithHalvesAwayFromZero) {
    // NaN is tested by name because its comparisons are false, and large values are clamped before
    // the cast, which is undefined for a float that does not fit.
    auto reference = [](float v) -> uint32_t {
        const float r = std::round(v);
        if (std::isnan(r) || r <= 0.0f) return 0;
        return r >= 255.0f ? 255u : static_cast<uint32_t>(r);
    };
    // The halves tell this rounding from half-to-even, which turns 2.5 into 2, not 3. The float
    // just below 0.5 must give 0, though adding 0.5 to it in float already yields 1.
    std::vector<float> values = {0.0f,
                                 -0.0f,
                                 0.5f,
                                 1.5f,
                                 2.5f,
                                 254.5f,
                                 254.49998f,
                                 255.0f,
                                 -0.5f,
                                 -3.0f,
                                 1e30f,
                                 -1e30f,
                                 std::nextafter(0.5f, 0.0f),
                                 std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN()};
    // Steps of 1/1024 plus one float step, so the samples do not stay on round binary fractions.
    for (float v = -2.0f; v < 258.0f; v = std::nextafter(v, 300.0f) + 0.0009765625f) {
        values.push_back(v);
    }
    // Covers -4 to 259.5 in halves, each with its nearest floats on both sides, where a result can
    // flip: 254.5 gives 255, the float below it 254.
    for (int i = -8; i < 520; ++i) {
        const float half = static_cast<float>(i) * 0.5f;
        values.insert(values.end(),
                      {half, std::nextafter(half, -1e9f), std::nextafter(half, 1e9f)});
    }
    for (float v : values)
        EXPECT_EQ(channel_byte(v), reference(v)) << v;
}

}  // namespace
}  // namespace marrowick
