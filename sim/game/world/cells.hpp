// The double's own values of the world and the cells that carry them: a point (three 32-bit
// floats) and an entity handle (two cells). A 32-bit value lies in the low half of its cell; a
// position takes two cells, x and y in the first (low, high), z in the low half of the second.
#pragma once

#include <cstdint>
#include <cstring>

namespace sim {

// A test compares them with the mod's own values of the same fields: each converts to any
// record of the same two or three fields.
struct Vector3 {
    float x = 0;
    float y = 0;
    float z = 0;
    bool operator==(const Vector3&) const = default;
    template <class Other>
    requires requires(Other other) { other.x, other.y, other.z; }
    constexpr operator Other() const { return Other{x, y, z}; }
};

struct EntityHandle {
    uint64_t index = 0;
    uint64_t tag = 0;
    bool is_none() const { return index == 0 && tag == 0; }
    bool operator==(const EntityHandle&) const = default;
    template <class Other>
    requires requires(Other other) { other.index, other.tag, other.is_none(); }
    constexpr operator Other() const { return Other{index, tag}; }
};

inline uint64_t float_cell(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline float cell_float(uint64_t cell) {
    const auto bits = static_cast<uint32_t>(cell);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline uint64_t pack_xy(float x, float y) {
    return float_cell(x) | (float_cell(y) << 32);
}

}  // namespace sim
