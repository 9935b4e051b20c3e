// The making tick: watches the creations that the game builds, checks each made entity and
// hands it to the receiver of its kind (making/task/creation_receivers.hpp), and drops a task
// that no game script picked up within 10 s.
// Threads: the script thread only (natives).
#pragma once

namespace marrowick {

// Step 17 of tick_all.
void run_creation_task();

}  // namespace marrowick
