// The call context that a game native's handler receives; its layout is the game's.
// Threads: any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace marrowick {

inline constexpr uint32_t kArgumentArea = 64;
inline constexpr uint32_t kResultArea = 32;

struct NativeCall {
    uint64_t* arguments;
    uint64_t* results;
    uint32_t argument_count;
    uint32_t result_capacity;
};

static_assert(sizeof(NativeCall) == 24);
static_assert(offsetof(NativeCall, arguments) == 0);
static_assert(offsetof(NativeCall, results) == 8);
static_assert(offsetof(NativeCall, argument_count) == 16);
static_assert(offsetof(NativeCall, result_capacity) == 20);

// A native handler: the game's code, called in the Windows x64 convention.
using NativeHandler = void(__attribute__((ms_abi)) *)(NativeCall* call);

// Cells: a 32-bit value lies in the low half of its cell; a position takes two cells, x and y
// in the first (low, high), z in the low half of the second.
inline uint64_t float_cell(float value) {
    uint32_t bits;
    __builtin_memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline float cell_float(uint64_t cell) {
    auto bits = static_cast<uint32_t>(cell);
    float value;
    __builtin_memcpy(&value, &bits, sizeof value);
    return value;
}

inline uint64_t pack_xy(float x, float y) {
    return float_cell(x) | (float_cell(y) << 32);
}

}  // namespace marrowick
