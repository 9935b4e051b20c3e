// The yard tick of the per-tick dispatcher: the outside edits' step first, then the yard move's
// step, each held back while the player is busy with a fixture, a workout or the furniture
// editor.
// Threads: the script thread only (natives).
#pragma once

namespace marrowick {

void yard_tick();

}  // namespace marrowick
