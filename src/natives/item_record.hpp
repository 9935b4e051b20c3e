// The 96-byte item record that the game writes for one item into a buffer of ours, and the
// game's item identity.
// Threads: any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace marrowick {

// A game item's identity: 16 bytes as the game writes them.
using ItemGuid = std::array<uint8_t, 16>;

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

}  // namespace marrowick
