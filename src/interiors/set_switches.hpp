// The entity sets of interiors as this program meets them: which sets each interior had on when
// it was first seen (its sets as found: the first list of active sets that two readings at
// least one second apart agree on), the switches of a set on or off, and the list of recent
// switches that other features wait out. Each list is one global behind its own mutex, held
// only for the look-up or the change, never across a native call.
// Threads: the script thread only (natives).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "lib/result.hpp"

namespace marrowick {

// Takes the active set hashes just read and gives the interior's sets as found (sorted, without
// repeats), or none while they are not known yet.
std::optional<std::vector<uint32_t>> note_interior_sets(uint32_t id,
                                                        std::span<const uint32_t> active);

// Turns one set of the interior on or off; refused while its sets as found are not known. A
// switch is remembered as the interior's latest.
Status switch_entity_set(uint32_t id, uint32_t set, bool on);

// Whether a set of the interior was switched less than 3 s ago (in whole seconds, at most 2).
bool is_interior_recently_switched(uint32_t id);

}  // namespace marrowick
