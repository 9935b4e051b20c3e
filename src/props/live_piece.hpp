// A piece of the current home as found in the world, the record of a piece that the program
// changed, a model's box and a group of stacked variants: what the live pieces, the model hides
// and the moves of pieces pass between them.
// Threads: any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "lib/vector3.hpp"
#include "natives/entity_handle.hpp"
#include "natives/pose.hpp"
#include "props/furnishings.hpp"
#include "props/piece_key.hpp"

namespace marrowick {

struct LivePiece {
    // A member of an entity set that the game made as a static entity: the game's own, never
    // moved; a copy shows the piece instead.
    std::optional<EntityHandle> static_entity;
    // The entity that shows the piece now: the set's object itself, the program's copy of a
    // built piece, or the entity made for an added piece.
    std::optional<EntityHandle> entity;
    FurnitureKind kind;
    PieceKey key;
    // The tag word of the interior's entity record, or the object-model answer of a set
    // member's entity; carried beside the key.
    uint32_t code = 0;
    Pose pose;  // where it stands now

    bool operator==(const LivePiece&) const = default;
};

// A piece is moved by a copy when it comes from the interior's own list or is a static entity;
// an object of an entity set is moved itself.
inline bool is_moved_by_copy(const LivePiece& piece) {
    return piece.key.tag == kOwnListTag || piece.static_entity.has_value();
}

struct ChangedPiece {
    LivePiece piece;             // as it was when first recorded
    std::optional<Pose> target;  // the last placement given; none after a removal or hide
    bool model_hidden = false;   // the game's own showing is hidden by a model hide
    bool operator==(const ChangedPiece&) const = default;
};

// A model's box as the game reports it, relative to the model's origin.
struct ModelBox {
    Vector3 centre;
    Vector3 half_size;
    bool operator==(const ModelBox&) const = default;
};

// The boxes that the game told, by model hash.
using ModelBoxes = std::unordered_map<uint64_t, ModelBox>;

// 2 to 32 pieces of one model stacked at one spot; the first leads, and every member carries
// the leader's key and code.
struct VariantGroup {
    std::vector<LivePiece> members;
    bool operator==(const VariantGroup&) const = default;
};

}  // namespace marrowick
