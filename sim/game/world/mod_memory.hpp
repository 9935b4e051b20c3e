// The game reads and fills places in the mod's memory by address. The world does the same
// without trusting the address: a place that cannot be read or written is reported, not a crash.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

namespace sim {

// Through the system, one call each: an address that cannot be read or written answers false.
bool read_mod_memory(uint64_t address, void* destination, size_t length);
bool write_mod_memory(uint64_t address, const void* source, size_t length);
// The same read, counted by neither: for the host double, which counts its own reads.
bool read_process_memory(uint64_t address, void* destination, size_t length);

// The system calls that read_mod_memory and write_mod_memory made on the calling thread since it
// started: the world's
// own, which the game makes without the system (its natives fill the mod's places directly), so
// that a count of the mod's system calls leaves them out as it leaves out the host's reads.
uint64_t mod_memory_system_calls_on_this_thread();

template <size_t N>
std::optional<std::array<uint8_t, N>> read_mod_bytes(uint64_t address) {
    std::array<uint8_t, N> bytes{};
    if (!read_mod_memory(address, bytes.data(), N)) return std::nullopt;
    return bytes;
}

template <class T, size_t N>
T bytes_value(const std::array<uint8_t, N>& bytes, size_t position) {
    static_assert(std::is_trivially_copyable_v<T>);
    T value;
    std::memcpy(&value, bytes.data() + position, sizeof value);
    return value;
}

template <class T, size_t N>
void put_bytes_value(std::array<uint8_t, N>& bytes, size_t position, const T& value) {
    std::memcpy(bytes.data() + position, &value, sizeof value);
}

template <size_t N>
bool all_bytes(const std::array<uint8_t, N>& bytes, size_t from, size_t to, uint8_t value) {
    for (size_t i = from; i < to; ++i) {
        if (bytes[i] != value) return false;
    }
    return true;
}

}  // namespace sim
