// The pets tick: brings the profile's dog or cat and its farm animal into the world from their
// files, beside the owner or at the animal's spot, checks that what the game made is the animal
// that was asked for, lets it wander in its circle, keeps a farm animal calm and on its lot,
// and ends it (deletes it from the world) when the owner leaves, a load, a mission, the editor
// or the Pets switch intervenes, or its file row changes. Everything it reports goes to the log
// with the prefix "pets: ".
//
// The pet files are the watcher's reads (pets/pet_files.hpp, `watched_pets_file`) and the owned
// file the kept read (owned/owned_keys.hpp): no state file is read on the script thread.
// Threads: the script thread only (natives); the whole pass holds the pets table's mutex, and
// the load check's own mutex is taken only inside it.
#pragma once

#include <mutex>
#include <optional>

#include "lib/clock.hpp"

namespace marrowick {

void pets_tick();

// The load check: the time of the next look at the pet files, none at start. Taken only while
// the pets table's mutex is held. For tests.
struct PetsLoadCheck {
    std::mutex mutex;
    std::optional<Instant> next_look;
};
PetsLoadCheck& pets_load_check();

}  // namespace marrowick
