// The pose of one of the game's objects outdoors as the yard survey and the outside edits keep
// it (its point, heading and tint), the tolerant comparison of two poses, and the readers of
// the numbers and poses that both files hold.
// Threads: any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "lib/result.hpp"
#include "lib/vector3.hpp"

namespace marrowick {

// A surveyed or saved pose: metres in the world and degrees.
struct YardPose {
    float x = 0;
    float y = 0;
    float z = 0;
    float heading = 0;
    uint32_t tint = 0;

    Vector3 point() const { return {x, y, z}; }
    bool operator==(const YardPose&) const = default;
};

// The same tint, headings at most 0.1 degree apart (around the circle), and each coordinate at
// most 0.03 m apart.
bool pose_matches(const YardPose& a, const YardPose& b);

// A decimal single-precision number (optional sign, digits with an optional fraction, optional
// exponent), finite and of magnitude below 100000; else "invalid measurement".
Result<float> parse_measurement(std::string_view field);

// Three measurements, x, y and z, stopping at the first that fails.
Result<Vector3> parse_point_fields(std::span<const std::string_view, 3> fields);

// x, y, z and heading as measurements, then the tint, a decimal unsigned 32-bit number with an
// optional "+" ("invalid tint").
Result<YardPose> parse_pose_fields(std::span<const std::string_view, 5> fields);

// The written form of a measurement: the shortest decimal text that reads back as the same
// float, without an exponent or a trailing ".0".
std::string format_measurement(float value);

// "x\ty\tz\theading\ttint\n", as the yard move file writes its poses.
std::string format_pose_line(const YardPose& pose);

// Distances on the ground plane: x and y only.
float ground_distance(float ax, float ay, float bx, float by);

}  // namespace marrowick
