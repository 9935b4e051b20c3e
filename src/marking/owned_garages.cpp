#include "marking/owned_garages.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "catalogue/catalogue.hpp"
#include "inventory/characters.hpp"
#include "inventory/item_ownership.hpp"
#include "lib/game_lists.hpp"

namespace marrowick {
namespace {

constexpr float kGarageReach = 85.0f;
constexpr size_t kSlotInUse = 60;  // a flag byte of the slot record: 0 while the slot is in use

// The garages of safehouses.tsv (by their source: a garage row's kind is 4) with a garage item,
// near the point when there is one, into the rows (emptied first).
void find_garage_rows(std::vector<GarageRow>& garages, const std::optional<Vector3>& point) {
    garages.clear();
    auto table = read_property_table();
    for (const Property& row : *table) {
        if (row.source != PropertySource::Garage) continue;
        if (std::find(std::begin(kGarageItems), std::end(kGarageItems), row.item) ==
            std::end(kGarageItems)) {
            continue;
        }
        if (point && !(std::hypot(row.x - point->x, row.y - point->y) <= kGarageReach)) continue;
        garages.push_back({row.key, row.item});
    }
}

bool is_slot_in_use(const std::vector<PropertySlotRecord>& slots, uint32_t item) {
    return std::any_of(slots.begin(), slots.end(), [item](const PropertySlotRecord& slot) {
        uint32_t slot_item;
        std::memcpy(&slot_item, slot.data(), sizeof slot_item);
        return slot_item == item && slot[kSlotInUse] == 0;
    });
}

}  // namespace

void find_owned_garages_near(std::vector<PropertyKey>& keys, const std::optional<Vector3>& point,
                             GarageLookRoom& room) {
    // Copied under the table's read lock, which is not held while the game is asked.
    find_garage_rows(room.rows, point);
    if (room.rows.empty()) return;
    read_game_slot_list(room.slots);
    // Fetched once, at the first garage that needs them.
    std::optional<Result<std::array<uint64_t, 2>>> inventories;
    for (const GarageRow& garage : room.rows) {
        if (!is_slot_in_use(room.slots, garage.item)) continue;
        if (!inventories) inventories = get_character_inventories();
        if (!*inventories) continue;
        for (uint64_t inventory : **inventories) {
            auto held = is_item_in_inventory(inventory, garage.item);
            if (!held) break;
            if (*held) {
                keys.push_back(garage.key);
                break;
            }
        }
    }
}

}  // namespace marrowick
