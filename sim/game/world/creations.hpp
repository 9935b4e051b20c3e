// The creation natives of the world: each must be called inside a game script's call of
// PLAYER_PED_ID, with the token of the task type that the script's program declares, and
// answers a creation task object of the game (game_creation.hpp) whose entity the world makes
// when the task finishes: a vehicle, an object or a ped, where the game puts it (on the ground a
// little below the asked point, an object unturned).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "game/world/entities.hpp"
#include "game/world/world_natives.hpp"

namespace sim {

struct CreationRequest {
    uint64_t hash;  // the native's
    uint64_t model;
    Vector3 at;
    float heading;
    uint64_t extra;  // a ped's outfit
    uint32_t token;
    uint64_t task_object;  // 0 when the game gave none
};

// The id of the game script that calls the creation natives, which owns a made ped, and the
// population type of a made ped.
inline constexpr uint32_t kCreatingScript = 0x3f1;
inline constexpr uint32_t kScriptedPopulation = 8;

class Creations {
public:
    // A made ped is not drawn (as the game sometimes makes one).
    bool made_invisible = false;
    // Every call of a creation native, in order.
    std::vector<CreationRequest> requests;
    // The made entity's model, in place of the asked one.
    std::optional<uint64_t> made_model;
    // The game answers no task object.
    bool give_no_task = false;
    // How far below the asked point the game puts what it makes.
    float ground_drop = 0.25f;
    // The interior that a ped made at a point stands in (none: 0), as the world's zones give it.
    std::function<uint32_t(const Vector3&)> interior_at;
    // Runs inside each creation native's call, on the game's thread that calls it.
    std::function<void()> on_request;

    void install(NativeRegistry& natives, Problems& problems, Entities& entities);
};

}  // namespace sim
