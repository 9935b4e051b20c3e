// Spots of the supported build's code that the mod only reads: the mission-flag site, the two
// instructions that lead to the property slot table, and the lamp code's routines.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "game/game_image.hpp"

namespace sim {

// A record of the property slot table with the item and the flag byte at their places
// (property_slots in game_build.hpp); the other bytes hold the game's own values, noise to the
// mod.
std::array<uint8_t, 64> make_property_slot(uint32_t item, uint8_t flag);

class CodeSites {
public:
    explicit CodeSites(GameImage& image);

    void set_mission_active(bool active);
    // The table's header: the records (64 bytes each), the count and the capacity.
    void set_property_slots(const std::vector<std::array<uint8_t, 64>>& records, uint16_t count,
                            uint16_t capacity);

private:
    GameImage& image_;
    uint64_t records_ = 0;
};

}  // namespace sim
