// Whether a ped can be acted on, and whether it stands on the ground at a point.
// Threads: the script thread only: each gate asks the game through natives.
#pragma once

#include "lib/result.hpp"
#include "lib/vector3.hpp"
#include "natives/entity_handle.hpp"

namespace marrowick {

// False for no entity, without asking the game.
Result<bool> is_ped_usable(EntityHandle ped);

// A usable ped whose feet are within 0.2 m of the ground found below the point, the point
// lying 1 m above them.
Result<bool> is_ped_standing_at(EntityHandle ped, Vector3 at);

}  // namespace marrowick
