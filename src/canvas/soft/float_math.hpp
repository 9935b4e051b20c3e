// Float-to-integer conversions of the painters: NaN gives 0 and values out of range saturate,
// so no conversion is ever undefined.
// Threads: any thread.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace marrowick {

inline int32_t saturating_i32(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// To nearest, halves away from zero.
inline int32_t round_i32(float v) {
    return saturating_i32(std::round(v));
}
inline int32_t floor_i32(float v) {
    return saturating_i32(std::floor(v));
}
inline int32_t ceil_i32(float v) {
    return saturating_i32(std::ceil(v));
}

}  // namespace marrowick
