// A line probe through the game's world between two points.
// Threads: the script thread only (natives).
#pragma once

#include <cstdint>
#include <optional>

#include "lib/result.hpp"
#include "lib/vector3.hpp"
#include "natives/entity_handle.hpp"

namespace marrowick {

struct ProbeHit {
    // Both cells zero when the probe met the world itself rather than an entity.
    EntityHandle entity;
    Vector3 point;
};

// Tests every kind of thing between start and end but the entity left out (none for no
// entity); the option word (0 or 7) goes to the game as the caller gives it.
Result<std::optional<ProbeHit>> probe_ray(Vector3 start, Vector3 end, EntityHandle leave_out,
                                          uint32_t option);

}  // namespace marrowick
