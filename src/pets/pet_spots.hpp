// Where an animal can stand: on real ground inside its owner's lot, away from the lot lines,
// doors and parking bays, not under a roof, on level ground wide enough for its body, and
// preferably out of the camera's view so that it does not appear before the player's eyes.
// The searches for a farm animal on the lot and for a dog or cat beside its owner, the filter
// of candidate points with its refusal tallies, the level ring and the small lot-geometry
// helpers they share. Every search reads the game afresh through probes and keeps nothing
// between calls; a failed native call ends a search with its text.
//
// Headings: an animal's heading faces its owner, atan2(x - owner x, owner y - y), the game's
// convention in which direction a points along (-sin a, cos a). The rings around a point go
// the other way round, centre + radius x (cos a, sin a), east first, counter-clockwise.
// Threads: the script thread only (natives); `format_spot_tallies`, `lot_clearance`,
// `next_ring_point` and `best_ring_point` any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "lib/result.hpp"
#include "lib/vector3.hpp"
#include "natives/entity_handle.hpp"
#include "pets/pets_table.hpp"

namespace marrowick {

// Where to create or move an animal: z already raised by its standing height; the heading
// (radians) faces the owner.
struct PetSpot {
    float x = 0;
    float y = 0;
    float z = 0;
    float heading = 0;
    bool operator==(const PetSpot&) const = default;
};

// The refused candidates of one search, by the reason of their refusal, and the interior id
// that the owner's open yard reads as.
struct SpotTallies {
    uint32_t outside_lot = 0;
    uint32_t near_lines = 0;
    uint32_t near_door_or_bay = 0;
    uint32_t no_ground = 0;
    uint32_t height = 0;
    uint32_t indoors = 0;
    uint32_t under_roof = 0;
    uint32_t uneven = 0;
    uint32_t line_to_owner = 0;
    uint32_t open_ground_interior = 0;
    bool operator==(const SpotTallies&) const = default;
};

// A point of a search; the score is the lot search's (its distance to the nearest lot line or
// keep-out point), 0 elsewhere.
struct SpotCandidate {
    float x = 0;
    float y = 0;
    float score = 0;
    bool operator==(const SpotCandidate&) const = default;
};

// The heading at (x, y) that faces the owner.
float heading_facing_owner(float x, float y, const Vector3& owner);

// The eight points centre + radius x (cos k 45 deg, sin k 45 deg), k = 0 to 7, each probed from
// the centre's height + 1.2 m down to - 1 m: true when every one finds ground less than the
// tolerance from the centre's height; false at the first that does not.
Result<bool> is_level_around(EntityHandle leave_out, const Vector3& centre, float radius,
                             float tolerance);

// The doors of the place (their positions), then the centres of its parking spaces.
Result<std::vector<Vector3>> find_keepout_points(uint32_t place);

// A farm animal's spot on its home's lot: its saved spot while that lies on the lot, else the
// best open spot of a grid over the lot ("not by the yard", "no ground at the chosen spot",
// "no open ground in the yard").
Result<PetSpot> find_pet_spot(const PetRecord& record, EntityHandle owner, const Vector3& at,
                              float stand_height, float clearance);

// A dog's or cat's spot at one of eight fixed offsets beside the owner, on the owner's floor,
// in the owner's interior, clear of the place's doors, in sight and flat ("no clear pet
// spot").
Result<PetSpot> find_spot_beside_owner(uint32_t place, EntityHandle owner, const Vector3& at,
                                       uint32_t owner_interior);

// The first candidate, in list order, with ground near the owner's, open above, level, and in
// a clear line to the owner; none when none passes. Every refusal counts in the tallies.
Result<std::optional<PetSpot>> check_spot_candidates(EntityHandle owner, const Vector3& at,
                                                     std::span<const SpotCandidate> candidates,
                                                     SpotTallies& tallies, float stand_height,
                                                     float clearance, float tolerance);

// "outside the lot 1, near its lines 2, ..., line to the owner 9; open ground reads as interior
// 0x1f".
std::string format_spot_tallies(const SpotTallies& tallies);

// The distance from (x, y) to the nearest outline edge less 0.5 m; none when the outline has
// fewer than three corners or the point lies outside it.
std::optional<float> lot_clearance(std::span<const Vector3> corners, float x, float y);

// A point of the ring centre + radius x (cos k 22.5 deg, sin k 22.5 deg) with its k and the
// point's lot clearance.
struct RingPoint {
    int k = 0;
    float x = 0;
    float y = 0;
    float clearance = 0;
    bool operator==(const RingPoint&) const = default;
};

// The first k from `first` up to below `end` whose ring point has a lot clearance of at least
// 1.5 m; the next call starts from the answer's k + 1.
std::optional<RingPoint> next_ring_point(std::span<const Vector3> corners, const Vector3& centre,
                                         float radius, int first, int end);

// Of the ring points from `first` up to below `end` with a lot clearance of at least 1.5 m, the
// one with the largest clearance; a later one wins a tie.
std::optional<RingPoint> best_ring_point(std::span<const Vector3> corners, const Vector3& centre,
                                         float radius, int first, int end);

}  // namespace marrowick
