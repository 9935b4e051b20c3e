// The yard's poses: the reading of measurements, points and poses shared by the yard survey
// and the outside edits, their written form, and the tolerant comparison of two poses.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "yard/yard_pose.hpp"

namespace {

using marrowick::YardPose;

// Gives the number in its written form or the error text, so the table also shows how an accepted
// spelling is normalised: "+3" comes back as "3".
std::string measurement(std::string_view field) {
    auto value = marrowick::parse_measurement(field);
    return value ? marrowick::format_measurement(*value) : value.error();
}

TEST(ParseMeasurement, FiniteAndBelowTheLimit) {
    // The limit itself is excluded on both sides: 99999.9 passes, 100000 and -100000 do not, and
    // 1e5 is judged by its value. The whole field must be a number, so a space at either end is
    // refused.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"12.5", "12.5"},
        {"-0.25", "-0.25"},
        {"+3", "3"},
        {"1e3", "1000"},
        {".5", "0.5"},
        {"99999.9", "99999.9"},
        {"100000", "invalid measurement"},
        {"-100000", "invalid measurement"},
        {"1e5", "invalid measurement"},
        {"inf", "invalid measurement"},
        {"nan", "invalid measurement"},
        {"", "invalid measurement"},
        {" 1", "invalid measurement"},
        {"1 ", "invalid measurement"},
        {"1,5", "invalid measurement"},
        {"0x10", "invalid measurement"},
    };
    for (const auto& [field, expected] : cases)
        EXPECT_EQ(measurement(field), expected) << field;
}

std::string pose(std::array<std::string_view, 5> fields) {
    auto read = marrowick::parse_pose_fields(fields);
    if (!read) return read.error();
    return marrowick::format_pose_line(*read);
}

TEST(ParsePoseFields, MeasurementsThenTheTint) {
    EXPECT_EQ(pose({"1", "-2.5", "30", "90", "+7"}), "1\t-2.5\t30\t90\t7\n");
    EXPECT_EQ(pose({"1", "2", "3", "4", "4294967295"}), "1\t2\t3\t4\t4294967295\n");
    // 4294967296 is 2 to the power 32, one more than the largest 32-bit tint accepted above. A
    // plus sign needs digits after it.
    for (std::string_view tint : {"-1", "", "+", "4294967296", "7a", " 7"}) {
        EXPECT_EQ(pose({"1", "2", "3", "4", tint}), "invalid tint") << tint;
    }
    // The measurements come first: a bad heading wins over a bad tint.
    EXPECT_EQ(pose({"1", "2", "3", "x", "-1"}), "invalid measurement");
    EXPECT_EQ(pose({"1", "2", "nan", "4", "0"}), "invalid measurement");
}

TEST(PoseMatches, HeadingsAroundTheCircleAndEachCoordinate) {
    const YardPose base{10, 20, 30, 359.95f, 4};
    // Changes a copy, so each case differs from the base in one member only.
    const auto with = [&](auto change) {
        YardPose other = base;
        change(other);
        return marrowick::pose_matches(base, other);
    };
    EXPECT_TRUE(with([](YardPose& p) { p.heading = 0.04f; })) << "0.09 apart across 0";
    // -0.04 is the same heading as 359.96, 0.01 from the base. The next case adds two full turns,
    // which must not count either.
    EXPECT_TRUE(with([](YardPose& p) { p.heading = -0.04f; }));
    EXPECT_TRUE(with([](YardPose& p) { p.heading = 359.95f + 720; }));
    // The gap across 0 is 0.05 + 0.1 = 0.15, too much where 0.09 was accepted.
    EXPECT_FALSE(with([](YardPose& p) { p.heading = 0.1f; }));
    // Tried in both orders, so a difference of 0.2 is refused whatever its sign.
    EXPECT_FALSE(marrowick::pose_matches({0, 0, 0, 10, 0}, {0, 0, 0, 10.2f, 0}));
    EXPECT_FALSE(marrowick::pose_matches({0, 0, 0, 10.2f, 0}, {0, 0, 0, 10, 0}));
    // The tint has no tolerance.
    EXPECT_FALSE(with([](YardPose& p) { p.tint = 5; }));
    // A coordinate may be off by 0.029 but not by 0.032. Trying x, y and z in turn shows that none
    // is left out.
    EXPECT_TRUE(with([](YardPose& p) { p.x += 0.029f; }));
    EXPECT_FALSE(with([](YardPose& p) { p.x += 0.032f; }));
    EXPECT_FALSE(with([](YardPose& p) { p.y -= 0.032f; }));
    EXPECT_FALSE(with([](YardPose& p) { p.z += 0.032f; }));
}

}  // namespace
