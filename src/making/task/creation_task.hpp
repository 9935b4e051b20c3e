// What a feature asks the game to make inside a game script's context, the cell through which a
// parked vehicle's entity comes back, and the finished record that waits for its asker. They
// sit apart from making/ so that the creators can keep the task they asked for and receive
// what was made (creation_receivers.hpp).
// Threads: any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "lib/vector3.hpp"
#include "natives/entity_handle.hpp"

namespace marrowick {

enum class CreationKind : uint32_t {
    Vehicle = 0,
    Object = 1,
    TaggedObject = 2,  // an object with a request id
    HomePiece = 3,
    Pet = 4,  // a ped
};

struct CreationTask {
    CreationKind kind = CreationKind::Vehicle;
    uint32_t request_id = 0;  // a tagged object's
    uint64_t extra = 0;       // a pet's coat
    uint64_t model = 0;
    Vector3 at;
    float heading_radians = 0;
};

static_assert(sizeof(CreationTask) == 40);

// "a vehicle", "an object" (the tagged object and the home piece too) or "a pet".
const char* creation_kind_word(CreationKind kind);

// "a vehicle of model 00000000b779a091 at 12.5 -3.0 40.1": the task in log lines.
std::string describe_creation(const CreationTask& task);

// A cell shared by the asker and the making side that holds the made entity once it is made;
// it stays empty when the creation fails, and the making side then lets go of it.
class CreationHandle {
public:
    CreationHandle();

    // The entity, or none while it is not made.
    std::optional<EntityHandle> get() const;
    // Fills the cell; false (and nothing changed) when it was filled already.
    bool fill(EntityHandle entity);
    // Whether both are the one cell.
    bool is_same(const CreationHandle& other) const { return cell_ == other.cell_; }

private:
    struct Cell {
        mutable std::mutex mutex;
        std::optional<EntityHandle> entity;
    };
    std::shared_ptr<Cell> cell_;
};

// A finished creation, until the asking feature takes it.
struct CreationResult {
    CreationTask task;
    EntityHandle entity;
};

}  // namespace marrowick
