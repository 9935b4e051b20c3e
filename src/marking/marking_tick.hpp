// Lot marking: while the player drives near the bays of the player's places, their outlines are
// painted on the ground as game decals, blue for a free bay and green for the bay the vehicle
// stands in, and taken up again when the bay is no longer wanted.
// Threads: the script thread only (natives).
#pragma once

namespace marrowick {

// Step 23 of the tick: at most every 0.25 s once the parking table recorded the game image,
// under the marking's own mutex for the whole step.
void marking_tick();

}  // namespace marrowick
