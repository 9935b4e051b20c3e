// What a look of an interior does to one of its pieces: hide it, move and turn it, or add an
// object at a spot. The pieces table holds these per place and look; the styling queue and the
// presets carry them.
// Threads: any thread.
#pragma once

#include <cstdint>
#include <variant>

#include "lib/vector3.hpp"

namespace marrowick {

// The set hash of a piece that belongs to no entity set (one of the interior's own pieces).
inline constexpr uint32_t kNoEntitySet = 0xFFFFFFFF;

struct PieceHide {
    bool operator==(const PieceHide&) const = default;
};

struct PieceMove {
    Vector3 offset;           // added to the piece's built position
    float built_heading = 0;  // degrees: put back when the look is taken away
    float heading = 0;        // degrees: the heading in the look
    bool operator==(const PieceMove&) const = default;
};

struct PieceAdd {
    float heading = 0;  // degrees
    uint32_t tint = 0;  // 0 leaves the object's tint as the game makes it
    bool operator==(const PieceAdd&) const = default;
};

using PieceAction = std::variant<PieceHide, PieceMove, PieceAdd>;

struct PieceChange {
    PieceAction action;
    uint64_t model = 0;
    uint32_t set = kNoEntitySet;
    Vector3 at;  // the piece's position as built, or where an added object stands
    // Every field compared, floats as numbers.
    bool operator==(const PieceChange&) const = default;
};

}  // namespace marrowick
