// The entities of one entity set of an interior.
// Threads: the script thread only (natives).
#pragma once

#include <cstdint>
#include <vector>

#include "lib/game_lists.hpp"
#include "lib/result.hpp"

namespace marrowick {

// At most 4096 entries of 16 bytes; the list reader's failures are passed on.
Result<std::vector<EntityListEntry>> read_set_entity_array(uint32_t interior, uint32_t set);
// The same into `entries`, which keep their storage from one read to the next.
Status read_set_entity_array_into(std::vector<EntityListEntry>& entries, uint32_t interior,
                                  uint32_t set);

}  // namespace marrowick
