// One row of a game inventory query, and the item kinds that money and property use.
// Threads: any thread.
#pragma once

#include <cstdint>

#include "natives/item_record.hpp"

namespace marrowick {

inline constexpr uint32_t kAnyKey = 0xFFFFFFFF;
inline constexpr uint32_t kMoneyKind = 0x7c407083;
inline constexpr uint32_t kPropertyStorageKind = 0xbad2e902;
// Checking money hangs below an inner holder (second key 0x58dd14da) below an outer holder.
inline constexpr uint32_t kOuterHolderKind = 0x33d93b8c;
inline constexpr uint32_t kInnerHolderKey = 0x58dd14da;

// An owned copy of one item record; nothing points into the game's memory.
struct InventoryRow {
    ItemGuid guid{};
    ItemGuid parent{};
    int64_t quantity = 0;
    uint32_t kind = 0;
    uint32_t word = 0;
    bool operator==(const InventoryRow&) const = default;
};

// The row of one item record that the game filled.
inline InventoryRow inventory_row_of(const ItemRecord& record) {
    return {record.guid, record.parent, record.quantity, record.kind, record.word};
}

}  // namespace marrowick
