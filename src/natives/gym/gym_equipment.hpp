// Whether the gym equipment can be used: set once its natives were found and hooked. The design
// catalogue offers the gym designs only then.
// Threads: any thread (an atomic flag).
#pragma once

namespace marrowick {

void set_gym_equipment_available();
bool is_gym_equipment_available();

}  // namespace marrowick
