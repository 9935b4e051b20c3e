// The story's characters: the one being played, the partner, and which protagonist is active.
// Threads: the script thread only (natives).
#pragma once

#include <cstdint>
#include <optional>

#include "lib/result.hpp"

namespace marrowick {

inline constexpr uint32_t kFirstProtagonist = 0x72b3ff4;
inline constexpr uint32_t kSecondProtagonist = 0xd058819f;

struct StoryCharacters {
    uint32_t played = 0;
    uint32_t partner = 0;
    bool operator==(const StoryCharacters&) const = default;
};

// The played character's id, then the partner's (two natives, in that order).
Result<StoryCharacters> read_story_characters();

// The played character when it is a protagonist; else the other protagonist of a partner that
// is one; else none.
std::optional<uint32_t> active_protagonist(const StoryCharacters& characters);

Result<std::optional<uint32_t>> find_active_protagonist();

}  // namespace marrowick
