// A dog or cat in its home: whether the player is in the saved interior that the animal belongs
// to with that interior's layout replayed (`require_saved_interior`), and which live piece of a
// saved addition of the home the animal may use (`find_animal_furniture`). Both hold the home
// state's lock for their whole run, native calls included.
// Threads: the script thread only (natives), taking the home state's lock.
#pragma once

#include <cstdint>

#include "home/place/place_queries.hpp"
#include "lib/result.hpp"
#include "natives/entity_handle.hpp"
#include "natives/pose.hpp"

namespace marrowick {

// The animal's recorded home (its key, the receipt of its ownership, and its interior) as the
// home state compares it.
using AnimalHome = CurrentHomeQuery;

// The owned place the player is in, as the home state found it, and the player's interior.
struct SavedInterior {
    HomeVisit visit;
    uint32_t interior = 0;
};

// The player in the recorded home's interior with its saved layout replayed, or the refusal:
// "H unavailable", "no saved layout", the free-roam refusal, the place query's refusal,
// "another home", "wait for layout replay", "wait for a saved interior".
Result<SavedInterior> require_saved_interior(const AnimalHome& home);

// The live piece of a saved addition and where it stands.
struct AnimalFurniture {
    EntityHandle entity;
    Pose pose;
    bool operator==(const AnimalFurniture&) const = default;
};

// The live piece of the home's first saved addition of the design (of that instance when
// `instance` is not 0) in the animal's room, or the refusal: "H unavailable", "wait for layout
// replay", "use a saved addition in the same home interior", "no such addition here",
// "removed", "furniture missing or still moving", "no live piece", "use furniture in the
// animal's room", or a native's failure.
Result<AnimalFurniture> find_animal_furniture(const AnimalHome& home, EntityHandle animal,
                                              uint64_t design, uint64_t instance = 0);

}  // namespace marrowick
