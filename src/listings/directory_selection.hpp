// A choice in the directory: the moment until which it counts as just made goes on the activity
// board (`directory_selected_until`, `is_directory_selected_recently`), where the features that
// keep off the player's input meanwhile ask for it: the sale signs keep their prompts away, so
// that the key that chose does not also press a sign. A choice also raises the request that the
// directory open, which the directory's tick takes, and the home tick may name the home to show
// first just before it chooses.
// Threads: any thread (atomic words; the pause-menu detours choose on game threads).
#pragma once

#include "property_rows/property.hpp"

namespace marrowick {

// A choice was made: unless one is still pending (the moment is set and not reached), it logs
// "directory: selected", sets the moment to now + 4000 ms of `program_millis` and raises the
// open request (a release store). Two choices at the same instant may both log; they make the
// same choice.
void select_directory();

// The directory's tick takes the open request (an exchange with false).
bool take_directory_open_request();

// An owned home or garage to show first (the home tick, just before `select_directory`); the
// directory's tick takes it (an exchange with 0, none).
void preselect_directory_key(PropertyKey key);
PropertyKey take_directory_preselected_key();

// An open directory keeps its choice fresh: the moment becomes now + 4000 ms, without a log
// line or an open request.
void renew_directory_selection();

// Forgets the choice: the moment 0, the open request down, no home to show first.
void clear_directory_selection();

}  // namespace marrowick
