// The form in which the game's requests carry lists: 64-bit words holding a 0, the entry
// count, the entry size 16, sixteen zero bytes, then the 16-byte entries from byte 40 on.
// Threads: any thread.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace marrowick {

using GameListEntry = std::array<uint8_t, 16>;

inline constexpr size_t kGameListHeader = 40;
inline constexpr uint64_t kGameListEntrySize = 16;

// (40 + 16 × count) / 8 words.
std::vector<uint64_t> make_game_list(std::span<const GameListEntry> entries);

}  // namespace marrowick
