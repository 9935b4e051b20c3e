// Entity creation for the features: one task is asked for at a time; the game builds it over
// the next frames (making_tick.hpp watches it) and hands it to the receiver that its creator
// registered for its kind (making/task/creation_receivers.hpp). A parked vehicle comes back
// through its `CreationHandle`, a pet goes to the pets, and the furniture's receiver keeps an
// object, a tagged object or a home piece for the takers below. None of these waits for the slot's
// lock, which a game thread holds while it asks the game for the slot's task: a held slot is busy
// (and a tagged object in it pending).
// Threads: the script thread only (the features' ticks).
#pragma once

#include <cstdint>
#include <optional>
#include <variant>

#include "lib/result.hpp"
#include "lib/vector3.hpp"
#include "making/task/creation_task.hpp"
#include "natives/entity_handle.hpp"

namespace marrowick {

// Stores the task until a game script picks it up; the first success installs the creation
// hook. Failures: "nothing receives a pet once it is made" (or another kind) while no creator
// registered a receiver of the kind (a vehicle without a handle needs none), "creation task
// helpers do not match" (with a handle or a kind from tagged object on), "Another mod or
// trainer changed PLAYER_PED_ID", the installation's own texts, and "another vehicle or object
// is being asked for" while `is_creation_busy`.
Status start_creation_task(uint64_t image_base, const CreationTask& task,
                           std::optional<CreationHandle> handle = std::nullopt);

// A vehicle with a handle to wait on; registers the parked vehicles' receiver, which fills the
// handle. When a watched vehicle of the same model, exactly the same
// position and heading and with a handle is in flight, its handle is shared instead of asking
// again.
Result<CreationHandle> request_vehicle_creation(uint64_t image_base, uint64_t model, Vector3 at,
                                                float heading_radians);

// True while a task waits in the slot (or the slot is held while one waits or is being asked
// for), or a watched creation has not been reported as delayed.
bool is_creation_busy();

// The takers remove the first finished result that fits, keeping the order of the rest.
// A home piece's entity.
std::optional<EntityHandle> take_home_creation();
// The entity of a result that is not a tagged object, of the model and at exactly the position.
std::optional<EntityHandle> take_object_creation(uint64_t model, Vector3 at);
// Any result but a tagged object's, whole.
std::optional<CreationResult> take_any_creation();

struct CreationPending {
    bool operator==(const CreationPending&) const = default;
};
struct CreationUnknown {
    bool operator==(const CreationUnknown&) const = default;
};
// A tagged object: its entity when made (the last result takes its place in the list), pending
// while it waits, is being asked for or is being built, else unknown.
using TaggedCreation = std::variant<EntityHandle, CreationPending, CreationUnknown>;
TaggedCreation take_tagged_creation(uint32_t request_id);

// Empties the slot when it holds a pet; true then. False while the slot is held: the pet is
// being asked for.
bool cancel_pet_creation();

}  // namespace marrowick
