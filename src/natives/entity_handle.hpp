// A game entity (ped, vehicle or object) as the natives take and give it.
// Threads: any thread.
#pragma once

#include <cstdint>

namespace marrowick {

// The game's two cells of an entity, in the order the natives take them: its index and the tag
// that tells it from an earlier entity of the same index. The program gives neither a meaning of
// its own and passes both on exactly as the game gave them; both zero is no entity.
struct EntityHandle {
    uint64_t index = 0;
    uint64_t tag = 0;
    bool is_none() const { return index == 0 && tag == 0; }
    bool operator==(const EntityHandle&) const = default;
};

}  // namespace marrowick
