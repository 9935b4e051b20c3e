// The 96-byte item record that the game writes for one item into a buffer of ours, and the
// game's item identity. The record's layout is the game's; the fields that are not named
// belong to the game.
// Threads: any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace marrowick {

// A game item's identity: 16 bytes as the game writes them.
using ItemGuid = std::array<uint8_t, 16>;

struct alignas(8) ItemRecord {
    ItemGuid guid;    // 0
    uint32_t kind;    // 16
    ItemGuid parent;  // 20
    uint32_t word;    // 36
    uint8_t game_28[8];
    int64_t quantity;  // 48
    uint8_t game_38[40];
};

static_assert(sizeof(ItemRecord) == 96);
static_assert(offsetof(ItemRecord, guid) == 0);
static_assert(offsetof(ItemRecord, kind) == 16);
static_assert(offsetof(ItemRecord, parent) == 20);
static_assert(offsetof(ItemRecord, word) == 36);
static_assert(offsetof(ItemRecord, quantity) == 48);

}  // namespace marrowick
