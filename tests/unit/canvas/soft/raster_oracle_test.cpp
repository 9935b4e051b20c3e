// The coverage raster against FreeType's own outline rasterizer on the same random polygons.
//
// FreeType's gray rasterizer computes the exact area of each pixel (in steps of 1/255); ours is
// exact along each of four sub-scanlines per pixel row and takes each as a quarter of the
// pixel. For straight edges the two agree wherever the covered width changes linearly from
// top to bottom of a pixel; they differ most where an edge runs nearly horizontally between
// two sub-scanlines, by up to an eighth of the pixel. The stated bounds: at most 0.13 per
// pixel (an eighth plus FreeType's step), and under 0.5 % on average over the pixels that
// either rasterizer touches (about 0.13 % is seen).
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "canvas/soft/point.hpp"
#include "canvas/soft/raster.hpp"
#include "canvas/soft/reference/raster.hpp"

namespace marrowick {
namespace {

constexpr int kSize = 48;
constexpr float kMostPerPixel = 0.13f;
constexpr double kMostOnAverage = 0.005;

using Contour = std::vector<Point>;

// A star-shaped (so simple) polygon about (cx, cy): 5 to 12 points at jittered, evenly spread
// angles and random radii in [inner, outer], on the 1/64 grid that FreeType's outlines use,
// clockwise or anticlockwise on screen. Every point of the disc of radius 0.4 × inner about
// the centre lies inside it.
Contour random_star(std::mt19937& random, float cx, float cy, float inner, float outer,
                    bool clockwise) {
    std::uniform_int_distribution<int> count(5, 12);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const int n = count(random);
    const float step = 2.0f * std::numbers::pi_v<float> / static_cast<float>(n);
    Contour contour;
    for (int i = 0; i < n; ++i) {
        const float angle = (static_cast<float>(i) + 0.8f * (unit(random) - 0.5f)) * step;
        const float radius = inner + (outer - inner) * unit(random);
        const float x = std::round((cx + radius * std::cos(angle)) * 64.0f) / 64.0f;
        const float y = std::round((cy + radius * std::sin(angle)) * 64.0f) / 64.0f;
        contour.push_back({x, y});
    }
    if (!clockwise) std::reverse(contour.begin(), contour.end());
    return contour;
}

std::vector<PathEdge> edges_of(const std::vector<Contour>& contours) {
    std::vector<PathEdge> edges;
    for (const Contour& c : contours) {
        for (size_t i = 0; i < c.size(); ++i) {
            const Point a = c[i];
            const Point b = c[(i + 1) % c.size()];
            edges.push_back({a.x, a.y, b.x, b.y});
        }
    }
    return edges;
}

// FreeType's coverage of the contours on a kSize × kSize canvas, as values in [0, 1].
std::vector<float> freetype_coverage(FT_Library library, const std::vector<Contour>& contours) {
    std::vector<FT_Vector> points;
    std::vector<char> tags;
    std::vector<short> ends;
    for (const Contour& c : contours) {
        for (Point p : c) {
            // FreeType's y runs upwards from the bitmap's bottom row.
            points.push_back({std::lround(p.x * 64.0f), std::lround((kSize - p.y) * 64.0f)});
            tags.push_back(FT_CURVE_TAG_ON);
        }
        ends.push_back(static_cast<short>(points.size() - 1));
    }
    FT_Outline outline{};
    outline.n_contours = static_cast<short>(ends.size());
    outline.n_points = static_cast<short>(points.size());
    outline.points = points.data();
    outline.tags = tags.data();
    outline.contours = ends.data();
    outline.flags = FT_OUTLINE_NONE;  // non-zero winding

    std::vector<unsigned char> buffer(kSize * kSize, 0);
    FT_Bitmap bitmap{};
    bitmap.rows = kSize;
    bitmap.width = kSize;
    bitmap.pitch = kSize;
    bitmap.buffer = buffer.data();
    bitmap.num_grays = 256;
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    EXPECT_EQ(FT_Outline_Get_Bitmap(library, &outline, &bitmap), 0);
    std::vector<float> values(buffer.size());
    for (size_t i = 0; i < buffer.size(); ++i)
        values[i] = buffer[i] / 255.0f;
    return values;
}

// Both of our rasters: the streaming one and the reference.
using Raster = std::optional<Coverage> (*)(std::span<const PathEdge>, int32_t, int32_t);
constexpr Raster kRasters[] = {fill_polygon, reference::fill_polygon};

std::vector<float> our_coverage(const std::vector<Contour>& contours, Raster raster) {
    std::vector<float> values(kSize * kSize, 0.0f);
    auto grid = raster(edges_of(contours), kSize, kSize);
    if (!grid) return values;
    for (int r = 0; r < grid->height; ++r) {
        for (int c = 0; c < grid->width; ++c) {
            values[(grid->y + r) * kSize + grid->x + c] = grid->values[r * grid->width + c];
        }
    }
    return values;
}

class RasterOracleTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(FT_Init_FreeType(&library_), 0); }
    void TearDown() override { FT_Done_FreeType(library_); }
    FT_Library library_ = nullptr;
};

TEST_F(RasterOracleTest, RandomPolygonsMatchFreeType) {
    std::mt19937 random(20240611);
    std::uniform_real_distribution<float> centre(-4.0f, kSize + 4.0f);
    std::uniform_real_distribution<float> reach(3.0f, 30.0f);
    float worst = 0.0f;
    double total = 0.0;
    long touched = 0;
    for (int shape = 0; shape < 1000; ++shape) {
        const bool clockwise = shape % 2 == 0;
        const float cx = centre(random);
        const float cy = centre(random);
        const float outer = reach(random);
        std::vector<Contour> contours{random_star(random, cx, cy, outer * 0.5f, outer, clockwise)};
        // Every third shape gets a hole: a smaller star of the other direction inside.
        if (shape % 3 == 0) {
            contours.push_back(
                random_star(random, cx, cy, outer * 0.08f, outer * 0.18f, !clockwise));
        }
        const std::vector<float> theirs = freetype_coverage(library_, contours);
        const std::vector<float> ours = our_coverage(contours, kRasters[0]);
        ASSERT_EQ(our_coverage(contours, kRasters[1]), ours) << "shape " << shape;
        for (size_t i = 0; i < ours.size(); ++i) {
            if (ours[i] == 0.0f && theirs[i] == 0.0f) continue;
            const float difference = std::fabs(ours[i] - theirs[i]);
            ASSERT_LE(difference, kMostPerPixel)
                << "shape " << shape << " pixel " << i % kSize << "," << i / kSize << ": ours "
                << ours[i] << ", FreeType " << theirs[i];
            worst = std::max(worst, difference);
            total += difference;
            ++touched;
        }
    }
    ASSERT_GT(touched, 0);
    const double average = total / static_cast<double>(touched);
    EXPECT_LT(average, kMostOnAverage);
    RecordProperty("worst_difference", std::to_string(worst));
    RecordProperty("average_difference", std::to_string(average));
    std::printf("largest difference %.4f, average %.5f over %ld pixels\n", worst, average, touched);
}

TEST_F(RasterOracleTest, AxisAlignedShapesOnQuarterPixelsAgreeExactly) {
    // Horizontal edges on sub-scanline boundaries leave nothing to sampling: both are exact.
    const std::vector<Contour> shapes[] = {
        {{{4, 4}, {20.5f, 4}, {20.5f, 30.25f}, {4, 30.25f}}},
        {{{3.75f, 2.5f}, {3.75f, 40}, {44.25f, 40}, {44.25f, 2.5f}}},  // the other direction
        {{{-10, 10}, {30, 10}, {30, 60}, {-10, 60}},
         {{5, 20}, {5, 30.5f}, {15.25f, 30.5f}, {15.25f, 20}}},
    };
    for (const auto& contours : shapes) {
        const std::vector<float> theirs = freetype_coverage(library_, contours);
        for (Raster raster : kRasters) {
            const std::vector<float> ours = our_coverage(contours, raster);
            for (size_t i = 0; i < ours.size(); ++i) {
                ASSERT_NEAR(ours[i], theirs[i], 1.5f / 255.0f)
                    << "pixel " << i % kSize << "," << i / kSize;
            }
        }
    }
}

}  // namespace
}  // namespace marrowick
