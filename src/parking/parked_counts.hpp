// The directory's parking counts of each place: its spaces, the spaces whose saved vehicle is the
// personal one or another, and, when the player stands near every space of the place, the
// spaces occupied and the personal vehicles in their spaces.
// Threads: the script thread only (natives).
#pragma once

#include <cstdint>
#include <map>
#include <optional>

namespace marrowick {

struct CountPair {
    uint32_t first = 0;
    uint32_t second = 0;
    bool operator==(const CountPair&) const = default;
};

struct ParkedCounts {
    // Spaces whose saved vehicle is the personal one, and those whose saved vehicle is another;
    // none when the parked file was not read.
    std::optional<CountPair> saved;
    // Spaces with a vehicle in the bay, and personal spaces whose personal vehicle stands there;
    // only when every space of the place lies within 40 m of the player.
    std::optional<CountPair> present;
    uint32_t spaces = 0;
    bool operator==(const ParkedCounts&) const = default;
};

inline constexpr float kPresentCountReach = 40.0f;

// By place key. On the script thread (it calls natives); what it cannot learn stays absent.
std::map<uint32_t, ParkedCounts> count_parked_by_place();

}  // namespace marrowick
