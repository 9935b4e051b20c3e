// An entity and a position as the natives' cells.
// Threads: any thread.
#pragma once

#include <array>
#include <cstdint>

#include "lib/vector3.hpp"
#include "natives/entity_handle.hpp"
#include "natives/native_call.hpp"

namespace marrowick {

// x and y in the first cell (low, high), z in the low half of the second.
inline std::array<uint64_t, 2> position_cells(const Vector3& at) {
    return {pack_xy(at.x, at.y), float_cell(at.z)};
}

inline Vector3 position_of(uint64_t first, uint64_t second) {
    return {cell_float(first), cell_float(first >> 32), cell_float(second)};
}

inline std::array<uint64_t, 2> entity_cells(const EntityHandle& entity) {
    return {entity.index, entity.tag};
}

}  // namespace marrowick
