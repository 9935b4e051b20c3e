// The occupants tick: the ambient peds that the game puts on the grounds of the owner's homes.
// Once a second, while the player is near an owned home, each ped that stands in its rooms, on
// its lot, at its door or at the edge of its neighbourhood is taken into the owner's group and
// kept calm, removed from the game, or left alone with its reason; a taken ped goes back to its
// own group when it or the owner leaves the grounds, or when the owner hurts it. Every decision
// is logged as "occupants: ...".
// Threads: the script thread only (the tick's dispatcher); `occupants_state` any thread under
// its mutex.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cars/owned_grounds.hpp"
#include "lib/clock.hpp"
#include "lib/game_lists.hpp"
#include "natives/entity_handle.hpp"

namespace marrowick {

// The group hashes and the key that the decisions know.
inline constexpr uint32_t kLawGroup = 0xa49e591c;
inline constexpr uint32_t kStoryGroup = 0xb85c6736;
inline constexpr PropertyKey kGuardedPlaceKey = 0xd320f240;

// Where a ped stood when first seen: on the grounds near the owner, from outside, or on the
// grounds far from the owner (for its first 30 s).
enum class OccupantOrigin : uint8_t { NearOwner = 0, Outside = 1, FarFromOwner = 2 };

struct Occupant {
    Instant first_seen;
    Instant last_seen;
    // A decision that ends its handling was made: it is not looked at again while this lives.
    bool handled = false;
    OccupantOrigin origin = OccupantOrigin::NearOwner;
};

// A ped taken into the owner's group, with its own group from before.
struct HeldOccupant {
    EntityHandle ped;
    uint32_t own_group = 0;
};

struct EntityHandleOrder {
    bool operator()(const EntityHandle& a, const EntityHandle& b) const {
        return a.index != b.index ? a.index < b.index : a.tag < b.tag;
    }
};

// Where a ped stands on the grounds: in a room, on the lot or at the door of a place.
enum class GroundsPlace : uint8_t { Room = 0, Lot = 1, Door = 2 };

struct GroundsSpot {
    size_t ground = 0;
    GroundsPlace place = GroundsPlace::Room;
};

// In a room of any place first, then on any lot, then within 10 m across and 2 m in height of a
// place's door (its position).
std::optional<GroundsSpot> locate_occupant(std::span<const OwnedGround> grounds, uint32_t interior,
                                           const Vector3& point);

struct OccupantsState {
    std::mutex mutex;
    std::map<EntityHandle, Occupant, EntityHandleOrder> seen;
    std::vector<HeldOccupant> held;

    // One run's lists, kept so that their storage serves the next run.
    OwnedGrounds grounds;
    std::vector<size_t> nearby_lots;  // indices into the grounds: homes whose neighbourhood
                                      // holds the player with a 50 m margin
    std::vector<EntityListEntry> nearby;
    std::vector<std::string> notes;
};

OccupantsState& occupants_state();
// Back to the state before the first run (tests).
void reset_occupants_state();

// Once a second, from the dispatcher; a failure is logged once per text.
void occupants_tick();

}  // namespace marrowick
