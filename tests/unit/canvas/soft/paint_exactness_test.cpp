// The fast painting against the reference painting, word for word: the integer kernels over
// every alpha, channel and destination byte (a fixed sample of the alphas, channels and
// coverages in the sanitizer builds), and the streaming raster, fills and blits on random
// shapes, colours, backgrounds and masks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "canvas/soft/canvas.hpp"
#include "canvas/soft/compositing.hpp"
#include "canvas/soft/glyph_blend.hpp"
#include "canvas/soft/path_builder.hpp"
#include "canvas/soft/pixel_kernels.hpp"
#include "canvas/soft/raster.hpp"
#include "canvas/soft/reference/painting.hpp"
#include "canvas/soft/reference/raster.hpp"
#include "canvas/soft/rounded_rect_path.hpp"
#include "canvas/soft/shape_outlines.hpp"
#include "canvas/soft/shapes.hpp"

namespace marrowick {
namespace {

// The reference's result for a colour at full coverage without a mask.
uint32_t reference_full(uint32_t dst, uint32_t colour) {
    const float k = 1.0f * (static_cast<float>(alpha_of(colour)) / 255.0f);
    if (!(k > 0.0f)) return dst;
    return composite_over(dst, k * 255.0f, k * static_cast<float>(red_of(colour)),
                          k * static_cast<float>(green_of(colour)),
                          k * static_cast<float>(blue_of(colour)));
}

// Every destination byte in every channel, with the channels apart so that a lane mix-up shows.
std::vector<uint32_t> all_destinations() {
    std::vector<uint32_t> row(256);
    for (uint32_t d = 0; d < 256; ++d)
        row[d] = pack_argb(d, 255 - d, d ^ 0x5A, (d * 7) & 0xFF);
    return row;
}

// The builds whose tests run many times slower (the sanitizers) compare the integer kernels on
// a fixed sample of the inputs that the default build runs through.
#ifdef MARROWICK_SAMPLED_COMPARISONS
constexpr bool kSampled = true;
#else
constexpr bool kSampled = false;
#endif

// The byte values that the comparisons run over: every one, or the sample: both ends, the
// middle and every seventeenth value.
std::vector<uint32_t> compared_bytes() {
    std::vector<uint32_t> values;
    for (uint32_t v = 0; v < 256; ++v) {
        if (kSampled && v % 17 != 0 && v != 1 && v != 2 && v != 127 && v != 128 && v != 254) {
            continue;
        }
        values.push_back(v);
    }
    return values;
}

// The kernel sets to check; AVX2 only where the processor has it.
std::vector<const PaintKernels*> kernel_sets() {
    std::vector<const PaintKernels*> sets = {&scalar_kernels(), &sse2_kernels()};
    if (avx2_kernels() != nullptr) sets.push_back(avx2_kernels());
    return sets;
}

TEST(PaintKernelsTest, FillKernelsMatchTheFloatRuleForEveryAlphaChannelAndDestination) {
    const std::vector<uint32_t> destinations = all_destinations();
    size_t tabled = 0;
    for (uint32_t a : compared_bytes()) {
        for (uint32_t c : compared_bytes()) {
            const uint32_t colour = pack_argb(a, c, 255 - c, c ^ 0xA5);
            std::vector<uint32_t> expected(256);
            for (size_t i = 0; i < 256; ++i)
                expected[i] = reference_full(destinations[i], colour);
            for (bool use_pairs : {true, false}) {
                const FillKernel kernel = make_fill_kernel(colour, use_pairs);
                if (use_pairs && kernel.kind == FillKernel::Kind::Tables) ++tabled;
                for (const PaintKernels* set : kernel_sets()) {
                    // An odd length reaches every tail of the vector loops.
                    std::vector<uint32_t> row = destinations;
                    set->fill_run(row.data(), 255, kernel);
                    set->fill_run(row.data() + 255, 1, kernel);
                    ASSERT_EQ(row, expected) << set->name << " colour " << std::hex << colour
                                             << (use_pairs ? " pairs" : " tables");
                }
                // The pixel the fills of a few pixels write one at a time.
                for (size_t i = 0; i < 256; ++i) {
                    ASSERT_EQ(fill_pixel(destinations[i], kernel), expected[i])
                        << "fill_pixel colour " << std::hex << colour
                        << (use_pairs ? " pairs" : " tables") << " destination " << i;
                }
            }
        }
    }
    // The search finds a pair for every table that the colours give.
    EXPECT_EQ(tabled, 0u);
    if (avx2_kernels() == nullptr) {
        GTEST_SKIP() << "this processor has no AVX2: its kernels were not run";
    }
}

TEST(PaintKernelsTest, GlyphBlendMatchesTheFloatRuleForEveryCoverageChannelAndDestination) {
    const std::vector<uint32_t> destinations = all_destinations();
    // Coverage cov on every other pixel of the first half, 0 between, then a run of cov.
    auto cells_of = [](uint32_t cov) {
        std::vector<uint8_t> cells(256);
        for (size_t i = 0; i < 256; ++i)
            cells[i] = (i < 128 && i % 2 == 1) ? 0 : static_cast<uint8_t>(cov);
        return cells;
    };
    for (uint32_t alpha : {0u, 1u, 2u, 17u, 64u, 128u, 200u, 254u, 255u}) {
        for (uint32_t c = 0; c < 256; c += kSampled ? 17 : 5) {
            // Channels apart, two channels alike, and greys (whose channels share their pairs).
            const uint32_t colour = c % 3 == 0   ? pack_argb(alpha, c, 255 - c, c ^ 0xA5)
                                    : c % 3 == 1 ? pack_argb(alpha, c, c, 255 - c)
                                                 : pack_argb(alpha, c, c, c);
            const float colour_alpha = static_cast<float>(alpha) / 255.0f;
            const GlyphBlend blends[] = {make_glyph_blend(colour, true),
                                         make_glyph_blend(colour, false)};
            EXPECT_TRUE(blends[0].tables.empty()) << std::hex << colour;
            for (uint32_t cov : compared_bytes()) {
                const std::vector<uint8_t> cells = cells_of(cov);
                std::vector<uint32_t> want = destinations;
                for (size_t i = 0; i < 256; ++i) {
                    const float a = static_cast<float>(cells[i]) / 255.0f * colour_alpha;
                    if (cells[i] == 0 || !(a > 0.0f)) continue;
                    const uint32_t old = destinations[i];
                    const float keep = 1.0f - a;
                    want[i] = pack_argb(
                        channel_byte(255.0f * a + static_cast<float>(alpha_of(old)) * keep),
                        channel_byte(static_cast<float>(red_of(colour)) * a +
                                     static_cast<float>(red_of(old)) * keep),
                        channel_byte(static_cast<float>(green_of(colour)) * a +
                                     static_cast<float>(green_of(old)) * keep),
                        channel_byte(static_cast<float>(blue_of(colour)) * a +
                                     static_cast<float>(blue_of(old)) * keep));
                }
                for (const GlyphBlend& blend : blends) {
                    for (const PaintKernels* set : kernel_sets()) {
                        std::vector<uint32_t> row = destinations;
                        set->blend_glyph_row(row.data(), cells.data(), 253, blend);
                        set->blend_glyph_row(row.data() + 253, cells.data() + 253, 3, blend);
                        ASSERT_EQ(row, want)
                            << set->name << " colour " << std::hex << colour << " coverage "
                            << std::dec << cov << (blend.tables.empty() ? " pairs" : " tables");
                    }
                }
            }
        }
    }
    if (avx2_kernels() == nullptr) {
        GTEST_SKIP() << "this processor has no AVX2: its kernels were not run";
    }
}

TEST(PaintKernelsTest, GlyphRowsWithStridesMatchRowByRow) {
    // Every width up to 20 (each tail of the vector loops), rows apart in both buffers, the
    // pixels beside the glyph untouched. The row kernel is held to the float rule above.
    std::mt19937 random(8);
    for (uint32_t colour : {0xFFFFFFFFu, 0xC0FFFFFFu, 0x80204060u}) {
        const GlyphBlend blend = make_glyph_blend(colour);
        for (size_t width = 1; width <= 20; ++width) {
            std::vector<uint8_t> cells(width * 3 + 5);
            for (uint8_t& c : cells)
                c = static_cast<uint8_t>(random() % 3 == 0   ? 0
                                         : random() % 3 == 0 ? 255
                                                             : random());
            std::vector<uint32_t> before(32 * 4);
            for (uint32_t& p : before)
                p = static_cast<uint32_t>(random());
            std::vector<uint32_t> want = before;
            for (size_t r = 0; r < 3; ++r)
                scalar_kernels().blend_glyph_row(want.data() + r * 32 + 3,
                                                 cells.data() + r * (width + 2), width, blend);
            for (const PaintKernels* set : kernel_sets()) {
                std::vector<uint32_t> got = before;
                set->blend_glyph_rows(got.data() + 3, 32, cells.data(), width + 2, width, 3, blend);
                ASSERT_EQ(got, want)
                    << set->name << " width " << width << std::hex << " colour " << colour;
            }
        }
    }
}

TEST(PaintKernelsTest, OpaqueColoursAreAPlainFill) {
    const FillKernel kernel = make_fill_kernel(0xFF102030);
    EXPECT_EQ(kernel.kind, FillKernel::Kind::Constant);
    EXPECT_EQ(kernel.word, 0xFF102030u);
    EXPECT_EQ(make_fill_kernel(0x00FFFFFF).kind, FillKernel::Kind::Nothing);
    EXPECT_EQ(make_fill_kernel(0x80FFFFFF).kind, FillKernel::Kind::Pairs);
}

// --- random drawings ---

struct Scene {
    std::mt19937 random;
    explicit Scene(uint32_t seed) : random(seed) {}

    float uniform(float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(random);
    }
    uint32_t word() { return static_cast<uint32_t>(random()); }
    bool chance(double p) { return std::bernoulli_distribution(p)(random); }

    // A colour whose alpha is often 0 or 255.
    uint32_t colour() {
        uint32_t c = word();
        const uint32_t pick = word() % 4;
        if (pick == 0) c |= 0xFF000000u;
        if (pick == 1) c &= 0x00FFFFFFu;
        return c;
    }

    // A background of premultiplied words, with some garbage words whose channels exceed alpha.
    Canvas canvas(int w, int h) {
        Canvas canvas = *make_canvas(w, h);
        for (uint32_t& p : canvas.pixels) {
            const uint32_t a = chance(0.3) ? 255 : word() & 0xFF;
            p = chance(0.05) ? word()
                             : pack_argb(a, word() % (a + 1), word() % (a + 1), word() % (a + 1));
        }
        return canvas;
    }

    // A mask over part of the canvas: mostly 1 with edges, zeros and fractions.
    Coverage mask(int w, int h) {
        Coverage m;
        m.x = static_cast<int32_t>(word() % w);
        m.y = static_cast<int32_t>(word() % h);
        m.width = 1 + static_cast<int32_t>(word() % (w - m.x));
        m.height = 1 + static_cast<int32_t>(word() % (h - m.y));
        m.values.resize(static_cast<size_t>(m.width) * m.height);
        for (float& v : m.values) {
            const uint32_t pick = word() % 5;
            v = pick < 2 ? 1.0f : pick == 2 ? 0.0f : uniform(0.0f, 1.0f);
        }
        // Now and then a short list of values: the rest weighs 0.
        if (chance(0.1)) m.values.resize(m.values.size() / 2);
        return m;
    }

    std::vector<PathEdge> shape(int w, int h) {
        PathBuilder b;
        switch (word() % 4) {
            case 0: {  // a rounded box, maybe reaching out of the canvas
                const Rect r{uniform(-10, w * 0.8f), uniform(-10, h * 0.8f),
                             uniform(0.5f, w * 1.2f), uniform(0.5f, h * 1.2f)};
                build_rounded_rect_path(b, r, uniform(0, 20));
                if (chance(0.5)) {  // with a reversed hole: a ring
                    PathBuilder hole;
                    build_rounded_rect_path(hole, {r.x + 3, r.y + 3, r.w * 0.6f, r.h * 0.6f}, 2);
                    for (PathEdge e : hole.edges)
                        b.edges.push_back({e.x1, e.y1, e.x0, e.y0});
                }
                break;
            }
            case 1: {  // a polygon that crosses itself
                const int n = 3 + static_cast<int>(word() % 9);
                for (int i = 0; i < n; ++i)
                    line_to(b, {uniform(-8, w + 8.0f), uniform(-8, h + 8.0f)});
                close_path(b);
                break;
            }
            case 2: {  // an axis-aligned box on whole or quarter pixels
                const float x0 = std::round(uniform(-4, w) * 4) / 4,
                            y0 = std::round(uniform(-4, h) * 4) / 4;
                const float x1 = x0 + std::round(uniform(0, w) * 4) / 4,
                            y1 = y0 + std::round(uniform(0, h) * 4) / 4;
                for (Point p : {Point{x0, y0}, Point{x1, y0}, Point{x1, y1}, Point{x0, y1}})
                    line_to(b, p);
                close_path(b);
                break;
            }
            default: {  // loose edges, some broken
                const int n = 1 + static_cast<int>(word() % 12);
                constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
                for (int i = 0; i < n; ++i) {
                    PathEdge e{uniform(-5, w + 5.0f), uniform(-5, h + 5.0f), uniform(-5, w + 5.0f),
                               uniform(-5, h + 5.0f)};
                    if (chance(0.05)) e.x0 = kNan;
                    if (chance(0.05)) e.y1 = kNan;
                    if (chance(0.1)) e.y1 = e.y0;
                    b.edges.push_back(e);
                }
            }
        }
        return b.edges;
    }
};

TEST(RasterExactnessTest, StreamingRasterGivesTheReferenceGrid) {
    Scene scene(11);
    for (int i = 0; i < 3000; ++i) {
        const int w = 1 + static_cast<int>(scene.word() % 90);
        const int h = 1 + static_cast<int>(scene.word() % 70);
        const std::vector<PathEdge> edges = scene.shape(w, h);
        const auto fast = fill_polygon(edges, w, h);
        const auto reference = reference::fill_polygon(edges, w, h);
        ASSERT_EQ(fast.has_value(), reference.has_value()) << "shape " << i;
        if (!fast) continue;
        ASSERT_EQ(fast->x, reference->x);
        ASSERT_EQ(fast->y, reference->y);
        ASSERT_EQ(fast->width, reference->width);
        ASSERT_EQ(fast->height, reference->height);
        for (size_t c = 0; c < fast->values.size(); ++c) {
            ASSERT_EQ(std::bit_cast<uint32_t>(fast->values[c]),
                      std::bit_cast<uint32_t>(reference->values[c]))
                << "shape " << i << " cell " << c;
        }
    }
}

TEST(RasterExactnessTest, StraightRowsOfTallBoxesAndRingsAreRepeatedAsTheReferenceGridHasThem) {
    // The panels' shapes: rounded boxes and their rings with long straight sides, on whole,
    // half and odd fractions of a pixel, some reaching past the canvas, with a side at x = 0 or
    // -0, and a slanted edge or a short one among the straight sides now and then.
    Scene scene(41);
    int32_t repeated = 0;
    for (int i = 0; i < (kSampled ? 150 : 1500); ++i) {
        const int w = 1 + static_cast<int>(scene.word() % 300);
        const int h = 1 + static_cast<int>(scene.word() % 300);
        const float x = scene.chance(0.2) ? (scene.chance(0.5) ? 0.0f : -0.0f)
                                          : std::round(scene.uniform(-10, w * 0.5f) * 8) / 8;
        const float y = scene.chance(0.5) ? std::round(scene.uniform(-10, h * 0.5f))
                                          : scene.uniform(-10, h * 0.5f);
        const Rect r{x, y, scene.uniform(0.5f, w * 1.2f), scene.uniform(0.5f, h * 1.2f)};
        PathBuilder b;
        build_rounded_rect_path(b, r, scene.uniform(0, 30));
        if (scene.chance(0.5)) {
            PathBuilder hole;
            const float line = scene.uniform(0.3f, 6);
            build_rounded_rect_path(hole, {r.x + line, r.y + line, r.w - 2 * line, r.h - 2 * line},
                                    scene.uniform(0, 20));
            for (PathEdge e : hole.edges)
                b.edges.push_back({e.x1, e.y1, e.x0, e.y0});
        }
        if (scene.chance(0.2)) {  // an edge that begins or ends inside the straight rows
            const float top = scene.uniform(r.y, r.y + r.h);
            const float slant = scene.chance(0.5) ? 0.0f : scene.uniform(-3, 3);
            const float at = scene.uniform(r.x, r.x + r.w);
            b.edges.push_back({at, top, at + slant, top + scene.uniform(0.1f, 40)});
        }
        const auto fast = fill_polygon(b.edges, w, h);
        const auto reference = reference::fill_polygon(b.edges, w, h);
        ASSERT_EQ(fast.has_value(), reference.has_value()) << "shape " << i;
        if (!fast) continue;
        ASSERT_EQ(fast->width, reference->width);
        ASSERT_EQ(fast->height, reference->height);
        for (size_t c = 0; c < fast->values.size(); ++c) {
            ASSERT_EQ(std::bit_cast<uint32_t>(fast->values[c]),
                      std::bit_cast<uint32_t>(reference->values[c]))
                << "shape " << i << " cell " << c % fast->width << ", " << c / fast->width;
        }
        CoverageRows rows;
        ASSERT_TRUE(rows.start(b.edges, w, h));
        while (!rows.next_row().empty()) {
        }
        repeated += rows.repeated_rows();
    }
    EXPECT_GT(repeated, kSampled ? 1000 : 10000) << "the straight rows were repeated";

    // A card of the Listings page: the rows between its corners are repeats, all but the first
    // and those that the corners' last edges reach by a float's error.
    PathBuilder card;
    build_rounded_rect_path(card, {96, 331, 554, 550}, 14);
    CoverageRows rows;
    ASSERT_TRUE(rows.start(card.edges, 1920, 1080));
    while (!rows.next_row().empty()) {
    }
    EXPECT_GE(rows.repeated_rows(), 550 - 2 * 14 - 3);
}

TEST(RasterExactnessTest, RunsCoverEachRowOnceAndDifferFromTheirNeighbours) {
    PathBuilder b;
    build_rounded_rect_path(b, {3.3f, 2.5f, 40, 20}, 6);
    CoverageRows rows;
    ASSERT_TRUE(rows.start(b.edges, 64, 64));
    int count = 0;
    for (auto runs = rows.next_row(); !runs.empty(); runs = rows.next_row(), ++count) {
        int32_t at = 0;
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].x, at);
            EXPECT_GT(runs[i].length, 0);
            if (i > 0) {
                EXPECT_NE(runs[i].value, runs[i - 1].value);
            }
            at += runs[i].length;
        }
        EXPECT_EQ(at, rows.width());
    }
    EXPECT_EQ(count, rows.height());
    // The rows of a started raster that ended give nothing more, and a new start begins again.
    EXPECT_TRUE(rows.next_row().empty());
    EXPECT_FALSE(rows.start({}, 64, 64));
}

TEST(PaintExactnessTest, FillsMatchTheReferenceOnRandomScenes) {
    Scene scene(23);
    for (int i = 0; i < 2500; ++i) {
        const int w = 1 + static_cast<int>(scene.word() % 80);
        const int h = 1 + static_cast<int>(scene.word() % 60);
        Canvas fast = scene.canvas(w, h);
        if (scene.chance(0.4)) fast.mask = scene.mask(w, h);
        Canvas reference = fast;
        const uint32_t colour = scene.colour();
        switch (scene.word() % 5) {
            case 0: {
                const auto edges = scene.shape(w, h);
                fill_path(fast, edges, colour);
                reference::fill_path(reference, edges, colour);
                break;
            }
            case 1: {
                const Rect r{scene.uniform(-5, w), scene.uniform(-5, h),
                             scene.uniform(-2, w + 5.0f), scene.uniform(-2, h + 5.0f)};
                const float radius = scene.uniform(0, 15);
                fill_rounded_rect(fast, r, colour, radius);
                reference::fill_rounded_rect(reference, r, colour, radius);
                break;
            }
            case 2: {
                const Rect r{scene.uniform(-5, w), scene.uniform(-5, h), scene.uniform(0, w + 5.0f),
                             scene.uniform(0, h + 5.0f)};
                const float radius = scene.uniform(0, 15), line = scene.uniform(0.2f, 9);
                stroke_rounded_rect(fast, r, colour, radius, line);
                reference::stroke_rounded_rect(reference, r, colour, radius, line);
                break;
            }
            case 3: {
                std::vector<Point> points;
                for (uint32_t n = scene.word() % 6; n > 0; --n)
                    points.push_back({scene.uniform(-5, w + 5.0f), scene.uniform(-5, h + 5.0f)});
                const float line = scene.uniform(0.2f, 6);
                stroke_polyline(fast, points, colour, line);
                reference::stroke_polyline(reference, points, colour, line);
                break;
            }
            default: {
                const float x = scene.uniform(-5, w), y = scene.uniform(0, h),
                            s = scene.uniform(0.2f, 3);
                draw_check_mark(fast, colour, x, y, s);
                reference::draw_check_mark(reference, colour, x, y, s);
            }
        }
        ASSERT_EQ(fast.pixels, reference.pixels)
            << "scene " << i << " colour " << std::hex << colour;
    }
}

TEST(PaintExactnessTest, FullCanvasFillsMatchTheReference) {
    // The cases the panels lean on: a panel over the whole canvas, translucent and opaque,
    // and through a rounded mask.
    Scene scene(5);
    for (uint32_t colour : {0x80FFF2D8u, 0xFF2A3542u, 0x01FFFFFFu, 0xFE010203u, 0x55FFF2D8u}) {
        for (bool masked : {false, true}) {
            Canvas fast = scene.canvas(333, 97);
            if (masked) {
                PathBuilder clip;
                build_rounded_rect_path(clip, {10.5f, 4, 300, 80}, 12);
                fast.mask = fill_polygon(clip.edges, 333, 97);
            }
            Canvas reference = fast;
            fill_rounded_rect(fast, {0, 0, 333, 97}, colour, 24);
            reference::fill_rounded_rect(reference, {0, 0, 333, 97}, colour, 24);
            ASSERT_EQ(fast.pixels, reference.pixels) << std::hex << colour << " masked " << masked;
        }
    }
}

TEST(PaintExactnessTest, BlitsMatchTheReferenceOnRandomScenes) {
    Scene scene(37);
    for (int i = 0; i < 2000; ++i) {
        const int w = 1 + static_cast<int>(scene.word() % 60);
        const int h = 1 + static_cast<int>(scene.word() % 40);
        Canvas fast = scene.canvas(w, h);
        if (scene.chance(0.4)) fast.mask = scene.mask(w, h);
        Canvas reference = fast;
        const int sw = 1 + static_cast<int>(scene.word() % 50);
        const int sh = 1 + static_cast<int>(scene.word() % 30);
        // Runs of opaque and clear words among translucent and broken ones.
        Canvas source = scene.canvas(sw, sh);
        for (size_t p = 0; p < source.pixels.size(); ++p) {
            if (p % 17 < 6) source.pixels[p] |= 0xFF000000u;
            if (p % 23 == 3) source.pixels[p] = 0;
        }
        const int x = static_cast<int>(scene.word() % (w + sw)) - sw / 2;
        const int y = static_cast<int>(scene.word() % (h + sh)) - sh / 2;
        blit_masked(fast, source.pixels, sw, sh, x, y);
        reference::blit_masked(reference, source.pixels, sw, sh, x, y);
        ASSERT_EQ(fast.pixels, reference.pixels) << "scene " << i;
    }
}

// A rounded box somewhere on or beside a canvas of w × h.
Rect random_box(Scene& scene, int w, int h) {
    return {scene.uniform(-8, w * 0.8f), scene.uniform(-8, h * 0.8f), scene.uniform(-1, w * 1.1f),
            scene.uniform(-1, h * 1.1f)};
}

TEST(PaintExactnessTest, AShadowBeneathABoxMatchesTheTwoFillsOfTheReference) {
    // Shadows beside, under and around their boxes, each colour opaque or not, with masks and
    // clip boxes now and then; and the cards of the Listings page at both screen sizes.
    Scene scene(53);
    struct Pair {
        Rect shadow;
        float shadow_radius;
        Rect box;
        float radius;
        int w, h;
    };
    std::vector<Pair> pairs;
    for (int i = 0; i < 2500; ++i) {
        const int w = 1 + static_cast<int>(scene.word() % 90);
        const int h = 1 + static_cast<int>(scene.word() % 70);
        const Rect box = random_box(scene, w, h);
        // Mostly the box moved down a little and grown, as a card's shadow is.
        const Rect shadow = scene.chance(0.7)
                                ? Rect{box.x + scene.uniform(-2, 2), box.y + scene.uniform(0, 12),
                                       box.w + scene.uniform(-1, 3), box.h + scene.uniform(-1, 3)}
                                : random_box(scene, w, h);
        pairs.push_back({shadow, scene.uniform(0, 16), box, scene.uniform(0, 16), w, h});
    }
    for (const float scale : {1.0f, 2.0f}) {
        for (const float x : {96.0f, 683.0f, 1270.0f}) {
            pairs.push_back({{x * scale, 341 * scale, 554 * scale, 552 * scale},
                             15 * scale,
                             {x * scale, 331 * scale, 554 * scale, 550 * scale},
                             14 * scale,
                             static_cast<int>(1920 * scale),
                             static_cast<int>(1080 * scale)});
        }
    }
    for (size_t i = 0; i < pairs.size(); ++i) {
        const Pair& p = pairs[i];
        const bool small = p.w < 100;
        Canvas fast = small ? scene.canvas(p.w, p.h) : *make_canvas(p.w, p.h);
        if (small && scene.chance(0.2)) fast.mask = scene.mask(p.w, p.h);
        if (small && scene.chance(0.2)) {
            fast.clip = PixelBox{static_cast<int32_t>(scene.word() % p.w),
                                 static_cast<int32_t>(scene.word() % p.h), p.w, p.h};
        }
        Canvas reference = fast;
        const uint32_t shadow_colour = small ? scene.colour() : 0x4413051Cu;
        const uint32_t colour =
            small ? (scene.chance(0.6) ? scene.colour() | 0xFF000000u : scene.colour())
                  : 0xFF23182Cu;
        fill_shadowed_rounded_rect(fast, p.shadow, shadow_colour, p.shadow_radius, p.box, colour,
                                   p.radius);
        if (fast.clip) {
            // Outside the clip box nothing changes: the reference paints the whole canvas, and
            // its pixels outside the box are put back.
            Canvas whole = reference;
            reference::fill_shadowed_rounded_rect(whole, p.shadow, shadow_colour, p.shadow_radius,
                                                  p.box, colour, p.radius);
            const PixelBox box = drawable_box(reference);
            for (int32_t y = box.y0; y < box.y1; ++y) {
                for (int32_t x = box.x0; x < box.x1; ++x) {
                    const size_t at = static_cast<size_t>(y) * p.w + x;
                    reference.pixels[at] = whole.pixels[at];
                }
            }
        } else {
            reference::fill_shadowed_rounded_rect(reference, p.shadow, shadow_colour,
                                                  p.shadow_radius, p.box, colour, p.radius);
        }
        ASSERT_EQ(fast.pixels, reference.pixels)
            << "pair " << i << " colours " << std::hex << shadow_colour << " " << colour;
    }
}

TEST(PaintExactnessTest, AFillOverAnUnclearedCanvasGivesTheReferenceOverATransparentOne) {
    // The words the canvas held are anything; the fill writes every pixel as the reference
    // writes it over zeros, inside the shape, around it and where nothing of it lies.
    Scene scene(61);
    for (int i = 0; i < 2500; ++i) {
        const int w = 1 + static_cast<int>(scene.word() % 80);
        const int h = 1 + static_cast<int>(scene.word() % 60);
        Canvas fast = scene.canvas(w, h);
        if (scene.chance(0.15)) fast.mask = scene.mask(w, h);
        if (scene.chance(0.15)) fast.clip = PixelBox{1, 1, w, h};
        Canvas reference = *make_canvas(w, h);
        reference.mask = fast.mask;
        const uint32_t colour = scene.colour();
        std::vector<PathEdge> edges;
        if (scene.chance(0.5)) {
            edges = rounded_rect_outline(random_box(scene, w, h), scene.uniform(0, 20));
        } else {
            edges = scene.shape(w, h);
        }
        fill_path_over_clear(fast, edges, colour);
        reference::fill_path(reference, edges, colour);
        if (fast.clip) {
            // The reference knows no clip box: outside it the cleared canvas stays clear.
            const PixelBox box = drawable_box(fast);
            for (int32_t y = 0; y < h; ++y) {
                for (int32_t x = 0; x < w; ++x) {
                    if (x < box.x0 || x >= box.x1 || y < box.y0 || y >= box.y1) {
                        reference.pixels[static_cast<size_t>(y) * w + x] = 0;
                    }
                }
            }
        }
        ASSERT_EQ(fast.pixels, reference.pixels)
            << "shape " << i << " colour " << std::hex << colour;
    }
}

TEST(PaintExactnessTest, KeptCoverageServesOnlyTheSamePathOnTheSameCanvasSize) {
    // One path again and again, on canvases that cut it differently, and paths that differ from
    // it in one coordinate by a float's step or in a NaN's bits: each fill gives the
    // reference's words, and the same path on the same canvas is rastered once.
    PathBuilder built;
    build_rounded_rect_path(built, {3.25f, 2.5f, 60, 41}, 9);
    const std::vector<PathEdge> path = built.edges;
    std::vector<std::vector<PathEdge>> others;
    for (size_t e : {size_t{0}, path.size() / 2, path.size() - 1}) {
        std::vector<PathEdge> other = path;
        other[e].x1 = std::nextafter(other[e].x1, 1000.0f);
        others.push_back(other);
        other = path;
        other[e].y0 = std::nextafter(other[e].y0, -1000.0f);
        others.push_back(other);
    }
    std::vector<PathEdge> shorter(path.begin(), path.end() - 1);
    others.push_back(shorter);
    std::vector<PathEdge> with_nan = path;
    with_nan.back().x0 = std::numeric_limits<float>::quiet_NaN();
    std::vector<PathEdge> other_nan = with_nan;
    other_nan.back().x0 = -std::numeric_limits<float>::quiet_NaN();
    others.push_back(with_nan);
    others.push_back(other_nan);

    Scene scene(67);
    const std::pair<int, int> sizes[] = {{80, 60}, {80, 30}, {40, 60}, {64, 44}, {80, 60}};
    for (int round = 0; round < 3; ++round) {
        for (const auto& [w, h] : sizes) {
            for (size_t k = 0; k <= others.size(); ++k) {
                const std::vector<PathEdge>& edges = k == 0 ? path : others[k - 1];
                Canvas fast = scene.canvas(w, h);
                Canvas reference = fast;
                fill_path(fast, edges, 0xC0FFF2D8u);
                reference::fill_path(reference, edges, 0xC0FFF2D8u);
                ASSERT_EQ(fast.pixels, reference.pixels)
                    << "round " << round << " canvas " << w << " by " << h << " path " << k;
                // Now and then into the room of an earlier grid, which still holds its values.
                const auto grid = round == 1
                                      ? fill_polygon(edges, w, h, std::vector<float>(17, 0.5f))
                                      : fill_polygon(edges, w, h);
                const auto reference_grid = reference::fill_polygon(edges, w, h);
                ASSERT_EQ(grid.has_value(), reference_grid.has_value());
                if (grid) {
                    ASSERT_EQ(grid->height, reference_grid->height);
                    ASSERT_EQ(grid->values, reference_grid->values) << "path " << k;
                }
            }
        }
    }
    // Four distinct canvas sizes, each with the path and its variants.
    EXPECT_EQ(kept_coverage_records(), 4 * (others.size() + 1));
}

TEST(PaintExactnessTest, KeptCoverageIsForgottenWholeAtItsLimitAndStillExact) {
    // More distinct boxes than the thread keeps: the records are dropped together, and every
    // fill, before and after, gives the reference's words.
    Scene scene(71);
    size_t most = 0;
    for (size_t i = 0; i < kKeptCoverageRecords + 40; ++i) {
        const Rect box{1.0f + static_cast<float>(i % 7), 2, 20.0f + static_cast<float>(i) / 64.0f,
                       12};
        Canvas fast = scene.canvas(32, 16);
        Canvas reference = fast;
        fill_rounded_rect(fast, box, 0x80FF7882u, 4);
        reference::fill_rounded_rect(reference, box, 0x80FF7882u, 4);
        ASSERT_EQ(fast.pixels, reference.pixels) << "box " << i;
        most = std::max(most, kept_coverage_records());
    }
    EXPECT_EQ(most, kKeptCoverageRecords);
    EXPECT_LT(kept_coverage_records(), 100u);
}

TEST(PaintExactnessTest, KeptOutlinesServeOnlyTheSameBoxRadiusAndLineWidth) {
    // One rectangle filled and outlined again and again with radii and line widths a float's
    // step apart, and rectangles a step apart, each time against the reference.
    const Rect box{4.5f, 3.25f, 50, 30};
    const float step = std::nextafter(6.0f, 7.0f);
    const std::vector<Rect> boxes = {box,
                                     {std::nextafter(box.x, 9.0f), box.y, box.w, box.h},
                                     {box.x, box.y, box.w, std::nextafter(box.h, 99.0f)},
                                     {box.x + 0.5f, box.y, box.w, box.h},
                                     {box.x, box.y + 0.25f, box.w, box.h},
                                     {box.x, box.y, box.w - 3, box.h},
                                     {box.x, box.y, box.w, box.h - 7}};
    Scene scene(73);
    for (int round = 0; round < 2; ++round) {
        for (const Rect& r : boxes) {
            for (const float radius : {6.0f, step, 0.0f, 12.0f}) {
                for (const float line : {0.0f, 1.0f, 1.3f, 4.0f}) {
                    Canvas fast = scene.canvas(64, 40);
                    Canvas reference = fast;
                    if (line == 0.0f) {
                        fill_rounded_rect(fast, r, 0x90FF7882u, radius);
                        reference::fill_rounded_rect(reference, r, 0x90FF7882u, radius);
                    } else {
                        stroke_rounded_rect(fast, r, 0x90FF7882u, radius, line);
                        reference::stroke_rounded_rect(reference, r, 0x90FF7882u, radius, line);
                    }
                    ASSERT_EQ(fast.pixels, reference.pixels)
                        << "round " << round << " radius " << radius << " line " << line;
                }
            }
        }
    }
}

}  // namespace
}  // namespace marrowick
