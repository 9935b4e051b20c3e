// Natives of one result cell read as a bool or as the whole cell. The result cell is zero
// before the call.
// Threads: the script thread only (natives).
#pragma once

#include <cstdint>
#include <span>

#include "lib/result.hpp"

namespace marrowick {

// True when the low 32 bits of the result are non-zero.
Result<bool> call_native_bool(uint64_t hash, std::span<const uint64_t> arguments);

// True when the low byte of the result is non-zero.
Result<bool> call_native_byte_bool(uint64_t hash, std::span<const uint64_t> arguments);

Result<uint64_t> call_native_cell(uint64_t hash, std::span<const uint64_t> arguments);

}  // namespace marrowick
