// Where the farm animal of a home is to live: the owner chooses "Live here" on the Residents
// page while standing in the home's yard, and the spot under their feet becomes the animal's.
// Until the pets are placed on their lots this refuses.
// Threads: the script thread only (natives).
#pragma once

#include <cstdint>

#include "lib/result.hpp"
#include "lib/vector3.hpp"

namespace marrowick {

// The spot for the home of the key, or the refusal ("no ground under the owner", "stand on
// foot in this home's yard").
Result<Vector3> settle_pets_here(uint32_t key);

}  // namespace marrowick
