// The 96-byte item record that the game writes for one item into a buffer of ours.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "inventory/inventory_row.hpp"

namespace marrowick {

inline constexpr size_t kItemRecordSize = 96;
using ItemRecordBytes = std::array<uint8_t, kItemRecordSize>;

// Positions inside the record; the other bytes belong to the game.
inline constexpr size_t kRecordGuid = 0;
inline constexpr size_t kRecordKind = 16;
inline constexpr size_t kRecordParent = 20;
inline constexpr size_t kRecordWord = 36;
inline constexpr size_t kRecordQuantity = 48;

template <class T>
T record_value(const ItemRecordBytes& record, size_t position) {
    T value;
    std::memcpy(&value, record.data() + position, sizeof value);
    return value;
}

inline InventoryRow inventory_row_of(const ItemRecordBytes& record) {
    return {
        record_value<ItemGuid>(record, kRecordGuid), record_value<ItemGuid>(record, kRecordParent),
        record_value<int64_t>(record, kRecordQuantity), record_value<uint32_t>(record, kRecordKind),
        record_value<uint32_t>(record, kRecordWord)};
}

}  // namespace marrowick
