// The downward ground probe below a point.
// Threads: the script thread only (natives).
#pragma once

#include <optional>

#include "lib/result.hpp"
#include "natives/entity_handle.hpp"

namespace marrowick {

struct GroundHit {
    float z = 0;  // the height of the ground
};

// Probes straight down from the top to the bottom height, at most five times, each further
// probe starting 0.05 m below the entity the last one met. Ground is found where a probe meets
// the world itself with at least 2.5 m of room below the lowest entity met above it; none when
// a probe met nothing, when there is less room, or when five probes met only entities.
Result<std::optional<GroundHit>> find_ground_below(EntityHandle leave_out, float x, float y,
                                                   float top, float bottom);

}  // namespace marrowick
