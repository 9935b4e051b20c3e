// The identity of one piece of a home: where it stands, which model it is and which room of
// which place holds it.
// Threads: any thread.
#pragma once

#include <cstdint>

#include "lib/vector3.hpp"

namespace marrowick {

struct PieceKey {
    Vector3 position;
    float heading_degrees = 0;
    // 0 for a built piece of the game's interior, else the id that the editor gave an added one.
    uint64_t instance_id = 0;
    uint64_t model = 0;
    // The point that names the piece's room; compared exactly.
    Vector3 room_point;
    uint32_t tag = 0;

    bool operator==(const PieceKey&) const = default;
};

}  // namespace marrowick
