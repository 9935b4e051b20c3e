// The game's UI event hub, read only: whether an event key is registered with it. The hub is one
// object of the game's UI code, found through the variable that one instruction of the supported
// build loads; it keeps its registered event keys in a map of groups (known_build.hpp lays it
// out). The game changes the map at any time, so every question reads it afresh and the answer
// holds only for that moment.
// Threads: the script thread (`is_ui_event_absent` inside the ticks, `ui_hub_tick` in the
// dispatcher); `read_hub_map` any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "lib/result.hpp"

namespace marrowick {

// True when no occupied entry of the hub's map carries the key, false when one does; or why the
// hub cannot be read ("no UI event hub yet" before the game made it).
Result<bool> is_ui_event_absent(uint64_t image_base, uint32_t key);

// The bytes of every group of the hub's map at `map_offset` (a 32-bit group count, at most 256,
// then 8 bytes on the groups' address), each group 16 control bytes and 16 entries of
// `entry_size` bytes.
Result<std::vector<uint8_t>> read_hub_map(uint64_t hub, uint64_t map_offset, uint32_t entry_size);

// The dispatcher's step: the hub is read only when a feature asks, so the step has nothing to
// do.
void ui_hub_tick();

}  // namespace marrowick
