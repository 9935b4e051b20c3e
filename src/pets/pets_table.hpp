// The animals that the program asked the game to create and that live in the world now.
// Threads: any thread under the table's mutex; `deliver_pet_creation` the script thread.
#pragma once

#include <mutex>
#include <optional>
#include <vector>

#include "lib/clock.hpp"
#include "natives/entity_handle.hpp"

namespace marrowick {

struct PetRecord {
    // When the record is examined next once the animal exists.
    Instant next_check{};
    // The creation result, none until delivered; set at most once.
    std::optional<EntityHandle> created;
};

// Records keep their order; only the pets tick adds and removes them.
struct PetsTable {
    std::mutex mutex;
    std::vector<PetRecord> records;
};

// The one table of the process, made on first use.
PetsTable& pets_table();

// Hands a finished pet creation to the first record that has none yet and sets its next check
// to now; dropped when no record waits.
void deliver_pet_creation(EntityHandle entity);

}  // namespace marrowick
