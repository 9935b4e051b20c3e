// What the parking tick keeps between ticks, behind one mutex that the tick holds for its whole
// run. Others take it only to copy the vehicle handles (the cars tick, the parked counts) or to
// drop the maps when a new spaces list is installed.
// Threads: any thread under the state's mutex (in practice the script thread).
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "lib/clock.hpp"
#include "natives/entity_handle.hpp"
#include "parking/parking_table.hpp"

namespace marrowick {

// A vehicle that stands where the game's vehicles are cleared is judged once its wait, counted
// in whole seconds, is over 4: after 5 s or more, not at 4.9 s.
inline constexpr int64_t kExpiredAfterWholeSeconds = 4;
inline bool is_expired_entry(Instant since, Instant now) {
    return std::chrono::duration_cast<std::chrono::seconds>(now - since).count() >
           kExpiredAfterWholeSeconds;
}

// What the tick remembers about one space.
struct SpaceWatch {
    // The vehicle that a creation request made for this bay.
    std::optional<EntityHandle> made_vehicle;
    // The vehicle that stands for the space's saved row (saved there, or made for it).
    std::optional<EntityHandle> watched_vehicle;
};

// The game's vehicles seen on a spot held clear.
struct SpotClearing {
    struct Seen {
        Instant since;
        EntityHandle entity;
        NearbyVehicle vehicle;
    };
    std::vector<Seen> first_seen;
    // Judged protected: never judged again in this run.
    std::vector<EntityHandle> left_alone;
    uint32_t deleted = 0;
};

struct ParkingTickState {
    std::mutex mutex;
    // The vehicles already seen as the player's last vehicle in this run; never cleared.
    std::vector<EntityHandle> first_drives;
    // By index in the shared spaces list.
    std::map<size_t, SpaceWatch> watches;
    std::map<size_t, SpotClearing> clearings;
};

ParkingTickState& parking_tick_state();

}  // namespace marrowick
