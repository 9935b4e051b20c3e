// Spots of the supported build's code that the mod only reads: the mission-flag site, the two
// instructions that lead to the property slot table, and the lamp code's routines.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "game/game_image.hpp"

namespace sim {

// One record of the property slot table: the game's item at its start, and a flag byte that is
// 0 while the slot is in use; the other bytes hold the game's own values (noise to the mod).
namespace property_slot {
inline constexpr size_t kItem = 0;  // 32-bit
inline constexpr size_t kFlag = 60;
}  // namespace property_slot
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
