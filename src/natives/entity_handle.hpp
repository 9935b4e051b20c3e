// A game entity (ped, vehicle or object) as the natives take and give it.
// Threads: any thread.
#pragma once

#include <cstdint>

namespace marrowick {

// Two cells, passed on exactly as the game gave them; both zero is no entity.
struct EntityHandle {
    uint64_t first = 0;
    uint64_t second = 0;
    bool is_none() const { return first == 0 && second == 0; }
    bool operator==(const EntityHandle&) const = default;
};

}  // namespace marrowick
