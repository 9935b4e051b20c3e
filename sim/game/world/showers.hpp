// The game's shower natives: the start and the finish take the shower's tag as the address of a
// NUL-terminated text, which the double reads from the mod's memory, with their numbers; the
// ready native answers whether the shower is ready (a 32-bit truth); the washing natives take
// the player's ped and the character. Each call is recorded in order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/world/world_natives.hpp"

namespace sim {

struct ShowerCall {
    const char* native;  // "start", "ready", "ped first", "ped second", "ped third", "character",
                         // "finish"
    std::string tag;     // the text of the start and the finish, empty for the others
    std::vector<uint64_t> cells;  // the other argument cells
};

class Showers {
public:
    bool ready = true;
    std::vector<ShowerCall> calls;

    // The calls of one native, in order.
    std::vector<ShowerCall> calls_of(const std::string& native) const;

    void install(NativeRegistry& natives, Problems& problems);
};

}  // namespace sim
