// The adding of a property's game item to the character's property storage.
// Threads: the script thread only (natives).
#pragma once

#include <cstdint>

#include "lib/result.hpp"

namespace marrowick {

// The game's non-zero answer, "the inventory has no property storage" or "the game refused the
// add request".
Result<uint32_t> add_to_property_storage(uint64_t inventory, uint32_t item);

}  // namespace marrowick
