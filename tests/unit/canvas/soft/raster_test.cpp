#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "canvas/soft/path_builder.hpp"
#include "canvas/soft/raster.hpp"
#include "canvas/soft/rounded_rect_path.hpp"

namespace marrowick {
namespace {

// A closed polygon through the points, in the order given.
std::vector<PathEdge> polygon(std::initializer_list<Point> points) {
    PathBuilder builder;
    for (Point p : points)
        line_to(builder, p);
    close_path(builder);
    return builder.edges;
}

std::vector<PathEdge> reversed(std::vector<PathEdge> edges) {
    for (PathEdge& e : edges)
        e = {e.x1, e.y1, e.x0, e.y0};
    return edges;
}

std::vector<PathEdge> square(float x0, float y0, float x1, float y1) {
    return polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

float cell(const Coverage& c, int column, int row) {
    return c.values[static_cast<size_t>(row) * c.width + column];
}

TEST(RasterTest, NothingWithoutEdgesOrOutsideTheCanvas) {
    EXPECT_FALSE(fill_polygon({}, 100, 100));
    const std::vector<PathEdge> outside[] = {
        square(-20, 10, -5, 20),   // left
        square(100, 10, 120, 20),  // right
        square(10, -30, 20, -1),   // above
        square(10, 100, 20, 140),  // below
        square(10, 10, 20, 20),    // on a canvas with no width
    };
    for (size_t i = 0; i < std::size(outside); ++i) {
        EXPECT_FALSE(fill_polygon(outside[i], i == 4 ? 0 : 100, 100)) << "case " << i;
    }
}

TEST(RasterTest, SquaresOnWholeAndHalfPixels) {
    struct Case {
        std::vector<PathEdge> edges;
        int x, y, width, height;
        float first_column;  // every other cell is 1
    };
    const Case cases[] = {
        {square(10, 10, 20, 20), 10, 10, 10, 10, 1.0f},
        {reversed(square(10, 10, 20, 20)), 10, 10, 10, 10, 1.0f},
        {square(10.5f, 10, 20, 20), 10, 10, 10, 10, 0.5f},
        {square(-5, -5, 5, 5), 0, 0, 5, 5, 1.0f},
    };
    for (const Case& c : cases) {
        auto grid = fill_polygon(c.edges, 100, 100);
        ASSERT_TRUE(grid);
        EXPECT_EQ(grid->x, c.x);
        EXPECT_EQ(grid->y, c.y);
        ASSERT_EQ(grid->width, c.width);
        ASSERT_EQ(grid->height, c.height);
        for (int r = 0; r < c.height; ++r) {
            for (int col = 0; col < c.width; ++col) {
                EXPECT_EQ(cell(*grid, col, r), col == 0 ? c.first_column : 1.0f)
                    << "cell " << col << "," << r;
            }
        }
    }
}

TEST(RasterTest, PartialRowsAreSampledOnFourSubScanlines) {
    // Top at 10.5: the sub-scanlines at .625 and .875 of row 10 are inside.
    auto half = fill_polygon(square(2, 10.5f, 4, 12), 20, 20);
    ASSERT_TRUE(half);
    ASSERT_EQ(half->height, 2);
    EXPECT_EQ(cell(*half, 0, 0), 0.5f);
    EXPECT_EQ(cell(*half, 0, 1), 1.0f);
    // Top at 10.2 still reaches every sub-scanline of row 10 but the first.
    auto near = fill_polygon(square(2, 10.2f, 4, 11), 20, 20);
    ASSERT_TRUE(near);
    EXPECT_EQ(cell(*near, 1, 0), 0.75f);
    // A span inside one pixel: exact horizontal coverage.
    auto thin = fill_polygon(square(3.25f, 0, 3.75f, 1), 20, 20);
    ASSERT_TRUE(thin);
    ASSERT_EQ(thin->width, 1);
    EXPECT_EQ(cell(*thin, 0, 0), 0.5f);
    // A span from the middle of one pixel to the middle of the next.
    auto across = fill_polygon(square(3.5f, 0, 4.5f, 1), 20, 20);
    ASSERT_TRUE(across);
    ASSERT_EQ(across->width, 2);
    EXPECT_EQ(cell(*across, 0, 0), 0.5f);
    EXPECT_EQ(cell(*across, 1, 0), 0.5f);
}

TEST(RasterTest, GridIsClippedToTheCanvas) {
    auto grid = fill_polygon(square(90, 95, 110.5f, 130), 100, 100);
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->x, 90);
    EXPECT_EQ(grid->y, 95);
    EXPECT_EQ(grid->width, 10);
    EXPECT_EQ(grid->height, 5);
    for (float v : grid->values)
        EXPECT_EQ(v, 1.0f);
}

TEST(RasterTest, NonZeroWindingAcrossContours) {
    // The same contour twice in the same direction counts once.
    std::vector<PathEdge> twice = square(0, 0, 10, 10);
    const auto again = square(0, 0, 10, 10);
    twice.insert(twice.end(), again.begin(), again.end());
    // Two overlapping squares of the same direction.
    std::vector<PathEdge> overlap = square(0, 0, 6, 10);
    const auto second = square(4, 0, 10, 10);
    overlap.insert(overlap.end(), second.begin(), second.end());
    // A single contour that runs round the square twice (crossing itself).
    const auto looped =
        polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0.5f}, {10, 0.5f}, {10, 10}, {0, 10}});
    for (const auto& edges : {twice, overlap, looped}) {
        auto grid = fill_polygon(edges, 20, 20);
        ASSERT_TRUE(grid);
        for (float v : grid->values)
            EXPECT_LE(v, 1.0f);
        EXPECT_EQ(cell(*grid, 5, 5), 1.0f);
    }
    // An outer contour with a reversed inner one leaves a ring.
    std::vector<PathEdge> ring = square(0, 0, 10, 10);
    const auto hole = reversed(square(2, 2, 8, 8));
    ring.insert(ring.end(), hole.begin(), hole.end());
    auto grid = fill_polygon(ring, 20, 20);
    ASSERT_TRUE(grid);
    for (int r = 0; r < 10; ++r) {
        for (int c = 0; c < 10; ++c) {
            const bool inside = r >= 2 && r < 8 && c >= 2 && c < 8;
            EXPECT_EQ(cell(*grid, c, r), inside ? 0.0f : 1.0f) << c << "," << r;
        }
    }
    // The same hole in the same direction as the outer contour fills it instead.
    std::vector<PathEdge> doubled = square(0, 0, 10, 10);
    const auto inner = square(2, 2, 8, 8);
    doubled.insert(doubled.end(), inner.begin(), inner.end());
    EXPECT_EQ(cell(*fill_polygon(doubled, 20, 20), 5, 5), 1.0f);
}

TEST(RasterTest, BrokenCoordinatesStayInRange) {
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    std::vector<PathEdge> edges = square(2, 2, 8, 8);
    edges.push_back({kNan, 3, 5, 6});
    edges.push_back({1, kNan, 7, 4});
    edges.push_back({-kInf, 4, kInf, 5});
    edges.push_back({3e38f, -3e38f, -3e38f, 3e38f});
    auto grid = fill_polygon(edges, 16, 16);
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->width, 16);
    EXPECT_EQ(grid->height, 16);
    for (float v : grid->values) {
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
    }
    // Edges made only of NaN have no bounding box.
    const PathEdge lost[] = {{kNan, kNan, kNan, kNan}};
    EXPECT_FALSE(fill_polygon(lost, 16, 16));
}

TEST(RoundedRectPathTest, RadiusAndSegmentsPerCorner) {
    struct Case {
        Rect rect;
        float radius;
        float used;
        int segments;
    };
    const Case cases[] = {
        {{0, 0, 100, 40}, 0.0f, 0.01f, 2},
        {{0, 0, 100, 40}, 1000.0f, 20.0f, 30},
        {{0, 0, 100, 100}, 30.0f, 30.0f, 32},  // 1.5 × 30 = 45 is capped
        {{0, 0, 100, 40}, 4.0f, 4.0f, 6},
        {{0, 0, 100, 40}, std::numeric_limits<float>::quiet_NaN(), 0.01f, 2},
        {{0, 0, 0, 0}, 5.0f, 0.01f, 2},
    };
    for (const Case& c : cases) {
        const RoundedCorners corners = rounded_corners(c.rect, c.radius);
        EXPECT_FLOAT_EQ(corners.radius, c.used) << c.rect.w << "x" << c.rect.h << " r " << c.radius;
        EXPECT_EQ(corners.segments, c.segments) << c.rect.w << "x" << c.rect.h << " r " << c.radius;
    }
}

// Twice the signed area (positive for clockwise on screen, y downwards).
float twice_signed_area(const std::vector<PathEdge>& edges) {
    double sum = 0;
    for (const PathEdge& e : edges)
        sum += double(e.x0) * e.y1 - double(e.x1) * e.y0;
    return static_cast<float>(sum);
}

TEST(RoundedRectPathTest, ContourIsClosedClockwiseAndWithoutEmptyEdges) {
    struct Case {
        Rect rect;
        float radius;
    };
    const Case cases[] = {
        {{10, 20, 100, 40}, 0.0f}, {{10, 20, 100, 40}, 1000.0f}, {{0, 0, 40, 40}, 20.0f},
        {{5, 5, 100, 100}, 30.0f}, {{3.5f, 7.25f, 13, 9}, 2.5f},
    };
    for (const Case& c : cases) {
        PathBuilder builder;
        build_rounded_rect_path(builder, c.rect, c.radius);
        const auto& edges = builder.edges;
        const RoundedCorners corners = rounded_corners(c.rect, c.radius);
        ASSERT_FALSE(edges.empty());
        EXPECT_LE(edges.size(), static_cast<size_t>(4 * corners.segments + 4));
        EXPECT_FALSE(builder.start || builder.current);
        // It starts at the top of the left side and each edge starts where the last ended.
        EXPECT_FLOAT_EQ(edges.front().x0, c.rect.x);
        EXPECT_FLOAT_EQ(edges.front().y0, c.rect.y + corners.radius);
        for (size_t i = 0; i < edges.size(); ++i) {
            const PathEdge& e = edges[i];
            const PathEdge& next = edges[(i + 1) % edges.size()];
            EXPECT_TRUE(e.x0 != e.x1 || e.y0 != e.y1) << "empty edge " << i;
            EXPECT_EQ(e.x1, next.x0);
            EXPECT_EQ(e.y1, next.y0);
        }
        // Clockwise, with about the area of the rounded rectangle.
        const float r = corners.radius;
        const float area = c.rect.w * c.rect.h - (4.0f - std::numbers::pi_v<float>)*r * r;
        EXPECT_NEAR(twice_signed_area(edges) / 2.0f, area, area * 0.01f);
    }
    // Radius 0 on 100 × 40: three points per corner and the four sides, nothing repeated.
    PathBuilder sharp;
    build_rounded_rect_path(sharp, {0, 0, 100, 40}, 0.0f);
    EXPECT_EQ(sharp.edges.size(), 12u);
}

TEST(PathBuilderTest, RepeatedPointsAddNothingAndNanDiffers) {
    PathBuilder builder;
    line_to(builder, {1, 1});
    line_to(builder, {1, 1});
    EXPECT_TRUE(builder.edges.empty());
    line_to(builder, {4, 1});
    line_to(builder, {std::numeric_limits<float>::quiet_NaN(), 1});
    EXPECT_EQ(builder.edges.size(), 2u);
    close_path(builder);
    EXPECT_EQ(builder.edges.size(), 3u);  // back to (1, 1)
    EXPECT_FALSE(builder.start || builder.current);
    close_path(builder);  // no open contour: nothing
    EXPECT_EQ(builder.edges.size(), 3u);
    // A contour that ends on its start needs no closing edge.
    PathBuilder loop;
    for (Point p : {Point{0, 0}, Point{2, 0}, Point{2, 2}, Point{0, 0}})
        line_to(loop, p);
    close_path(loop);
    EXPECT_EQ(loop.edges.size(), 3u);
}

}  // namespace
}  // namespace marrowick
