// The game's own door table, read out of game memory: door id to the game's door object.
// Threads: any thread (game memory reads); start-up reads the table on the start thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>

#include "lib/result.hpp"

namespace marrowick {

// The game's door object, by its offsets.
inline constexpr uint64_t kDoorKindOffset = 0x20;   // 1 byte: `GameDoorKind`
inline constexpr uint64_t kDoorStateOffset = 0x34;  // u32: the lock and broken bits

enum class GameDoorKind : uint8_t { Door = 1, Gate = 3, GarageDoor = 6 };

// Door id to the address of its object.
using GameDoorMap = std::unordered_map<uint64_t, uint64_t>;

inline constexpr uint32_t kMostDoorRecords = 1048576;

// "the doors' {} at {:#x} cannot be read".
std::string door_read_error(std::string_view part, uint64_t address);

// The whole table, found through the two instructions of the supported build that load its
// group count and its first group.
Result<GameDoorMap> read_game_door_table(uint64_t image_base);

// The objects of the doors of `ids` in the same table, each at its id's index in `objects` (as
// many as the ids): the object of the id's last full slot, or none. It builds no map and
// allocates nothing, so a pass that looks at a few doors on every tick may ask it.
Status find_game_door_objects(uint64_t image_base, std::span<const uint64_t> ids,
                              std::span<std::optional<uint64_t>> objects);

}  // namespace marrowick
