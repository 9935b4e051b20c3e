// One item's record read by its GUID: the vehicle code's value of a vehicle item, the safe's
// owner of a cash container.
// Threads: the script thread only (natives).
#pragma once

#include <cstdint>
#include <optional>

#include "lib/result.hpp"
#include "natives/item_record.hpp"

namespace marrowick {

// What is kept of the game's 96-byte item record.
struct GameItemRecord {
    ItemGuid guid{};     // record offset 0
    uint32_t kind = 0;   // offset 16
    ItemGuid parent{};   // offset 20
    uint32_t word = 0;   // offset 36
    uint64_t value = 0;  // offset 48
    bool operator==(const GameItemRecord&) const = default;
};

// None when the game answers no or fills in another item than the one asked for.
Result<std::optional<GameItemRecord>> read_item_value(uint64_t inventory, const ItemGuid& guid);

}  // namespace marrowick
