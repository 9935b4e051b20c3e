// The presets tick: at most every 2 s, for each owned home within 80 m of the player whose look
// marrowick-presets.tsv chooses, the interior's entity sets are switched until they match the
// look (a set that three switches did not turn is left until the interior is loaded again),
// and once nothing is left to switch, the look's pieces are applied and its objects asked for.
// The sets that a place's looks govern but the chosen look does not name go back to how the
// interior had them when it was first seen. What keeps a look from being given is logged once,
// as one line, until it changes. One state record behind a mutex, held for the whole tick.
// Threads: the script thread only (natives).
#pragma once

#include <cstdint>

namespace marrowick {

void presets_tick();

// Forgets the switch counts and the hold of the interior (its place's look was taken back).
void clear_interior_presets_state(uint32_t interior);

}  // namespace marrowick
