// Where the farm animal of a home is to live: the owner chooses "Live here" on the Residents
// page while standing on foot in the home's yard, outdoors and inside its lot outline, and the
// ground under their feet, rounded as the farm file keeps it, becomes the animal's spot.
// Threads: the script thread only (natives).
#pragma once

#include <cstdint>

#include "lib/result.hpp"
#include "lib/vector3.hpp"

namespace marrowick {

// The spot for the home of the key, or the refusal ("stand on foot in this home's yard", "no
// ground under the owner"), or the text of a failed native call.
Result<Vector3> settle_pets_here(uint32_t key);

}  // namespace marrowick
