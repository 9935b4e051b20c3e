/*
 * Lays the entries out in one zero-filled block of words that the caller owns.
 */
#include "natives/game_list.hpp"

#include <cstring>

namespace marrowick {

std::vector<uint64_t> make_game_list(std::span<const GameListEntry> entries) {
    // Two entries give (40 + 32) / 8 = 9 words; an empty list still has 5, so the header writes
    // below stay in range.
    std::vector<uint64_t> words((kGameListHeader + kGameListEntrySize * entries.size()) / 8, 0);
    words[1] = entries.size();
    words[2] = kGameListEntrySize;
    auto* bytes = reinterpret_cast<uint8_t*>(words.data());
    for (size_t i = 0; i < entries.size(); ++i) {
        std::memcpy(bytes + kGameListHeader + kGameListEntrySize * i, entries[i].data(),
                    kGameListEntrySize);
    }
    return words;
}

}  // namespace marrowick
