/*
 * Combines a child transform with its parent's into a world pose, and writes poses as debug text.
 * Both rotations must be unit quaternions, since neither the turning of the offset nor the inverse
 * of the child's rotation divides by a length.
 */
#include "natives/pose.hpp"

#include <cmath>
#include <ostream>

namespace marrowick {
namespace {

Vector3 cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Shortest form that reads back as the same float, always with a fraction or an exponent.
std::string debug_float(float value) {
    // A float of 1 prints as "1" and becomes "1.0"; 0.5, 1e+20, inf and nan already hold one of
    // the searched characters and stay as they are.
    std::string text = fmt::format("{}", value);
    if (text.find_first_of(".eni") == std::string::npos) text += ".0";
    return text;
}

}  // namespace

Pose compose_pose(const Transform& parent, const Transform& child) {
    const Quaternion& q = parent.rotation;
    const Quaternion& r = child.rotation;
    const Vector3& p = parent.position;
    const Vector3& v = child.position;

    const Vector3 axis{q.x, q.y, q.z};
    // Turns the offset without building a matrix: v + 2(w c + d). For a quarter turn about z and v
    // = (1, 0, 0), c is (0, 0.707, 0) and d is (-0.5, 0, 0), which gives (0, 1, 0).
    const Vector3 c = cross(axis, v);
    const Vector3 d = cross(axis, c);
    const Vector3 at{p.x + v.x + 2 * (q.w * c.x + d.x), p.y + v.y + 2 * (q.w * c.y + d.y),
                     p.z + v.z + 2 * (q.w * c.z + d.z)};

    const float X = q.x * r.w - q.w * r.x - q.y * r.z + q.z * r.y;
    const float Y = q.y * r.w - q.w * r.y + q.x * r.z - q.z * r.x;
    const float Z = q.z * r.w - q.w * r.z - q.x * r.y + q.y * r.x;
    const float W = q.w * r.w + q.x * r.x + q.y * r.y + q.z * r.z;
    const float raw = std::atan2(2 * (X * Y + W * Z), 1 - 2 * (Y * Y + Z * Z)) * kDegreesPerRadian;
    // `fmod` keeps the sign, so -90 stays -90 here and becomes 270 in the next step.
    float heading = std::fmod(raw, 360.0f);
    if (heading < 0) heading += 360.0f;
    // A remainder just below zero rounds up to 360 when it is moved into range.
    if (heading >= 360.0f) heading = 0;
    heading += 0.0f;  // no negative zero
    return {at, heading};
}

std::string format_pose(const Pose& pose) {
    return fmt::format("Pose {{ at: Vector3 {{ x: {}, y: {}, z: {} }}, heading: {} }}",
                       debug_float(pose.at.x), debug_float(pose.at.y), debug_float(pose.at.z),
                       debug_float(pose.heading_degrees));
}

std::ostream& operator<<(std::ostream& out, const Pose& pose) {
    return out << format_pose(pose);
}

}  // namespace marrowick
