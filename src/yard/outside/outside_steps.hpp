// The outside edit steps: the saved edits of marrowick-outside.tsv made real in the game. A
// hide keeps one of the game's own outdoor objects hidden; a move first has a copy made at the
// destination, then hides the game's object. The steps visit the saved edits one after
// another, take back an effect that no longer holds, apply an edit again while the owner stands
// on the place's lot, and restore and forget the edits of a place that is no longer owned (its
// row removed only once its effect is taken back). An effect that cannot be taken back is
// tried again after a wait that grows from 3 s to a minute. One edit is applied at a time.
// Every text is a log text ("outside: {:08x} {}", once until another comes between).
// Threads: the script thread only (natives). The outside state's mutex is held for the whole
// step; the site checks take the yard state's mutex inside it, never the reverse.
#pragma once

#include <chrono>
#include <cstddef>

#include "lib/result.hpp"
#include "yard/outside/outside_state.hpp"

namespace marrowick {

// One step; nothing without a loaded state. `busy` while a fixture action or a workout is under
// way or the furniture editor is open: nothing is applied or re-checked then, but ownership
// and lot changes are still handled.
void outside_step(bool busy);

// How long after one visit the next: 200 ms for one edit, else 1200 / n ms, at least 120 ms.
std::chrono::milliseconds outside_visit_interval(size_t edits);

// Takes an applied edit back: a move's copy deleted once known as its own by its handle, and
// with `show_object` the game's object shown again.
Status undo_applied_edit(const AppliedOutsideEdit& applied, bool show_object);

}  // namespace marrowick
