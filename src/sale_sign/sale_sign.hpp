// One for-sale sign: the home it offers and where it stands. What the sale prompts and the
// sign props share: the sign's front point, where its prompt stands and from which every
// distance to the sign is measured.
// Threads: any thread.
#pragma once

#include <cmath>

#include "lib/vector3.hpp"
#include "property_rows/property.hpp"

namespace marrowick {

struct SaleSign {
    PropertyKey key = 0;
    float x = 0;  // metres
    float y = 0;
    float z = 0;
    float heading_degrees = 0;  // 0 to below 360
    // The same key and exactly the same position and heading, compared as numbers.
    bool operator==(const SaleSign&) const = default;
};

// 0.655 m ahead of the sign along its heading and 0.96 m above it.
inline Vector3 sign_front_point(const SaleSign& sign) {
    const float theta = sign.heading_degrees * kDegreesToRadians;
    return {sign.x + 0.655f * std::cos(theta), sign.y + 0.655f * std::sin(theta), sign.z + 0.96f};
}

// The sign's front point within the radius (metres, straight line) of the point; the radius
// itself counts as near.
inline bool is_near_sale_sign(const SaleSign& sign, const Vector3& point, float radius) {
    return distance3(sign_front_point(sign), point) <= radius;
}

}  // namespace marrowick
