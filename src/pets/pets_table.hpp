// The animals that the program asked the game to create and that live in the world now: at
// most one dog or cat and one farm animal. Only the pets tick adds, changes and removes
// records; made pets come in through the pets' receiver, and the home editor uses the
// operations below.
// Threads: any thread under the table's mutex; `deliver_pet_creation` the script thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "lib/clock.hpp"
#include "lib/vector3.hpp"
#include "making/task/creation_task.hpp"
#include "natives/entity_handle.hpp"
#include "pets/pet_files.hpp"

namespace marrowick {

enum class PetState : uint8_t {
    New = 0,  // asked for, not yet verified
    Verified = 1,
    DeletionRequested = 2,  // the animal was told to go
    Blocked = 3,            // not (or no longer) the animal made for this record: left alone
};

// The calm watch of a farm animal.
struct CalmState {
    bool applied = false;
    std::optional<Instant> applied_at;
    bool fleeing = false;
    std::optional<Instant> fleeing_since;
    uint32_t group_before = 0;     // the animal's relationship group before calm
    uint32_t owner_group = 0;      // the owner's group set on it
    uint32_t group_resets = 0;     // times the group was set again
    uint32_t blocking_resets = 0;  // times the event block was set again
    bool calm_on = false;
    // Whether the animal's events are blocked, as last set: the game gives no read of it.
    bool events_blocked = false;
};

// The save folder and the file row an animal came from.
struct PetResident {
    std::string save_folder;
    PetRow row;
};

struct PetRecord {
    // The owned-file row of the animal's home.
    uint64_t home_time = 0;
    uint32_t home_price = 0;
    // The player's ped when the animal was asked for.
    EntityHandle owner;
    Vector3 wander_centre;
    float wander_radius = 4.0f;
    // From this instant the next idle step may start.
    Instant next_idle{};
    Instant requested_at{};
    // When the record is examined next once the animal exists.
    Instant next_check{};
    PetResident resident;
    uint64_t game_image = 0;
    uint64_t mission_flag = 0;
    uint32_t idle_step = 0;
    CalmState calm;
    std::optional<Instant> outside_since;
    std::optional<Instant> first_steer;
    std::optional<Instant> last_steer;
    // Steers since the animal was last back in its circle.
    uint32_t steer_count = 0;
    uint64_t last_action = 0;
    // None while no idle action runs.
    std::optional<Instant> last_action_at;
    // The creation as asked: kind pet, the breed's coat key as the extra value, the species as
    // the model, made at `made_at` with a heading.
    CreationTask request{CreationKind::Pet, 0, 0, 0, {}, 0};
    // The outcome text logged last for this record.
    std::string last_text;
    PetState state = PetState::New;
    // The created entity's script owner and population type, read once it was claimed.
    uint64_t owner_script = 0;
    uint64_t population = 0;
    // The creation result, none until delivered; set at most once.
    std::optional<EntityHandle> created;
    uint32_t home_key = 0;
    // Where the animal was asked to be made: "its spot".
    Vector3 made_at;
    // The interior of a dog's or cat's home room; 0 for a farm animal.
    uint32_t interior = 0;
    uint8_t furniture_tries = 0;
    // End the animal on its next check.
    bool stop = false;
    // After this record goes, look at the pet files again after 1 s instead of 4 s.
    bool reload_soon = false;

    bool is_farm_animal() const { return resident.row.breed.kind == PetKind::Farm; }
};

// Records keep their order; only the pets tick adds and removes them.
struct PetsTable {
    std::mutex mutex;
    std::vector<PetRecord> records;
    // The earliest moment at which the pets tick has anything to do (a record's check, the look
    // at the pet files), read before the mutex so that a tick with nothing due takes no lock;
    // none: every tick. Whoever changes a record outside the tick resets it.
    DueTime pass_from;
};

// The one table of the process, made on first use.
PetsTable& pets_table();

// Hands a finished pet creation to the first record that has none yet and sets its next check
// to now; dropped when no record waits.
void deliver_pet_creation(EntityHandle entity);

// Registers the pets' receiver of made pets, which delivers each as above; the pets register it
// before they ask for a pet. Any thread.
void register_pet_creation_receiver();

// True while the table holds a dog or cat: the furniture editor waits until it is gone.
bool has_unsettled_pet();

// Before the furniture editor opens: every dog or cat is marked to be ended on its next check;
// a blocked one refuses with "Pet cleanup unconfirmed. Restart before editing." (those marked
// before it stay marked).
std::optional<std::string> check_pet_editing();

}  // namespace marrowick
