// Where a farm animal is created when its owner stands so near its spot that it would appear
// at the owner's feet: rings of points around the owner, straight ahead first, under a strict
// and then a relaxed rule set (`plan_point_beside_owner`), and, when they find none, the least
// bad point of the widest ring with ground under it, no roof over it and a clear line to the
// owner (`find_best_lot_point`). Both read the game afresh, keep nothing between calls and
// never change the animal's stored spot.
//
// Directions: the owner's heading h (radians) is straight ahead, and the point at distance r in
// direction a is (owner x - r sin a, owner y + r cos a). Both rings turn to either side of h in
// turn, the positive side first: 0, +30, -30, +60, ... +180 degrees for the ring of twelve, 0,
// +22.5, -22.5, ... +180 degrees for the ring of sixteen.
// Threads: the script thread only (natives); `planned_point_label` any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "lib/result.hpp"
#include "lib/vector3.hpp"
#include "natives/entity_handle.hpp"
#include "pets/pet_spots.hpp"

namespace marrowick {

// One rule set of the planner; the two are tried in turn, the strict one first.
struct SpotRuleSet {
    float near_distance = 0;  // the ring's near distance beyond `clearance`
    float far_distance = 0;   // and its far one
    float from_lines = 0;     // least distance from the lot's lines
    float from_keepouts = 0;  // least distance from a keep-out point
    float level_tolerance = 0;
    uint8_t ring_label = 0;
    uint8_t widened_label = 0;
};

// The search that found a planned point: 0 the ring straight ahead or turned, 1 the widened
// search, 2 either search under the relaxed rules.
inline constexpr uint8_t kRingLabel = 0;
inline constexpr uint8_t kWidenedLabel = 1;
inline constexpr uint8_t kRelaxedLabel = 2;

// "straight ahead or turned", "widened search", "relaxed rules".
std::string_view planned_point_label(uint8_t label);

struct PlannedPoint {
    PetSpot spot;
    uint8_t label = 0;
    bool operator==(const PlannedPoint&) const = default;
};

// The planner's point, or none. The tallies (given zeroed) take the open ground's interior id
// and every refusal of the four searches; a failed native call ends the plan with its text.
Result<std::optional<PlannedPoint>> plan_point_beside_owner(EntityHandle owner, const Vector3& at,
                                                            std::span<const Vector3> corners,
                                                            std::span<const Vector3> keepouts,
                                                            float stand_height, float clearance,
                                                            SpotTallies& tallies);

// Of the first 40 points of the widest ring inside the lot, the first with the fewest faults
// (near a lot line, ground far from the owner's, near a keep-out point, uneven) among those
// with ground, no roof and a clear line to the owner; none when there is none.
Result<std::optional<PetSpot>> find_best_lot_point(EntityHandle owner, const Vector3& at,
                                                   std::span<const Vector3> corners,
                                                   std::span<const Vector3> keepouts,
                                                   float stand_height, float clearance);

}  // namespace marrowick
