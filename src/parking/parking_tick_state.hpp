// What the parking tick keeps between ticks, behind one mutex that the tick holds for its whole
// run. Others take it only to copy the vehicle handles (the cars tick, the parked counts) or to
// drop the maps when a new spaces list is installed.
// Threads: any thread under the state's mutex (in practice the script thread).
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "lib/clock.hpp"
#include "lib/uint128.hpp"
#include "lib/vector3.hpp"
#include "making/task/creation_task.hpp"
#include "natives/entity_handle.hpp"
#include "natives/entity_queries.hpp"
#include "parking/mod_items.hpp"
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
    // The player's vehicle that this space already handled (saved, refused or told off), so
    // that the space does not handle it again each second.
    std::optional<EntityHandle> seen_vehicle;
    // Since when the bay has stood empty while no vehicle stood for its saved row.
    std::optional<Instant> empty_since;
    // The saved mod items still to fit onto the made vehicle.
    ItemFitting fitting;
    // The vehicle that stands for the space's saved row (saved there, or made for it).
    std::optional<EntityHandle> watched_vehicle;
    // The ownership words read from the made vehicle.
    std::optional<EntityOwnership> watched_ownership;
    // The pending creation request for this bay; released when replaced or dropped.
    std::optional<CreationHandle> creation;
    // The last creation request, or the last move of the saved vehicle back to its spot.
    std::optional<Instant> last_request;
    // Creation requests and moves back made for this bay in this run.
    uint32_t tries = 0;

    // Where the saved vehicle stood when it was first seen away from its bay, and since when.
    std::optional<Instant> missing_since;
    Vector3 missing_at;

    // The personal vehicle's return. The personal item that the space's row reserves; when it
    // changes, the fields below start over.
    std::optional<Uint128> reservation;
    // The vehicle taken to be the personal vehicle.
    std::optional<EntityHandle> candidate;
    // Since when the spot has been ready for the vehicle's return.
    std::optional<Instant> ready_since;
    std::optional<Instant> last_order;
    std::optional<Instant> searched_at;
    // Where and since when the candidate has stood still.
    struct StillAt {
        Vector3 at;
        Instant since;
    };
    std::optional<StillAt> still_at;
    // The last status logged for this space.
    std::string status;
    // Move orders since the vehicle was last in its bay.
    uint32_t order_count = 0;
    // The player was seen in another personal vehicle.
    bool switched = false;
    // The reserved item lies in a storage whose vehicles a stand-in may replace.
    bool substitute_allowed = false;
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
    // The tick does nothing before it.
    DueTime next_due;
    // The text of the last failure logged; empty after a tick that ended without one.
    std::string last_error;
    // The vehicles already seen as the player's last vehicle in this run; never cleared.
    std::vector<EntityHandle> first_drives;
    // By index in the shared spaces list.
    std::map<size_t, SpaceWatch> watches;
    std::map<size_t, SpotClearing> clearings;
};

ParkingTickState& parking_tick_state();

}  // namespace marrowick
