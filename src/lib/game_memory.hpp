// Safe reads of the game's memory: through the host's reader, or else through the process's
// own memory file, never by touching an address directly.
// Threads: any thread; what the game changes during its update is read whole only on the script
// thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "lib/result.hpp"

namespace marrowick {

bool read_game_memory(uint64_t address, void* destination, uint64_t length);

// The little-endian value at the address; none when it cannot be read.
std::optional<uint16_t> read_game_u16(uint64_t address);
std::optional<uint32_t> read_game_u32(uint64_t address);
std::optional<uint64_t> read_game_u64(uint64_t address);

// The address that the rip-relative instruction at `address` refers to: the instruction must
// begin with the opcode bytes (at most 4) followed by a signed 32-bit displacement.
Result<uint64_t> resolve_rel32(uint64_t address, std::span<const uint8_t> opcode);

}  // namespace marrowick
