/*
 * Chooses where an animal can stand by passing candidate points through tests of ground, height,
 * interior, roof, evenness and sight. `find_pet_spot` takes the saved spot when it still lies in
 * the lot, otherwise the roomiest points of a grid; `find_spot_beside_owner` tries fixed offsets
 * around the owner. `check_spot_candidates` tests points supplied by its caller and counts the
 * refusals, while the ring functions at the end work on the lot outline alone. A failed native
 * call ends a search with its error, whereas an unsuitable point merely leads to the next. Nothing
 * is kept between calls.
 */
#include "pets/pet_spots.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <compare>
#include <limits>

#include <fmt/format.h>

#include "doors/doors_table.hpp"
#include "lib/stable_order.hpp"
#include "lots/lot_geometry.hpp"
#include "lots/lots_table.hpp"
#include "natives/entity_queries.hpp"
#include "natives/ground_probe.hpp"
#include "natives/probe.hpp"
#include "natives/screen_point.hpp"
#include "parking/parking_table.hpp"

namespace marrowick {
namespace {

constexpr uint32_t kGroundProbe = 7;
constexpr uint32_t kSightProbe = 0;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The owner's position stands about 1 m above the ground under the feet.
constexpr float kFeetBelowOwner = 1.0f;

// The level ring.
constexpr float kRingAbove = 1.2f;
constexpr float kRingBelow = 1.0f;
constexpr float kEighthTurn = 45.0f * kDegreesToRadians;

// The lot search of a farm animal.
constexpr float kOwnerNearYard = 6.0f;
constexpr float kSavedSpotSpan = 1.0f;
constexpr float kGridStart = 0.75f;
constexpr float kGridStep = 1.5f;
// Serves both as the grid's least distance from lines and keep-out points and as the radius of the
// circle in `has_room_from_lot_lines`.
constexpr float kLeastRoom = 3.0f;
// Bounds the native calls of one search: only the twelve highest scores are tried, however large
// the lot.
constexpr size_t kMostExamined = 12;
constexpr float kProbeAboveOwner = 0.5f;
constexpr float kProbeBelowOwner = 3.0f;
constexpr float kLotGroundTolerance = 1.5f;
constexpr float kLevelTolerance = 0.25f;
constexpr float kRoofFrom = 0.5f;
constexpr float kRoofTo = 5.0f;
constexpr float kViewHeight = 0.5f;

// The spot beside a dog's or cat's owner.
constexpr std::array<std::array<float, 2>, 8> kOwnerOffsets{{
    {-1.32f, 0.53f},
    {1.5f, 0},
    {0, -1.6f},
    {0, 1.7f},
    {-1.2f, -1.2f},
    {1.2f, 1.2f},
    {1.2f, -1.2f},
    {-1.8f, 0},
}};
constexpr float kBesideAbove = 0.4f;
constexpr float kBesideBelow = 1.5f;
constexpr float kBesideSpotHeight = 0.45f;
constexpr float kBesideGroundTolerance = 0.2f;
constexpr float kDoorHeightSpan = 2.0f;
constexpr float kDoorRoom = 1.0f;
constexpr float kFootReach = 0.36f;
constexpr float kFootAbove = 0.55f;
constexpr float kFootBelow = 0.8f;
constexpr float kFootTolerance = 0.12f;

// The candidate filter.
constexpr float kCandidateGroundTolerance = 1.0f;
constexpr float kSightFromBelowOwner = 0.3f;
constexpr float kSightToAboveGround = 0.7f;

// The ring around a floor piece.
constexpr float kSixteenthTurn = 22.5f * kDegreesToRadians;
constexpr float kLotLineRoom = 0.5f;
// Measured after `kLotLineRoom` is taken off, so 1.5 here means a point at least 2.0 m from the
// nearest lot line.
constexpr float kLeastRingClearance = 1.5f;

float horizontal(float ax, float ay, float bx, float by) {
    return std::hypot(ax - bx, ay - by);
}

// The ground height at (x, y), none when the probe finds none.
Result<std::optional<float>> ground_at(EntityHandle leave_out, float x, float y, float top,
                                       float bottom) {
    auto ground = find_ground_below(leave_out, x, y, top, bottom);
    if (!ground) return fail(ground.error());
    if (!*ground) return std::optional<float>{};
    return std::optional<float>{(*ground)->z};
}

// Whether the point, standing in the interior that open ground reads as, has nothing above it.
Result<bool> is_open_above(EntityHandle leave_out, float x, float y, float ground) {
    // The ray starts 0.5 m up so that it does not begin on the ground itself; anything higher than
    // 5 m goes unnoticed.
    auto hit =
        probe_ray({x, y, ground + kRoofFrom}, {x, y, ground + kRoofTo}, leave_out, kGroundProbe);
    if (!hit) return fail(hit.error());
    return !hit->has_value();
}

// How a point's interior reads: open ground, under a roof, or inside another interior.
enum class Overhead { Open, Roof, Indoors };

// Interior 0 counts as open without a ray. Open ground may also read as some other interior, whose
// id the caller supplies, and there the ray has to tell sky from roof. With an open-ground id of
// 0x10, a point reading 0 is open, one reading 0x10 depends on the ray, and one reading 0x20 is
// indoors.
Result<Overhead> read_overhead(EntityHandle leave_out, float x, float y, float ground,
                               uint32_t open_ground_interior) {
    auto interior = get_interior_at({x, y, ground + kRoofFrom});
    if (!interior) return fail(interior.error());
    if (*interior == 0) return Overhead::Open;
    if (*interior != open_ground_interior) return Overhead::Indoors;
    auto open = is_open_above(leave_out, x, y, ground);
    if (!open) return fail(open.error());
    return *open ? Overhead::Open : Overhead::Roof;
}

PetSpot spot_facing(float x, float y, float z, const Vector3& owner) {
    return {x, y, z, heading_facing_owner(x, y, owner)};
}

// The grid of candidates over the outline's bounding box, row by row with x rising, each at
// least 3 m from the lot lines and from every keep-out point, scored by the smaller distance.
std::vector<SpotCandidate> make_grid(std::span<const Vector3> corners,
                                     std::span<const Vector3> keepouts) {
    std::vector<SpotCandidate> grid;
    // Fewer than three corners enclose nothing, and returning here also keeps `front()` below from
    // being called on an empty span.
    if (corners.size() < 3) return grid;
    float low_x = kInfinity, low_y = kInfinity, high_x = -kInfinity, high_y = -kInfinity;
    for (const Vector3& corner : corners) {
        low_x = std::min(low_x, corner.x);
        low_y = std::min(low_y, corner.y);
        high_x = std::max(high_x, corner.x);
        high_y = std::max(high_y, corner.y);
    }
    const float window_z = corners.front().z;
    for (int row = 0;; ++row) {
        const float y = low_y + kGridStart + kGridStep * static_cast<float>(row);
        if (!(y < high_y)) break;
        for (int column = 0;; ++column) {
            // Worked out from the index, so rounding errors do not add up. A box from x 10 to 20
            // gives columns 10.75, 12.25 and so on to 19.75, of which 13.75, 15.25 and 16.75 lie
            // at least 3 m from both ends.
            const float x = low_x + kGridStart + kGridStep * static_cast<float>(column);
            if (!(x < high_x)) break;
            const Vector3 point{x, y, window_z};
            if (!is_in_height_window(corners, window_z) || !crosses_inside(corners, point)) {
                continue;
            }
            const float edge = nearest_edge_distance(corners, point);
            // Stays infinite when there are no keep-out points, so the lot line alone then sets
            // the score.
            float keepout = kInfinity;
            for (const Vector3& k : keepouts)
                keepout = std::min(keepout, horizontal(x, y, k.x, k.y));
            if (edge >= kLeastRoom && keepout >= kLeastRoom) {
                grid.push_back({x, y, std::min(edge, keepout)});
            }
        }
    }
    // Highest score first; equal scores keep the grid's order.
    sort_keeping_ties(grid, [](const SpotCandidate& a, const SpotCandidate& b) {
        return std::strong_order(b.score, a.score) < 0;
    });
    return grid;
}

// Whether the eight points 3 m around the candidate, at the ground's height, lie inside the
// outline, and the ground in the lot's height window.
bool has_room_from_lot_lines(std::span<const Vector3> corners, float x, float y, float ground) {
    // `make_grid` tested the height of the first corner; the candidate's real ground height is
    // known only now.
    if (!is_in_height_window(corners, ground)) return false;
    for (int k = 0; k < 8; ++k) {
        const float a = static_cast<float>(k) * kEighthTurn;
        const Vector3 point{x + kLeastRoom * std::cos(a), y + kLeastRoom * std::sin(a), ground};
        if (!crosses_inside(corners, point)) return false;
    }
    return true;
}

// Turns k steps of 22.5 degrees from the +x axis, so k 4 lies along +y and k 16 repeats k 0. Only
// the outline is examined: no ground is probed and the point carries no height.
std::optional<RingPoint> ring_point_with_room(std::span<const Vector3> corners,
                                              const Vector3& centre, float radius, int k) {
    const float a = static_cast<float>(k) * kSixteenthTurn;
    RingPoint point{k, centre.x + radius * std::cos(a), centre.y + radius * std::sin(a), 0};
    const std::optional<float> clearance = lot_clearance(corners, point.x, point.y);
    // Written as a negated comparison so that a NaN clearance is refused as well.
    if (!clearance || !(*clearance >= kLeastRingClearance)) return std::nullopt;
    point.clearance = *clearance;
    return point;
}

}  // namespace

// A heading a points along (-sin a, cos a), and the arguments are the sine and cosine parts of the
// way from the point to the owner. A point 1.5 m along +x from the owner gives atan2(1.5, 0), a
// quarter turn, which points along -x, back at the owner.
float heading_facing_owner(float x, float y, const Vector3& owner) {
    return std::atan2(x - owner.x, owner.y - y);
}

// Stops at the first of eight points around the centre that has no ground or differs too much. The
// centre itself is not probed, so `centre.z` must already be a ground height: at 30.0 the probes
// run from 31.2 down to 29.0.
Result<bool> is_level_around(EntityHandle leave_out, const Vector3& centre, float radius,
                             float tolerance) {
    for (int k = 0; k < 8; ++k) {
        const float a = static_cast<float>(k) * kEighthTurn;
        const float x = centre.x + radius * std::cos(a);
        const float y = centre.y + radius * std::sin(a);
        auto ground = ground_at(leave_out, x, y, centre.z + kRingAbove, centre.z - kRingBelow);
        if (!ground) return fail(ground.error());
        if (!*ground || !(std::fabs(**ground - centre.z) < tolerance)) return false;
    }
    return true;
}

// Collects the positions of the place's doors and parking spaces. An empty list is a valid answer
// and leaves only the lot lines to keep away from.
Result<std::vector<Vector3>> find_keepout_points(uint32_t place) {
    auto doors = find_place_doors(place);
    if (!doors) return fail(doors.error());
    std::vector<Vector3> points;
    for (const DoorSpot& door : *doors)
        points.push_back(door.position);
    for (const ParkingSpace& space : snapshot_parking_spaces()) {
        if (space.place == place) points.push_back({space.x, space.y, space.z});
    }
    return points;
}

// Works in stages: the owner must be outdoors and by the yard, then the saved spot is tried, then
// the grid. A saved spot inside the lot settles the matter, so missing ground there is a failure
// and does not lead on to the grid.
Result<PetSpot> find_pet_spot(const PetRecord& record, EntityHandle owner, const Vector3& at,
                              float stand_height, float clearance) {
    const LotEntries lot = lot_entries(record.home_key);
    const std::span<const Vector3> corners = lot.corners;
    auto owner_interior = get_entity_interior(owner);
    if (!owner_interior) return fail(owner_interior.error());
    if (*owner_interior != 0 || !point_in_polygon(corners, at, kOwnerNearYard)) {
        return fail("not by the yard");
    }

    // A saved spot that no longer lies in the outline or its height window is passed over
    // silently, and the grid search takes its place.
    if (const std::optional<Vector3>& saved = record.resident.row.spot;
        saved && corners.size() >= 3 && is_in_height_window(corners, saved->z) &&
        crosses_inside(corners, *saved)) {
        // The saved height is only a guide: ground is sought from 1 m above it to 1 m below, and
        // the height found is the one used.
        auto ground = ground_at(owner, saved->x, saved->y, saved->z + kSavedSpotSpan,
                                saved->z - kSavedSpotSpan);
        if (!ground) return fail(ground.error());
        if (!*ground) return fail("no ground at the chosen spot");
        return spot_facing(saved->x, saved->y, **ground + stand_height, at);
    }

    auto keepouts = find_keepout_points(record.home_key);
    if (!keepouts) return fail(keepouts.error());
    const std::vector<SpotCandidate> grid = make_grid(corners, *keepouts);

    std::optional<uint32_t> yard_interior;  // read at the first candidate that needs it
    std::optional<PetSpot> fallback;
    const size_t examined = std::min(grid.size(), kMostExamined);
    for (size_t i = 0; i < examined; ++i) {
        const SpotCandidate& c = grid[i];
        auto ground = ground_at(owner, c.x, c.y, at.z + kProbeAboveOwner, at.z - kProbeBelowOwner);
        if (!ground) return fail(ground.error());
        if (!*ground) continue;
        const float g = **ground;
        // With the owner at z 31.0 the feet are taken to be at 30.0, so ground from 28.5 to 31.5
        // passes.
        if (!(std::fabs(g - (at.z - kFeetBelowOwner)) <= kLotGroundTolerance)) continue;
        // Needs no native call, so it comes before the interior, roof and evenness probes.
        if (!has_room_from_lot_lines(corners, c.x, c.y, g)) continue;
        if (!yard_interior) {
            // The owner is known to be outdoors here, so whatever id this position reads as is
            // what open ground looks like in this yard.
            auto here = get_interior_at(at);
            if (!here) return fail(here.error());
            yard_interior = *here;
        }
        auto overhead = read_overhead(owner, c.x, c.y, g, *yard_interior);
        if (!overhead) return fail(overhead.error());
        if (*overhead != Overhead::Open) continue;
        auto level = is_level_around(owner, {c.x, c.y, g}, clearance, kLevelTolerance);
        if (!level) return fail(level.error());
        if (!*level) continue;
        auto screen = world_to_screen({c.x, c.y, g + kViewHeight});
        if (!screen) return fail(screen.error());
        const PetSpot spot = spot_facing(c.x, c.y, g + stand_height, at);
        // A point off the screen wins at once. The first visible one is only held in reserve, so a
        // hidden point with a lower score is still preferred to it.
        if (!screen->has_value()) return spot;
        if (!fallback) fallback = spot;
    }
    if (fallback) return *fallback;
    return fail("no open ground in the yard");
}

// The offsets follow the world axes and do not turn with the owner; the first that passes all
// tests is taken. The spot must share the owner's interior, which may be any, so the owner need
// not be outdoors.
Result<PetSpot> find_spot_beside_owner(uint32_t place, EntityHandle owner, const Vector3& at,
                                       uint32_t owner_interior) {
    auto doors = find_place_doors(place);
    if (!doors) return fail(doors.error());
    for (const auto& [east, north] : kOwnerOffsets) {
        const float x = at.x + east;
        const float y = at.y + north;
        auto ground = ground_at(owner, x, y, at.z + kBesideAbove, at.z - kBesideBelow);
        if (!ground) return fail(ground.error());
        if (!*ground) continue;
        const float g = **ground;
        const float spot_z = g + kBesideSpotHeight;
        // Much tighter than in the yard: with the feet at 30.0 only ground from 29.8 to 30.2
        // passes, which keeps the animal on the owner's level.
        if (!(std::fabs(g - (at.z - kFeetBelowOwner)) <= kBesideGroundTolerance)) continue;
        // Both distances must be small, so a door 3 m higher up does not rule out the spot beneath
        // it.
        const bool by_a_door = std::any_of(doors->begin(), doors->end(), [&](const DoorSpot& d) {
            return std::fabs(d.position.z - at.z) <= kDoorHeightSpan &&
                   horizontal(d.position.x, d.position.y, x, y) < kDoorRoom;
        });
        if (by_a_door) continue;
        auto interior = get_interior_at({x, y, spot_z});
        if (!interior) return fail(interior.error());
        if (*interior != owner_interior) continue;
        // A level ray at the animal's height, so a low obstacle between the two also counts. The
        // owner is left out because the ray starts at their own position.
        auto sight = probe_ray({at.x, at.y, spot_z}, {x, y, spot_z}, owner, kSightProbe);
        if (!sight) return fail(sight.error());
        if (sight->has_value()) continue;
        bool flat = true;
        const std::array<std::array<float, 2>, 4> feet{
            {{kFootReach, 0}, {-kFootReach, 0}, {0, kFootReach}, {0, -kFootReach}}};
        for (const auto& [fx, fy] : feet) {
            // With ground at 30.0 the spot is at 30.45 and each probe runs from 31.0 down to
            // 29.65. One point without ground, or more than 0.12 m off, rejects the offset.
            auto foot = ground_at(owner, x + fx, y + fy, spot_z + kFootAbove, spot_z - kFootBelow);
            if (!foot) return fail(foot.error());
            if (!*foot || !(std::fabs(**foot - g) <= kFootTolerance)) {
                flat = false;
                break;
            }
        }
        if (!flat) continue;
        // The same formula as `heading_facing_owner`, written with the offset: x - owner.x is
        // east, and owner.y - y is -north.
        return PetSpot{x, y, spot_z, std::atan2(east, -north)};
    }
    return fail("no clear pet spot");
}

// Takes the first candidate that passes, in the caller's order. A refused one is counted once,
// under the first test it fails, so reordering the tests changes what the tallies mean.
// `open_ground_interior` must be set before the call, and the counts are added to those already
// there.
Result<std::optional<PetSpot>> check_spot_candidates(EntityHandle owner, const Vector3& at,
                                                     std::span<const SpotCandidate> candidates,
                                                     SpotTallies& tallies, float stand_height,
                                                     float clearance, float tolerance) {
    for (const SpotCandidate& c : candidates) {
        auto ground = ground_at(owner, c.x, c.y, at.z + kProbeAboveOwner, at.z - kProbeBelowOwner);
        if (!ground) return fail(ground.error());
        if (!*ground) {
            ++tallies.no_ground;
            continue;
        }
        const float g = **ground;
        if (!(std::fabs(g - (at.z - kFeetBelowOwner)) <= kCandidateGroundTolerance)) {
            ++tallies.height;
            continue;
        }
        auto overhead = read_overhead(owner, c.x, c.y, g, tallies.open_ground_interior);
        if (!overhead) return fail(overhead.error());
        if (*overhead == Overhead::Indoors) {
            ++tallies.indoors;
            continue;
        }
        if (*overhead == Overhead::Roof) {
            ++tallies.under_roof;
            continue;
        }
        auto level = is_level_around(owner, {c.x, c.y, g}, clearance, tolerance);
        if (!level) return fail(level.error());
        if (!*level) {
            ++tallies.uneven;
            continue;
        }
        // With the owner at z 31.0 and the ground at 30.0, the ray runs level at 30.7, well clear
        // of the ground at both ends.
        auto sight = probe_ray({at.x, at.y, at.z - kSightFromBelowOwner},
                               {c.x, c.y, g + kSightToAboveGround}, owner, kSightProbe);
        if (!sight) return fail(sight.error());
        if (sight->has_value()) {
            ++tallies.line_to_owner;
            continue;
        }
        return std::optional<PetSpot>{spot_facing(c.x, c.y, g + stand_height, at)};
    }
    // Running out of candidates is not an error; the empty optional leaves the next step to the
    // caller.
    return std::optional<PetSpot>{};
}

std::string format_spot_tallies(const SpotTallies& t) {
    return fmt::format(
        "outside the lot {}, near its lines {}, near a door or bay {}, no ground {}, height {}, "
        "indoors {}, under a roof {}, uneven {}, line to the owner {}; open ground reads as "
        "interior {:#x}",
        t.outside_lot, t.near_lines, t.near_door_or_bay, t.no_ground, t.height, t.indoors,
        t.under_roof, t.uneven, t.line_to_owner, t.open_ground_interior);
}

// None means outside the outline, while a point inside but close to a line gets a negative value:
// 0.3 m from it gives -0.2. Height is not tested here.
std::optional<float> lot_clearance(std::span<const Vector3> corners, float x, float y) {
    const Vector3 point{x, y, 0};
    if (corners.size() < 3 || !crosses_inside(corners, point)) return std::nullopt;
    return nearest_edge_distance(corners, point) - kLotLineRoom;
}

// `end` is not included. To go on after a point that failed later tests, pass its k + 1 as
// `first`.
std::optional<RingPoint> next_ring_point(std::span<const Vector3> corners, const Vector3& centre,
                                         float radius, int first, int end) {
    for (int k = first; k < end; ++k) {
        if (auto point = ring_point_with_room(corners, centre, radius, k)) return point;
    }
    return std::nullopt;
}

// Weighs the whole range by clearance, where `next_ring_point` stops at the first point with room.
std::optional<RingPoint> best_ring_point(std::span<const Vector3> corners, const Vector3& centre,
                                         float radius, int first, int end) {
    std::optional<RingPoint> best;
    for (int k = first; k < end; ++k) {
        auto point = ring_point_with_room(corners, centre, radius, k);
        if (point && (!best || point->clearance >= best->clearance)) best = point;
    }
    return best;
}

}  // namespace marrowick
