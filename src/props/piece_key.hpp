// The identity of one piece of a home: where it stands, which model it is and which room of
// which place holds it, with the rule by which a key finds its piece in a list.
// Threads: any thread.
#pragma once

#include <cstdint>

#include "lib/vector3.hpp"

namespace marrowick {

// The tag of a piece from the interior's own entity list (-1 as a signed word); a member of an
// entity set carries the set's hash.
inline constexpr uint32_t kOwnListTag = 0xFFFFFFFF;

struct PieceKey {
    Vector3 position;
    float heading_degrees = 0;
    // 0 for a built piece of the game's interior, else the id that the editor gave an added one.
    uint64_t instance_id = 0;
    uint64_t model = 0;
    // The point that names the piece's room (also called the anchor); compared exactly.
    Vector3 room_point;
    uint32_t tag = 0;

    bool operator==(const PieceKey&) const = default;
};

// Whether an entity's model, as the game's model native answers it, is the model: the game names
// a model by a 32-bit hash, and the high half of the native's cell is not the model's (the
// 64-bit model fields of the tables and of the game's records may hold more there).
inline bool is_same_model_hash(uint64_t entity_model, uint64_t model) {
    return static_cast<uint32_t>(entity_model) == static_cast<uint32_t>(model);
}

// Whether a record's key names the same piece as the key: the same room point exactly (a NaN
// never matches); then the same instance id when either has one, else the same tag and model
// and positions less than 0.04 apart. The heading takes no part.
inline bool matches_piece_key(const PieceKey& record, const PieceKey& key) {
    if (!(record.room_point == key.room_point)) return false;
    if (record.instance_id != 0 || key.instance_id != 0) {
        return record.instance_id == key.instance_id;
    }
    return record.tag == key.tag && record.model == key.model &&
           distance3(record.position, key.position) < 0.04f;
}

}  // namespace marrowick
