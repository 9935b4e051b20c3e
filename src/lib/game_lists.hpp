// Readers of the game's lists: counted entity lists that natives hand out, and the game's
// property slot table.
// Threads: any thread; the game changes its lists during its update, so a reader that needs them
// whole reads them on the script thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "lib/result.hpp"

namespace marrowick {

struct EntityListEntry {
    uint64_t first;
    uint64_t second;
    bool operator==(const EntityListEntry&) const = default;
};

// A counted list of 16-byte entries; a null address is an empty list.
Result<std::vector<EntityListEntry>> read_game_entity_list(uint64_t list, std::string_view name,
                                                           uint32_t most_entries);
// The same into `entries`, which keep their storage from one read to the next (emptied on a
// failure); allocates only to grow them.
Status read_game_entity_list_into(std::vector<EntityListEntry>& entries, uint64_t list,
                                  std::string_view name, uint32_t most_entries);

// One 64-byte record of the game's property slot table, as stored (the item id in its first
// 32-bit word, a flag byte at position 60).
using PropertySlotRecord = std::array<uint8_t, 64>;
inline constexpr size_t kSlotFlagPosition = 60;

// The game items of the nine garages whose parking the program manages, and the flag byte of
// the first record of an item: 0 lets the program's parking counts speak for the garage, 1
// keeps the game's own defaults; none when the table has no record of the item.
inline constexpr uint32_t kManagedGarageItems[] = {0x242F09FB, 0x82398B06, 0xA5E222D4,
                                                   0xBB1C2BF6, 0x3A65E599, 0x4B6DC92F,
                                                   0x54B80379, 0x5F5294A6, 0x72254FB4};
bool is_managed_garage_item(uint32_t item);
std::optional<uint8_t> find_slot_flag(std::span<const PropertySlotRecord> records, uint32_t item);

// The header address of the game's property slot table, checked once on the supported
// build's code; none (logged once) when the code differs.
std::optional<uint64_t> locate_property_table(uint64_t image_base);

// The property slot table, at most 64 records; empty when it is unknown or unreadable, and
// before start-up recorded the game image for the parking table.
std::vector<PropertySlotRecord> read_game_slot_list();
// The same into the given records, cleared first; allocates only to grow them.
void read_game_slot_list(std::vector<PropertySlotRecord>& slots);

}  // namespace marrowick
