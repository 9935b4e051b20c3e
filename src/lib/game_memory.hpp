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

// Reads of the mapped game image at offsets from one base, taken once: the build check takes
// the base at the start of each look and reads every header of that look through it, so an
// image that the host maps anew in between is never mixed with the one before.
class ImageReader {
public:
    explicit ImageReader(uint64_t base) : base_(base) {}
    uint64_t base() const { return base_; }

    // The bytes at the base plus the offset; false for a base of 0, an address past the end of
    // the address space, or bytes that cannot be read.
    bool read_image_range(uint64_t offset, std::span<uint8_t> buffer) const;

    // The little-endian value at the offset; none when it cannot be read.
    template <class T>
    std::optional<T> read(uint64_t offset) const {
        T value{};
        auto* bytes = reinterpret_cast<uint8_t*>(&value);
        if (!read_image_range(offset, std::span(bytes, sizeof value))) return std::nullopt;
        return value;
    }

private:
    uint64_t base_;
};

// The address that the rip-relative instruction at `address` refers to: the instruction must
// begin with the opcode bytes (at most 4) followed by a signed 32-bit displacement.
Result<uint64_t> resolve_rel32(uint64_t address, std::span<const uint8_t> opcode);

}  // namespace marrowick
