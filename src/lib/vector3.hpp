// A point or direction in the game's world: three 32-bit floats, metres.
// Threads: any thread.
#pragma once

#include <cmath>

namespace marrowick {

// Degrees to radians and back, in the game's 32-bit floats, as every heading is turned.
inline constexpr float kDegreesToRadians = 0.017453292f;
inline constexpr float kDegreesPerRadian = 57.29578f;

struct Vector3 {
    float x = 0;
    float y = 0;
    float z = 0;
    bool operator==(const Vector3&) const = default;
};

// Every coordinate a number, none infinite.
inline bool is_finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The straight-line distance between two points, in 32-bit floats.
inline float distance3(const Vector3& a, const Vector3& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace marrowick
