// The tests on a lot outline: inside with the height window and the margin, the outline's
// validity, the bare polygon test, footprints, the distance to the lot line, nearness and the
// sampled overhang of a footprint.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <mutex>

#include "lots/lot_geometry.hpp"
#include "lots/lots_table.hpp"

namespace {

using marrowick::LotEntries;
using marrowick::Vector3;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

LotEntries lot_of(std::vector<Vector3> corners) {
    LotEntries lot;
    lot.corners = std::move(corners);
    return lot;
}

// The square of 10 m at height 0.
const LotEntries kSquare = lot_of({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});

// An L: the square without its quarter x > 5, y > 5.
const LotEntries kEll =
    lot_of({{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {5, 5, 0}, {5, 10, 0}, {0, 10, 0}});

TEST(PointInLot, TheHeightWindowAndTheMargin) {
    struct Case {
        Vector3 p;
        float margin;
        bool in;
    };
    const Case cases[] = {
        {{5, 5, 1}, 0, true},     {{5, 5, 30}, 0, true},         {{5, 5, 30.5f}, 0, false},
        {{5, 5, -3}, 0, true},    {{5, 5, -3.01f}, 0, false},    {{1, 5, 0}, 2, false},
        {{2, 5, 0}, 2, false},                            // at the margin is within it
        {{3, 5, 0}, 2, true},     {{0, 5, 0}, 0, false},  // on the lot line
        {{15, 5, 0}, 0, false},   {{5, 5, 0}, -0.5f, false},     {{5, 5, 0}, kNaN, false},
        {{kNaN, 5, 0}, 0, false}, {{5, 5, kInfinity}, 0, false}, {{7, 7, 0}, 0, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(marrowick::point_in_lot(kSquare, c.p, c.margin), c.in)
            << c.p.x << " " << c.p.y << " " << c.p.z << " margin " << c.margin;
    }
    EXPECT_FALSE(marrowick::point_in_lot(kEll, {7, 7, 0}, 0)) << "the notch";
    EXPECT_TRUE(marrowick::point_in_lot(kEll, {7, 3, 0}, 0));
}

TEST(PointInLot, TheWindowRunsFromTheLowestCornerToTheHighestAndPassesOverNaN) {
    const LotEntries sloped = lot_of({{0, 0, 2}, {10, 0, kNaN}, {10, 10, 8}, {0, 10, 5}});
    // A NaN height makes the outline invalid, but the unchecked test still has a window.
    EXPECT_TRUE(marrowick::point_in_lot_unchecked(sloped, {5, 5, -1}));
    EXPECT_FALSE(marrowick::point_in_lot_unchecked(sloped, {5, 5, -1.1f}));
    EXPECT_TRUE(marrowick::point_in_lot_unchecked(sloped, {5, 5, 38}));
    EXPECT_FALSE(marrowick::point_in_lot_unchecked(sloped, {5, 5, 38.1f}));
    EXPECT_FALSE(marrowick::point_in_lot(sloped, {5, 5, 5}, 0));
}

TEST(PointInLot, TheUncheckedTestNeedsOnlyThreeCorners) {
    // A bow-tie is no valid outline, yet the crossing test still answers on it.
    const LotEntries bow_tie = lot_of({{0, 0, 0}, {10, 10, 0}, {10, 0, 0}, {0, 10, 0}});
    EXPECT_TRUE(marrowick::point_in_lot_unchecked(bow_tie, {8, 5, 0}));
    EXPECT_FALSE(marrowick::point_in_lot(bow_tie, {8, 5, 0}, 0));
    EXPECT_TRUE(marrowick::point_in_lot_unchecked(kSquare, {0.0001f, 5, 0})) << "no margin";
    EXPECT_FALSE(marrowick::point_in_lot_unchecked(lot_of({{0, 0, 0}, {10, 0, 0}}), {5, 0, 0}));
}

// Four lots of 10 m in a square of 20 m: a point on a line that two of them share lies in the
// one on its side of greater y, or of greater x; the middle corner in the lot beyond both.
TEST(PointInLot, ALineBetweenTwoLotsBelongsToTheLotAboveOrRightOfIt) {
    const LotEntries lower_left = kSquare;
    const LotEntries upper_left = lot_of({{0, 10, 0}, {10, 10, 0}, {10, 20, 0}, {0, 20, 0}});
    const LotEntries lower_right = lot_of({{10, 0, 0}, {20, 0, 0}, {20, 10, 0}, {10, 10, 0}});
    const LotEntries upper_right = lot_of({{10, 10, 0}, {20, 10, 0}, {20, 20, 0}, {10, 20, 0}});
    const LotEntries* lots[] = {&lower_left, &upper_left, &lower_right, &upper_right};
    const char* names[] = {"lower left", "upper left", "lower right", "upper right"};
    struct Case {
        Vector3 p;
        const char* lot;
    };
    const Case cases[] = {
        {{5, 10, 0}, "upper left"},   {{15, 10, 0}, "upper right"}, {{10, 5, 0}, "lower right"},
        {{10, 15, 0}, "upper right"}, {{10, 10, 0}, "upper right"}, {{0, 0, 0}, "lower left"},
        {{5, 0, 0}, "lower left"},    {{0, 5, 0}, "lower left"},    {{5, 5, 0}, "lower left"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> holding;
        for (size_t i = 0; i < std::size(lots); ++i) {
            if (marrowick::point_in_lot_unchecked(*lots[i], c.p)) holding.push_back(names[i]);
        }
        EXPECT_THAT(holding, ::testing::ElementsAre(c.lot)) << c.p.x << " " << c.p.y;
    }
    // The outer lines of the square belong to none of them.
    for (const Vector3& p : {Vector3{20, 5, 0}, Vector3{5, 20, 0}, Vector3{20, 20, 0}}) {
        for (const LotEntries* lot : lots)
            EXPECT_FALSE(marrowick::point_in_lot_unchecked(*lot, p)) << p.x << " " << p.y;
    }
}

TEST(LotOutline, WhichOutlinesAreValid) {
    struct Case {
        const char* what;
        std::vector<Vector3> corners;
        bool valid;
    };
    const Case cases[] = {
        {"the square", kSquare.corners, true},
        {"the square turned the other way", {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}}, true},
        {"an L", kEll.corners, true},
        {"a triangle", {{0, 0, 0}, {4, 0, 0}, {0, 3, 0}}, true},
        {"two corners", {{0, 0, 0}, {4, 0, 0}}, false},
        {"a bow-tie", {{0, 0, 0}, {10, 10, 0}, {10, 0, 0}, {0, 10, 0}}, false},
        {"the last corner repeats the first",
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}},
         false},
        {"a corner repeated", {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 10, 0}}, false},
        {"all corners on a line", {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}, false},
        {"a corner that touches a far edge",
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {5, 0, 0}, {0, 10, 0}},
         false},
        {"an edge that runs back along an earlier one",
         {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {10, 2, 0}, {0, 5, 0}},
         false},
        {"too small an area", {{0, 0, 0}, {0.0001f, 0, 0}, {0, 0.0001f, 0}}, false},
        {"a NaN height", {{0, 0, kNaN}, {10, 0, 0}, {0, 10, 0}}, false},
        {"an infinite corner", {{0, 0, 0}, {kInfinity, 0, 0}, {0, 10, 0}}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(marrowick::is_lot_outline_valid(c.corners), c.valid) << c.what;
    }
}

TEST(EdgesTouch, CrossingTouchingAndApart) {
    struct Case {
        Vector3 p, q, r, s;
        bool touch;
    };
    const Case cases[] = {
        {{0, 0, 0}, {10, 10, 0}, {0, 10, 0}, {10, 0, 0}, true},   // crossing
        {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 5, 0}, true},    // meeting at an end
        {{0, 0, 0}, {10, 0, 0}, {5, 0, 0}, {15, 0, 0}, true},     // collinear, overlapping
        {{0, 0, 0}, {10, 0, 0}, {11, 0, 0}, {15, 0, 0}, false},   // collinear, apart
        {{0, 0, 0}, {10, 0, 0}, {0, 1, 0}, {10, 1, 0}, false},    // parallel
        {{0, 0, 0}, {10, 0, 0}, {5, 1, 0}, {5, 0.5f, 0}, false},  // pointing at it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(marrowick::edges_touch(c.p, c.q, c.r, c.s), c.touch)
            << c.r.x << " " << c.r.y << " - " << c.s.x << " " << c.s.y;
        EXPECT_EQ(marrowick::edges_touch(c.r, c.s, c.p, c.q), c.touch) << "either way round";
    }
}

TEST(PointInPolygon, InsideOrWithinTheMarginOfAnEdge) {
    const std::vector<Vector3>& square = kSquare.corners;
    EXPECT_TRUE(marrowick::point_in_polygon(square, {5, 5, 0}, 0));
    EXPECT_TRUE(marrowick::point_in_polygon(square, {12, 5, 0}, 2)) << "at the margin";
    EXPECT_FALSE(marrowick::point_in_polygon(square, {12.01f, 5, 0}, 2));
    EXPECT_FALSE(marrowick::point_in_polygon(square, {12, 5, 31}, 2)) << "above the window";
    EXPECT_FALSE(marrowick::point_in_polygon(square, {5, 5, 31}, 0));
    EXPECT_FALSE(
        marrowick::point_in_polygon(std::vector<Vector3>{{0, 0, 0}, {10, 0, 0}}, {5, 0, 0}, 1));
    // Repeated corners give edges of no length: the test takes them as a point and finds no NaN.
    const std::vector<Vector3> repeated{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    EXPECT_TRUE(marrowick::point_in_polygon(repeated, {0.5f, 0, 0}, 1));
    EXPECT_FALSE(marrowick::point_in_polygon(repeated, {1.5f, 0, 0}, 1));
}

TEST(FootprintInLot, EveryCornerInsideAndNoEdgeAcrossTheLine) {
    using Footprint = std::array<Vector3, 4>;
    const Footprint inside{{{1, 1, 0}, {4, 1, 0}, {4, 4, 0}, {1, 4, 0}}};
    EXPECT_TRUE(marrowick::is_footprint_in_lot(kSquare, inside));
    EXPECT_TRUE(marrowick::is_footprint_in_lot(kEll, inside));
    const Footprint over_the_line{{{8, 1, 0}, {11, 1, 0}, {11, 4, 0}, {8, 4, 0}}};
    EXPECT_FALSE(marrowick::is_footprint_in_lot(kSquare, over_the_line));
    // Across the L's notch: all four corners stand on the lot, one edge crosses the notch.
    const Footprint across_the_notch{{{4, 6, 0}, {4.5f, 6, 0}, {6, 4, 0}, {6, 3, 0}}};
    for (const Vector3& corner : across_the_notch)
        ASSERT_TRUE(marrowick::point_in_lot(kEll, corner, 0));
    EXPECT_FALSE(marrowick::is_footprint_in_lot(kEll, across_the_notch));
}

TEST(DistanceToLotEdge, ZeroInsideTheNearestEdgeOutside) {
    EXPECT_EQ(marrowick::distance_to_lot_edge(kSquare, {15, 5, 0}), 5);
    EXPECT_EQ(marrowick::distance_to_lot_edge(kSquare, {5, 5, 0}), 0);
    EXPECT_EQ(marrowick::distance_to_lot_edge(kSquare, {5, 5, 500}), 0) << "x and y only";
    EXPECT_FLOAT_EQ(marrowick::distance_to_lot_edge(kSquare, {13, 14, 0}), 5);
    EXPECT_FLOAT_EQ(marrowick::distance_to_lot_edge(kEll, {7, 7, 0}), 2);
    EXPECT_EQ(marrowick::distance_to_lot_edge(LotEntries{}, {0, 0, 0}), kInfinity);
    // One corner gives an edge of no length, which is passed over; two give a segment.
    EXPECT_EQ(marrowick::distance_to_lot_edge(lot_of({{0, 0, 0}}), {3, 4, 0}), kInfinity);
    EXPECT_EQ(marrowick::distance_to_lot_edge(lot_of({{0, 0, 0}, {10, 0, 0}}), {5, 3, 0}), 3);
}

class LotsOfKeys : public ::testing::Test {
protected:
    static void install(uint32_t key, const std::vector<Vector3>& corners) {
        auto& table = marrowick::lots_table();
        std::unique_lock lock(table.lock);
        for (const Vector3& corner : corners)
            table.rows.push_back({key, marrowick::LotRowKind::Corner, false, corner});
    }
    void SetUp() override {
        install(1, kSquare.corners);
        install(2, {{0, 0, 0}, {10, 10, 0}, {10, 0, 0}, {0, 10, 0}});
    }
};

TEST_F(LotsOfKeys, NearALotIsOnItOrWithin120MetresOfAnEdge) {
    EXPECT_TRUE(marrowick::is_near_lot(1, {5, 5, 0}));
    EXPECT_TRUE(marrowick::is_near_lot(1, {130, 5, 0}));
    EXPECT_FALSE(marrowick::is_near_lot(1, {130.5f, 5, 0}));
    EXPECT_TRUE(marrowick::is_near_lot(1, {130, 5, 900})) << "the distance is on x and y";
    EXPECT_FALSE(marrowick::is_near_lot(2, {5, 5, 0})) << "no valid outline";
    EXPECT_FALSE(marrowick::is_near_lot(3, {5, 5, 0})) << "no lot";
}

TEST_F(LotsOfKeys, OnAPropertysLotWithoutMargin) {
    EXPECT_TRUE(marrowick::is_point_on_property_lot(1, {0.01f, 5, 0}));
    EXPECT_FALSE(marrowick::is_point_on_property_lot(1, {0, 5, 0}));
    EXPECT_FALSE(marrowick::is_point_on_property_lot(1, {5, 5, 31}));
    EXPECT_FALSE(marrowick::is_point_on_property_lot(2, {8, 5, 0}));
}

TEST(FootprintOverhang, FourSamplesAMetreFromOneTo400) {
    struct Case {
        float length;
        size_t samples;
    };
    const Case cases[] = {{0, 1},     {0.1f, 1},     {0.25f, 1},  {0.26f, 2},       {2.5f, 10},
                          {100, 400}, {100.1f, 400}, {1e6f, 400}, {kInfinity, 400}, {kNaN, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(marrowick::count_edge_samples(c.length), c.samples) << c.length;
    }
}

TEST(FootprintOverhang, TheFarthestSamplePastTheLine) {
    const std::array<Vector3, 4> inside{{{1, 1, 0}, {4, 1, 0}, {4, 4, 0}, {1, 4, 0}}};
    EXPECT_EQ(marrowick::max_footprint_overhang(kSquare, inside), 0);
    const std::array<Vector3, 4> past{{{8, 1, 0}, {12, 1, 0}, {12, 4, 0}, {8, 4, 0}}};
    EXPECT_EQ(marrowick::max_footprint_overhang(kSquare, past), 2);
    // Over the L's notch only the middle of an edge lies off the lot: the samples find it.
    const std::array<Vector3, 4> over_the_notch{{{4, 9, 0}, {9, 4, 0}, {4, 4, 0}, {4, 4, 0}}};
    EXPECT_NEAR(marrowick::max_footprint_overhang(kEll, over_the_notch), 1.4138f, 0.001f);
    EXPECT_EQ(marrowick::max_footprint_overhang(LotEntries{}, inside), kInfinity);
}

}  // namespace
