// A world position with a heading, and the composition of a child transform with its parent.
// Threads: any thread.
#pragma once

#include <iosfwd>
#include <string>

#include <fmt/format.h>

#include "lib/vector3.hpp"

namespace marrowick {

// A rotation (x, y, z, w); the default is no rotation.
struct Quaternion {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 1;
};

// A rotation and a position; for a child, the position is its offset in the parent's frame.
struct Transform {
    Quaternion rotation;
    Vector3 position;
};

struct Pose {
    Vector3 at;
    float heading_degrees = 0;
    bool operator==(const Pose&) const = default;
};

// `at` is the parent's position plus the child's offset turned by the parent's rotation; the
// heading is that of the parent's rotation times the child's inverse, in degrees from 0 to
// below 360.
Pose compose_pose(const Transform& parent, const Transform& child);

// The debug form: Pose { at: Vector3 { x: 1.0, y: 2.0, z: 3.0 }, heading: 90.0 }.
std::string format_pose(const Pose& pose);
std::ostream& operator<<(std::ostream& out, const Pose& pose);

}  // namespace marrowick

template <>
struct fmt::formatter<marrowick::Pose> : fmt::formatter<std::string> {
    auto format(const marrowick::Pose& pose, fmt::format_context& context) const {
        return fmt::formatter<std::string>::format(marrowick::format_pose(pose), context);
    }
};
