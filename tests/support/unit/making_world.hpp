// A world in which one of the game's own scripts calls PLAYER_PED_ID in every frame, its
// program declaring the vehicle, object and pet task types; the making tick runs in every tick
// and the clock is fake.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "making/creation_tasks.hpp"
#include "support/fake_clock.hpp"
#include "support/unit/world_test.hpp"

namespace testing_support {

// How long (real time) a test waits for work on another thread before it fails instead of
// hanging.
inline constexpr std::chrono::seconds kPatience{10};

// A task of a kind, model, place and heading (radians).
marrowick::CreationTask creation_task(marrowick::CreationKind kind, uint64_t model,
                                      marrowick::Vector3 at, float heading = 0,
                                      uint32_t request_id = 0, uint64_t extra = 0);

// Whether the world's creators registered their receivers: the pets', the furniture's (the
// parked vehicles' registers itself as a vehicle is asked for).
enum class Receivers : uint8_t { Registered, None };

class MakingTest : public WorldTest {
protected:
    explicit MakingTest(Receivers receivers = Receivers::Registered);

    // Runs the work in a tick. The first tick installs the script tick with the making tick in
    // every tick and writes the native table: a native is broken before.
    void in_tick(const std::function<void()>& work);
    // `start_creation_task` and `request_vehicle_creation`, in a tick.
    marrowick::Status ask(const marrowick::CreationTask& task,
                          std::optional<marrowick::CreationHandle> handle = std::nullopt);
    marrowick::Result<marrowick::CreationHandle> ask_vehicle(uint64_t model, marrowick::Vector3 at,
                                                             float heading);
    // Game frames, each an update (the game's tasks move on, its scripts run) and a tick.
    void frames(uint64_t count);
    // Runs the work on a thread of its own while this thread holds the task slot's lock, as a
    // game thread does while it asks the game; false when the work did not end within the
    // patience (it waited for the lock), which it then does once the lock is let go.
    bool ends_while_the_slot_is_held(const std::function<void()>& work);
    // The log lines of the making side ("making: ...").
    std::vector<std::string> making_lines() const;
    sim::GameCreation& creation() { return game.game->creation; }
    uint64_t base() const { return game.image->address(); }
    // The entity of a world's creation request, once its task finished.
    sim::Entity* made_entity(const sim::CreationRequest& request);

    FakeClock clock;
    // The script's program and its thread block.
    uint64_t program = 0;
    uint64_t block = 0;
};

}  // namespace testing_support
