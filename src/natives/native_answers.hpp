// Natives of one result cell read as a bool or as the whole cell. The result cell is zero
// before the call.
// Threads: the script thread only (natives).
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "lib/result.hpp"
#include "natives/native_table.hpp"

namespace marrowick {

// The ways of a call that does not go the common way (`call_native_directly`), which name what
// is wrong. Only through the functions below.
Result<uint64_t> call_native_cell_otherwise(uint64_t hash, std::span<const uint64_t> arguments);
Result<bool> call_native_bool_otherwise(uint64_t hash, std::span<const uint64_t> arguments,
                                        uint64_t mask);

// The common way is defined here, so that a caller takes it inline: these are asked many times
// at every tick, and the answer then builds no `Result` through memory.

// The first result cell by the common way.
inline bool call_native_directly_for_cell(uint64_t hash, std::span<const uint64_t> arguments,
                                          uint64_t& answer) {
    return call_native_directly(hash, arguments, std::span<uint64_t>(&answer, 1));
}

inline Result<uint64_t> call_native_cell(uint64_t hash, std::span<const uint64_t> arguments) {
    if (uint64_t answer = 0; call_native_directly_for_cell(hash, arguments, answer)) [[likely]] {
        return answer;
    }
    return call_native_cell_otherwise(hash, arguments);
}

// True when the low 32 bits of the result are non-zero.
inline Result<bool> call_native_bool(uint64_t hash, std::span<const uint64_t> arguments) {
    if (uint64_t answer = 0; call_native_directly_for_cell(hash, arguments, answer)) [[likely]] {
        return (answer & 0xFFFFFFFFu) != 0;
    }
    return call_native_bool_otherwise(hash, arguments, 0xFFFFFFFFu);
}

// True when the low byte of the result is non-zero.
inline Result<bool> call_native_byte_bool(uint64_t hash, std::span<const uint64_t> arguments) {
    if (uint64_t answer = 0; call_native_directly_for_cell(hash, arguments, answer)) [[likely]] {
        return (answer & 0xFFu) != 0;
    }
    return call_native_bool_otherwise(hash, arguments, 0xFFu);
}

}  // namespace marrowick
