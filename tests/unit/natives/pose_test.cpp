// A child transform composed with its parent into a world position and heading.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "natives/pose.hpp"

namespace {

using marrowick::compose_pose;
using marrowick::Pose;
using marrowick::Quaternion;
using marrowick::Transform;

// The sine and cosine of 45 degrees. A quaternion holds half the angle, so `{0, 0, kHalf, kHalf}`
// is a turn of 90 degrees about z.
constexpr float kHalf = 0.7071068f;

// Dividing by 360 instead of 180 halves the angle: 90 degrees gives about 0.785 radians.
Quaternion about_z(float degrees) {
    const float half = degrees * 3.14159265f / 360.0f;
    return {0, 0, std::sin(half), std::cos(half)};
}

TEST(ComposePose, IdentityAddsTheOffset) {
    const Pose pose = compose_pose({{}, {1, 2, 3}}, {{}, {0.5f, -4, 10}});
    EXPECT_EQ(pose.at, (marrowick::Vector3{1.5f, -2, 13}));
    EXPECT_EQ(pose.heading_degrees, 0);
}

TEST(ComposePose, AParentTurnedAQuarterTurnsTheOffsetAndTheHeading) {
    // The quarter turn carries the offset (1, 0, 0) to (0, 1, 0), so y becomes 20 + 1 = 21 while x
    // stays at 10.
    const Pose pose = compose_pose({{0, 0, kHalf, kHalf}, {10, 20, 5}}, {{}, {1, 0, 0}});
    EXPECT_NEAR(pose.at.x, 10, 1e-5);
    EXPECT_NEAR(pose.at.y, 21, 1e-5);
    EXPECT_NEAR(pose.at.z, 5, 1e-5);
    EXPECT_NEAR(pose.heading_degrees, 90, 1e-3);
}

TEST(ComposePose, TheHeadingIsTheParentsTimesTheChildsInverse) {
    struct Case {
        float parent;
        float child;
        float heading;
    };
    // The heading is parent minus child, wrapped into 0 to 360: 30 - 90 = -60 becomes 300.
    const Case cases[] = {{0, 90, 270}, {90, 90, 0}, {90, 30, 60}, {30, 90, 300}, {200, 0, 200}};
    for (const Case& c : cases) {
        const Pose pose = compose_pose({about_z(c.parent), {}}, {about_z(c.child), {}});
        const float off = std::fabs(pose.heading_degrees - c.heading);
        // Measures the distance around the circle, so 359.9999 counts as close to 0.
        EXPECT_LT(std::min(off, 360 - off), 1e-3)
            << c.parent << " " << c.child << " gave " << pose.heading_degrees;
        EXPECT_GE(pose.heading_degrees, 0);
        EXPECT_LT(pose.heading_degrees, 360);
    }
}

TEST(ComposePose, AHeadingJustBelowZeroStaysBelow360) {
    // The heading is about -0.000001 degrees. Adding 360 in float rounds to exactly 360, which the
    // range excludes.
    const Pose pose = compose_pose({}, {about_z(1e-6f), {}});
    EXPECT_GE(pose.heading_degrees, 0);
    EXPECT_LT(pose.heading_degrees, 360);
}

TEST(ComposePose, TheDebugFormNamesTheRecordAndItsFields) {
    const Pose pose{{1, 2.5f, -3}, 90};
    // Whole numbers keep their ".0", and `heading_degrees` is shown as `heading`.
    const std::string expected = "Pose { at: Vector3 { x: 1.0, y: 2.5, z: -3.0 }, heading: 90.0 }";
    EXPECT_EQ(fmt::format("{}", pose), expected);
    std::ostringstream out;
    out << pose;
    EXPECT_EQ(out.str(), expected);
}

}  // namespace
