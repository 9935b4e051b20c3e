// The pointer's position and the typed text, read through the host for the panels.
// Threads: any thread (host services; in practice a painter).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace marrowick {

// The pointer in screen pixels as the host gives it; none without a host, the service or a
// position.
std::optional<std::pair<float, float>> read_pointer_position();

// The code points typed since the last poll, at most 64; none without a host or the service.
std::vector<uint32_t> take_typed_code_points();

inline constexpr size_t kMostTypedPerPoll = 64;

// The characters a text field keeps, in order: every Unicode scalar value that is not a
// control character (below 32, 127 to 159); surrogates and values from 0x110000 are dropped.
std::vector<uint32_t> collect_typed_chars(std::span<const uint32_t> code_points);

}  // namespace marrowick
