// The grounds of the owned places near the player: each place with its lot and the interiors of
// its rooms, and where on them a point stands. The cars tick clears the game's vehicles from
// them, and the occupants tick asks the same of the game's peds.
// Threads: the script thread only (natives); `locate_on_grounds` any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "lib/result.hpp"
#include "lib/vector3.hpp"
#include "lots/lots_table.hpp"
#include "property_rows/property.hpp"

namespace marrowick {

inline constexpr float kOwnedGroundsReach = 100.0f;

// One owned place: its row, its lot and the distinct non-zero interiors of its rooms.
struct OwnedGround {
    Property place;
    LotEntries lot;
    std::vector<uint32_t> interiors;
};

// The grounds of one run, nearest place first. The lists keep their storage from run to run: a
// run allocates only when it meets more places, rooms or corners than the runs before it.
struct OwnedGrounds {
    std::vector<OwnedGround> list;  // the first `count` are this run's
    size_t count = 0;
    std::vector<Property> places;  // the places asked for, before the drop
    std::span<const OwnedGround> grounds() const { return {list.data(), count}; }
};

// The distinct non-zero interiors at the points, in the order first met, into `interiors`
// (cleared first); with no points the fallback point is asked alone. The first failing call
// ends it.
Status find_lot_room_interiors(std::span<const Vector3> points, const Vector3& fallback,
                               std::vector<uint32_t>& interiors);

// The owned places within the reach of the point, nearest first, each with its lot and its
// rooms' interiors; a place with no interior and fewer than 3 outline corners is left out unless
// `keep_bare_places` (the occupants still watch its door).
Status find_owned_grounds_near(const Vector3& point, float reach, OwnedGrounds& grounds,
                               bool keep_bare_places = false);

// Where a point stands: in a room of the place (its interior is one of the place's) or on its
// lot.
struct GroundSpot {
    size_t ground = 0;  // the index among the grounds
    bool in_room = false;
};

// An interior that is one of a place's puts the point in a room of the first such place;
// otherwise the first lot (3 corners or more) whose height window and outline hold the point.
std::optional<GroundSpot> locate_on_grounds(std::span<const OwnedGround> grounds, uint32_t interior,
                                            const Vector3& point);

}  // namespace marrowick
