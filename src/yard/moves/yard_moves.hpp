// The yard move: the one saved move of the surveyed piece of static outdoor furniture
// (marrowick-yard.tsv), replayed whenever the owner is at the home by a copy of the piece at the
// saved target while the game's own piece is hidden; taken back (the copy removed, the piece
// shown again) when anything in the surveyed situation changes, and forgotten when the home is
// no longer owned. Every text here is a log text ("yard: {}"), logged once as the yard's status.
// Threads: `load_yard` the start thread; `yard_step` the script thread only (natives), inside
// the yard tick.
#pragma once

#include <cstdint>
#include <string>

#include "lib/result.hpp"

namespace marrowick {

// The start-up load: yard.tsv from the tables folder (with doors.tsv and parking.tsv beside it,
// and both their tables loaded), the saved move, the mission flag's site; installs the yard
// state. "survey for {:08x}, saved move {}", or the failure ("no yard survey", "door and
// parking surveys required", the survey's or the saved move's text, ...).
Result<std::string> load_yard(const std::string& tables_folder, bool doors_and_parking_loaded,
                              uint64_t image_base);

// One step of the yard move, under the yard mutex for the whole step: the creation polled while
// a copy is awaited on every tick, the rest at most every 0.65 s. `busy` while a fixture action
// or a gym workout is under way or the furniture editor is open.
void yard_step(bool busy);

}  // namespace marrowick
