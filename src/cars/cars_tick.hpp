// The cars tick: the vehicles that the game parks on the lots and in the rooms of owned places
// near the player are removed once they have stood still there for 5 s, unless something shows
// that they belong to someone (a driver, the owner, a script, a kind that the game does not
// park); at most 24 a place in one run of the game.
// Threads: the script thread only (the tick's dispatcher); `cars_state` any thread under its
// mutex.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "cars/owned_grounds.hpp"
#include "lib/clock.hpp"
#include "natives/entity_handle.hpp"
#include "parking/parking_table.hpp"

namespace marrowick {

inline constexpr uint32_t kMostCarsDeletedAtAPlace = 24;

struct CarsState {
    std::mutex mutex;
    DueTime next_due;
    // The text of the last failure logged.
    std::string last_failure;
    // A candidate as first seen standing: since when, and where.
    struct Seen {
        Instant since;
        EntityHandle handle;
        float x = 0;
        float y = 0;
    };
    std::vector<Seen> first_seen;
    // Judged and left: never examined again in this run of the game.
    std::vector<EntityHandle> left_alone;
    // The vehicles that the game named as the player's; never forgotten.
    std::vector<EntityHandle> driven;
    // The vehicles deleted at each place; 25 once the place is left alone.
    std::map<uint32_t, uint32_t> deletions;

    // One run's lists, kept so that their storage serves the next run.
    struct Candidate {
        NearbyVehicle vehicle;
        GroundSpot spot;
    };
    OwnedGrounds grounds;
    std::vector<NearbyVehicle> nearby;
    std::vector<EntityHandle> protected_handles;
    std::vector<Candidate> candidates;
    std::vector<Seen> seen_before;
    std::vector<std::string> notes;
};

CarsState& cars_state();
// Back to the state before the first run (tests).
void reset_cars_state();

// Once a second, from the dispatcher; failures are logged once per text.
void cars_tick();

}  // namespace marrowick
