// The making tick: watches the creations that the game builds, checks each made entity and
// hands it on (to its handle, to the pets, or to the finished results), and drops a task that
// no game script picked up within 10 s.
// Threads: the script thread only (natives).
#pragma once

namespace marrowick {

// Step 17 of tick_all.
void run_creation_task();

}  // namespace marrowick
