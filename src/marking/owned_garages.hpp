// The player's garages: the garage rows of the property table whose game item the game's
// property slot table holds in use and one of the protagonists holds.
// Threads: the script thread only (natives).
#pragma once

#include <optional>
#include <vector>

#include "lib/game_lists.hpp"
#include "lib/vector3.hpp"
#include "property_rows/property.hpp"

namespace marrowick {

// The garage items of the game that a garage row may stand for.
inline constexpr uint32_t kGarageItems[] = {0x242F09FB, 0x3A65E599, 0x4B6DC92F,
                                            0x54B80379, 0x5F5294A6, 0x72254FB4,
                                            0x82398B06, 0xA5E222D4, 0xBB1C2BF6};

// A garage row of the property table with its game item.
struct GarageRow {
    PropertyKey key;
    uint32_t item;
};

// What one look for the player's garages reads into: the garage rows near the point and the
// game's property slot records. Its caller keeps it from one look to the next, so that a look
// allocates only to grow it.
struct GarageLookRoom {
    std::vector<GarageRow> rows;
    std::vector<PropertySlotRecord> slots;
};

// Appends the keys of the player's garages in table order, with a point only those within
// 85 m of it on the ground plane. A garage that cannot be checked (the inventories or a native
// fail) is left out; nothing is reported.
void find_owned_garages_near(std::vector<PropertyKey>& keys, const std::optional<Vector3>& point,
                             GarageLookRoom& room);

}  // namespace marrowick
