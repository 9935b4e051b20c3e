// The game's records that the list readers read: the header of a counted list that a native
// hands out, and the header of the property slot table. Their layouts are the game's; the
// fields that are not named belong to the game.
// Threads: layouts only.
#pragma once

#include <cstddef>
#include <cstdint>

namespace marrowick {

// A counted list of entries that follow the header.
struct CountedListHeader {
    uint64_t game_00;
    uint32_t count;  // 8
    uint32_t game_0c;
    uint32_t element_size;  // 16
    uint8_t game_14[20];
};

static_assert(sizeof(CountedListHeader) == 40);
static_assert(offsetof(CountedListHeader, count) == 8);
static_assert(offsetof(CountedListHeader, element_size) == 16);

// The header of the property slot table.
struct PropertySlotHeader {
    uint64_t records;   // 0, the address of the 64-byte records
    uint16_t count;     // 8
    uint16_t capacity;  // 10
};

static_assert(offsetof(PropertySlotHeader, records) == 0);
static_assert(offsetof(PropertySlotHeader, count) == 8);
static_assert(offsetof(PropertySlotHeader, capacity) == 10);

}  // namespace marrowick
