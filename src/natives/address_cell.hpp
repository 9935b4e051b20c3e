// Places of ours that a native reads or fills are handed to the game as their address in a cell.
// Threads: any thread.
#pragma once

#include <cstdint>

namespace marrowick {

inline uint64_t address_cell(const void* place) {
    return reinterpret_cast<uint64_t>(place);
}

inline uint32_t low32(uint64_t cell) {
    return static_cast<uint32_t>(cell);
}

}  // namespace marrowick
