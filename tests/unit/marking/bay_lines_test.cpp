// The geometry of a marked bay: the corners of its outline, the points at which it is probed,
// the strokes that paint it, and whether the vehicle stands in it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include <fmt/format.h>

#include "marking/bay_lines.hpp"

namespace {

using marrowick::MarkRow;
using marrowick::MarkStyle;
using marrowick::ParkingSpace;
using marrowick::Stroke;
using marrowick::Vector3;

// Points and strokes rounded to millimetres, so that a list reads as one text.
std::string show(const std::vector<Vector3>& points) {
    std::string text;
    for (const Vector3& p : points)
        text += fmt::format("({:.3f} {:.3f} {:.3f}) ", p.x, p.y, p.z);
    return text;
}
std::string show(const std::array<Vector3, 4>& corners) {
    return show(std::vector<Vector3>(corners.begin(), corners.end()));
}
std::string show(const std::vector<Stroke>& strokes) {
    std::string text;
    for (const Stroke& s : strokes) {
        text += fmt::format("[{:x} along {:.3f} {:.3f} at {:.4f} {:.4f} {:.3f} for {:.3f}] ",
                            s.hash, s.dx, s.dy, s.x, s.y, s.z, s.length);
    }
    return text;
}

TEST(BayLines, TheOutlineTurnsWithTheHeadingAboutTheCentre) {
    // 4 m wide (across the heading), 6 m long (along it).
    EXPECT_EQ(show(marrowick::spot_outline(4, 6, 0, {10, 20, 5})),
              "(12.000 23.000 5.000) (8.000 23.000 5.000) (8.000 17.000 5.000) "
              "(12.000 17.000 5.000) ");
    EXPECT_EQ(show(marrowick::spot_outline(4, 6, 90, {10, 20, 5})),
              "(7.000 22.000 5.000) (7.000 18.000 5.000) (13.000 18.000 5.000) "
              "(13.000 22.000 5.000) ");
}

TEST(BayLines, EachEdgeIsCutIntoPiecesOfAtMostEightMetres) {
    // A 6 x 6 bay keeps its 4 corners; a 6 x 10 bay gets a point in the middle of each long
    // edge.
    EXPECT_EQ(show(marrowick::densify_outline(marrowick::spot_outline(6, 6, 0, {0, 0, 2}))),
              "(3.000 3.000 2.000) (-3.000 3.000 2.000) (-3.000 -3.000 2.000) "
              "(3.000 -3.000 2.000) ");
    EXPECT_EQ(show(marrowick::densify_outline(marrowick::spot_outline(6, 10, 0, {0, 0, 2}))),
              "(3.000 5.000 2.000) (-3.000 5.000 2.000) (-3.000 0.000 2.000) "
              "(-3.000 -5.000 2.000) (3.000 -5.000 2.000) (3.000 0.000 2.000) ");
    struct Case {
        float side;
        size_t points;  // of a square bay: four edges of the same number of pieces
    };
    for (Case c :
         {Case{1, 4}, Case{8, 4}, Case{8.5f, 8}, Case{16, 8}, Case{16.5f, 12}, Case{30, 16}}) {
        EXPECT_EQ(
            marrowick::densify_outline(marrowick::spot_outline(c.side, c.side, 33, {})).size(),
            c.points)
            << c.side;
    }
    // The height runs along an edge with the ground position.
    const std::array<Vector3, 2> sloped{{{0, 0, 0}, {0, 12, 3}}};
    EXPECT_EQ(show(marrowick::densify_outline(sloped)),
              "(0.000 0.000 0.000) (0.000 6.000 1.500) (0.000 12.000 3.000) (0.000 6.000 1.500) ");
}

TEST(BayLines, TheRowsOfTheTableLieSideBySideAcrossTheLine) {
    const std::vector<Vector3> line{{0, 0, 0}, {4, 0, 1}};
    const std::vector<MarkRow> one{{0xa1, 1.0f}};
    const std::vector<MarkRow> two{{0xa1, 1.0f}, {0xb2, 0.5f}};
    const std::vector<MarkRow> three{{0xa1, 1.0f}, {0xb2, 1.0f}, {0xc3, 1.0f}};
    // On the middle; z the higher end; the length the segment and the line's width, over the
    // part that the paint fills.
    EXPECT_EQ(show(marrowick::make_strokes(line, false, one)),
              "[a1 along 1.000 0.000 at 2.0000 0.0000 1.000 for 4.120] ");
    // The first row on the left of the direction, 0.0125 m from the middle, the second on the
    // right.
    EXPECT_EQ(show(marrowick::make_strokes(line, false, two)),
              "[a1 along 1.000 0.000 at 2.0000 0.0125 1.000 for 4.120] "
              "[b2 along 1.000 0.000 at 2.0000 -0.0125 1.000 for 8.240] ");
    EXPECT_EQ(show(marrowick::make_strokes(line, false, three)),
              "[a1 along 1.000 0.000 at 2.0000 0.0250 1.000 for 4.120] "
              "[b2 along 1.000 0.000 at 2.0000 0.0000 1.000 for 4.120] "
              "[c3 along 1.000 0.000 at 2.0000 -0.0250 1.000 for 4.120] ");
    // Across a line that runs along y the rows lie apart in x.
    const std::vector<Vector3> north{{0, 0, 0}, {0, 3, 0}};
    EXPECT_EQ(show(marrowick::make_strokes(north, false, two)),
              "[a1 along 0.000 1.000 at -0.0125 1.5000 0.000 for 3.120] "
              "[b2 along 0.000 1.000 at 0.0125 1.5000 0.000 for 6.240] ");
}

TEST(BayLines, SegmentsWithoutLengthOnTheGroundAndEmptyTablesGiveNoStrokes) {
    const std::vector<MarkRow> one{{0xa1, 1.0f}};
    // The second point stands above the first: that segment has no ground length.
    const std::vector<Vector3> points{{0, 0, 0}, {0, 0, 5}, {3, 4, 0}};
    EXPECT_EQ(show(marrowick::make_strokes(points, false, one)),
              "[a1 along 0.600 0.800 at 1.5000 2.0000 5.000 for 5.120] ");
    // Closed, the last point goes back to the first.
    EXPECT_EQ(show(marrowick::make_strokes(points, true, one)),
              "[a1 along 0.600 0.800 at 1.5000 2.0000 5.000 for 5.120] "
              "[a1 along -0.600 -0.800 at 1.5000 2.0000 0.000 for 5.120] ");
    EXPECT_TRUE(marrowick::make_strokes(points, true, {}).empty());
    EXPECT_TRUE(marrowick::make_strokes({}, true, one).empty());
    const std::vector<Vector3> lone{{1, 2, 3}};
    EXPECT_TRUE(marrowick::make_strokes(lone, true, one).empty());
}

TEST(BayLines, TheBayIsTakenWhileTheVehicleStandsInIt) {
    const ParkingSpace spot{0x1a2b0001, 10, 20, 5, 4, 6, 0, false};
    ParkingSpace turned = spot;
    turned.heading_degrees = 90;
    struct Case {
        const ParkingSpace& spot;
        std::optional<Vector3> vehicle;
        MarkStyle style;
    };
    const Case cases[] = {
        {spot, std::nullopt, MarkStyle::Free},
        {spot, Vector3{10, 20, 5}, MarkStyle::Taken},
        {spot, Vector3{12, 23, 5}, MarkStyle::Taken},  // the corner
        {spot, Vector3{12.1f, 20, 5}, MarkStyle::Free},
        {spot, Vector3{10, 23.1f, 5}, MarkStyle::Free},
        {spot, Vector3{10, 20, 7}, MarkStyle::Taken},
        {spot, Vector3{10, 20, 2.9f}, MarkStyle::Free},
        {spot, Vector3{10, 22.5f, 5}, MarkStyle::Taken},
        {turned, Vector3{10, 22.5f, 5}, MarkStyle::Free},
        {turned, Vector3{12.9f, 20, 5}, MarkStyle::Taken},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(marrowick::mark_style(c.spot, c.vehicle), c.style)
            << c.spot.heading_degrees << " " << (c.vehicle ? c.vehicle->x : 0) << " "
            << (c.vehicle ? c.vehicle->y : 0) << " " << (c.vehicle ? c.vehicle->z : 0);
    }
}

TEST(BayLines, TwoSpotsAreTheSameMarkOnlyWhenEveryFieldIsEqual) {
    const ParkingSpace spot{0x1a2b0001, 10, 20, 5, 4, 6, 90, false};
    EXPECT_TRUE(marrowick::same_mark(spot, spot));
    std::vector<ParkingSpace> others(8, spot);
    others[0].place = 0x1a2b0002;
    others[1].x = 10.001f;
    others[2].y = 20.001f;
    others[3].z = 5.001f;
    others[4].width = 4.5f;
    others[5].length = 6.5f;
    others[6].heading_degrees = 270;
    others[7].clear = true;
    for (size_t field = 0; field < others.size(); ++field) {
        EXPECT_FALSE(marrowick::same_mark(spot, others[field])) << "field " << field;
    }
}

}  // namespace
