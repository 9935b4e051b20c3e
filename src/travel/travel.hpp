// Hop-by-hop travel: the trip state that the dispatcher's travel step looks at and that other
// features ask about before they act (through `is_trip_under_way` on the activity board). The
// player reaches a home through quick warp and its landing; nothing starts a trip, so the state
// stays idle for the whole run, the step does nothing and every question about a trip answers
// no. The state keeps its place for the features that ask.
// Threads: the script thread only.
#pragma once

#include <cstdint>

namespace marrowick {

// The trip state's value while no trip is under way; any other value is a trip under way.
inline constexpr uint32_t kTripIdle = 2;

// Step 10 of the tick: under the trip mutex, reads the state and publishes it on the board; it
// returns before the mutex while the state is idle (always) and the board says so. It calls no
// native and logs nothing.
void travel_tick();

// The trip state, read under the trip mutex.
uint32_t read_trip_state();

}  // namespace marrowick
