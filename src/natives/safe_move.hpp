// The submission of one move that the safe built.
// Threads: the script thread only (natives).
#pragma once

#include <cstdint>
#include <span>

#include "lib/result.hpp"

namespace marrowick {

inline constexpr size_t kSafeMoveWord = 64;

// Hands the game the request's 64-bit word at byte 64 and the request's address; answers the
// low 32 bits of the game's result. A request too short to hold that word is refused.
Result<uint32_t> submit_safe_move(std::span<const uint8_t> request);

}  // namespace marrowick
