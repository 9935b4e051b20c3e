/*
 * Searches the ground around an owner for a point inside a lot, given as a polygon of corners,
 * where a pet can be placed. plan_point_beside_owner runs strict rules and then relaxed ones,
 * filters points by cheap geometry before handing them on for the costlier checks, and takes the
 * first spot accepted. find_best_lot_point instead probes up to 40 points itself and returns the
 * one with the lowest penalty. Both start from the owner's heading and fan out to either side, so
 * points ahead come first. A failed query ends the search with its error, while finding no point
 * is a success with an empty value.
 */
#include "pets/pet_creation_point.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "lots/lot_geometry.hpp"
#include "natives/entity_queries.hpp"
#include "natives/ground_probe.hpp"
#include "natives/probe.hpp"

namespace marrowick {
namespace {

// Tried in this order, so the relaxed set matters only when both searches of the strict one found
// nothing. In the first set the caller's clearance takes the place of the third number.
constexpr std::array<SpotRuleSet, 2> kRuleSets{{
    {2.0f, 3.5f, 0, 3.0f, 0.25f, kRingLabel, kWidenedLabel},  // lines: `clearance`
    {2.0f, 3.5f, 0.5f, 1.5f, 0.5f, kRelaxedLabel, kRelaxedLabel},
}};

constexpr int kRingDirections = 12;
constexpr float kRingStep = 0.5235988f;  // 30 degrees
constexpr int kWidenedDirections = 16;
constexpr float kWidenedStep = 6.2831855f / 16;
// Ascending, so that nearer points are tried first. With 16 directions each, this makes 80 points.
constexpr std::array<float, 5> kWidenedDistances{2.5f, 3.0f, 4.0f, 5.0f, 6.0f};
// These limits cap the costly checks per search. In the planner they count only points that passed
// the lot tests, so refused ones use up nothing.
constexpr size_t kRingExamined = 12;
constexpr size_t kWidenedExamined = 24;
constexpr size_t kBestExamined = 40;

constexpr uint32_t kGroundProbe = 7;
constexpr uint32_t kSightProbe = 0;
// The owner's position is taken to lie this far above the feet, so level ground is expected at z -
// 1.
constexpr float kFeetBelowOwner = 1.0f;
// Ground is looked for from 0.5 above the owner's position to 3.0 below it, which is 1.5 above the
// feet to 2.0 below them.
constexpr float kProbeAboveOwner = 0.5f;
constexpr float kProbeBelowOwner = 3.0f;
constexpr float kRoofFrom = 0.5f;
constexpr float kRoofTo = 5.0f;
constexpr float kSightFromBelowOwner = 0.3f;
constexpr float kSightToAboveGround = 0.7f;
constexpr float kNearLine = 0.5f;
constexpr float kGroundOff = 1.0f;
constexpr float kNearKeepout = 1.5f;
constexpr float kBestLevelTolerance = 0.5f;

// The k-th direction of a ring: h, then alternately to the positive and the negative side.
float ring_direction(float heading, int k, float step) {
    // For k = 0, 1, 2, 3, 4 the turns are 0, +1, -1, +2, -2. With 12 steps of 30 degrees the last,
    // k = 11, is +6 or straight behind, so the circle is covered once with no direction repeated.
    const int turns = (k + 1) / 2;
    const float side = k % 2 == 1 ? 1.0f : -1.0f;
    return heading + side * static_cast<float>(turns) * step;
}

SpotCandidate point_at(const Vector3& owner, float distance, float direction) {
    // Heading 0 points along positive y and grows towards negative x: at a quarter turn the point
    // lies at x - distance.
    return {owner.x - distance * std::sin(direction), owner.y + distance * std::cos(direction), 0};
}

float nearest_keepout(std::span<const Vector3> keepouts, float x, float y) {
    // Stays infinite when there are no keepouts, so every distance limit is then met. Heights are
    // ignored.
    float nearest = INFINITY;
    for (const Vector3& k : keepouts)
        nearest = std::min(nearest, std::hypot(k.x - x, k.y - y));
    return nearest;
}

// The heading and the interior id that the owner's open ground reads as.
struct Start {
    float heading = 0;
    // Zero when the owner is inside an interior, so that no interior id is later accepted as open
    // ground.
    uint32_t open_ground = 0;
};

Result<Start> read_start(EntityHandle owner) {
    auto heading = get_entity_heading_radians(owner);
    if (!heading) return fail(heading.error());
    auto interior = get_entity_interior(owner);
    if (!interior) return fail(interior.error());
    if (*interior != 0) return Start{*heading, 0};
    auto position = get_entity_position(owner);
    if (!position) return fail(position.error());
    // The owner is in no interior, yet the position may still read as one. That id is kept so that
    // points with the same reading are not refused as indoors.
    auto at = get_interior_at(*position);
    if (!at) return fail(at.error());
    return Start{*heading, *at};
}

// The planner's lot tests, in order; a refusal counts in its tally.
struct LotTests {
    // The references and spans belong to the caller, so this object must not outlive the planner's
    // call.
    const Vector3& owner;
    std::span<const Vector3> corners;
    std::span<const Vector3> keepouts;
    SpotTallies& tallies;
    bool owner_in_window;

    // Each point ends in the list or in exactly one tally, that of the first test it fails. A
    // point both outside the lot and near a keepout therefore counts only as outside.
    void offer(const SpotCandidate& c, const SpotRuleSet& rules, float from_lines,
               std::vector<SpotCandidate>& into) const {
        // The ground height is not known yet, so the lot tests use the owner's height.
        const Vector3 point{c.x, c.y, owner.z};
        if (corners.size() < 3 || !owner_in_window || !crosses_inside(corners, point)) {
            ++tallies.outside_lot;
        } else if (nearest_edge_distance(corners, point) < from_lines) {
            ++tallies.near_lines;
        } else if (nearest_keepout(keepouts, c.x, c.y) < rules.from_keepouts) {
            ++tallies.near_door_or_bay;
        } else {
            into.push_back(c);
        }
    }
};

// A view into the list and not a copy: it is valid only until the list is changed or cleared.
std::span<const SpotCandidate> first(const std::vector<SpotCandidate>& list, size_t most) {
    return std::span<const SpotCandidate>(list).first(std::min(list.size(), most));
}

}  // namespace

std::string_view planned_point_label(uint8_t label) {
    switch (label) {
        case kRingLabel:
            return "straight ahead or turned";
        case kWidenedLabel:
            return "widened search";
        default:
            return "relaxed rules";
    }
}

Result<std::optional<PlannedPoint>> plan_point_beside_owner(EntityHandle owner, const Vector3& at,
                                                            std::span<const Vector3> corners,
                                                            std::span<const Vector3> keepouts,
                                                            float stand_height, float clearance,
                                                            SpotTallies& tallies) {
    auto start = read_start(owner);
    if (!start) return fail(start.error());
    tallies.open_ground_interior = start->open_ground;
    // The corner count is tested first, so the height window is asked only about a real polygon.
    // The answer is the same for all points and is worked out once.
    const LotTests tests{at, corners, keepouts, tallies,
                         corners.size() >= 3 && is_in_height_window(corners, at.z)};
    std::vector<SpotCandidate> candidates;
    for (size_t set = 0; set < kRuleSets.size(); ++set) {
        const SpotRuleSet& rules = kRuleSets[set];
        const float from_lines = set == 0 ? clearance : rules.from_lines;

        candidates.clear();
        // The near and the far point of one direction come before the next direction. If none is
        // refused, the limit of 12 covers the six directions 0, +30, -30, +60, -60 and +90
        // degrees.
        for (int k = 0; k < kRingDirections; ++k) {
            const float a = ring_direction(start->heading, k, kRingStep);
            // Measured beyond the clearance: with a clearance of 1.0 the two points lie 3.0 and
            // 4.5 from the owner.
            tests.offer(point_at(at, clearance + rules.near_distance, a), rules, from_lines,
                        candidates);
            tests.offer(point_at(at, clearance + rules.far_distance, a), rules, from_lines,
                        candidates);
        }
        auto ring = check_spot_candidates(owner, at, first(candidates, kRingExamined), tallies,
                                          stand_height, clearance, rules.level_tolerance);
        if (!ring) return fail(ring.error());
        // The first star opens the result and the second the optional inside it, which is empty
        // when no candidate passed.
        if (*ring) return std::optional<PlannedPoint>{PlannedPoint{**ring, rules.ring_label}};

        candidates.clear();
        // These distances count from the owner's position without the clearance. The search goes
        // ring by ring outwards, so with nothing refused the 24 examined are the whole 2.5 ring
        // and half of the 3.0 one.
        for (float distance : kWidenedDistances) {
            for (int k = 0; k < kWidenedDirections; ++k) {
                tests.offer(point_at(at, distance, ring_direction(start->heading, k, kWidenedStep)),
                            rules, from_lines, candidates);
            }
        }
        auto widened =
            check_spot_candidates(owner, at, first(candidates, kWidenedExamined), tallies,
                                  stand_height, clearance, rules.level_tolerance);
        if (!widened) return fail(widened.error());
        if (*widened) {
            return std::optional<PlannedPoint>{PlannedPoint{**widened, rules.widened_label}};
        }
    }
    return std::optional<PlannedPoint>{};
}

Result<std::optional<PetSpot>> find_best_lot_point(EntityHandle owner, const Vector3& at,
                                                   std::span<const Vector3> corners,
                                                   std::span<const Vector3> keepouts,
                                                   float stand_height, float clearance) {
    auto start = read_start(owner);
    if (!start) return fail(start.error());
    // Refused before any probing, as without a polygon or at the wrong height no point could count
    // as inside.
    if (corners.size() < 3 || !is_in_height_window(corners, at.z)) {
        return std::optional<PetSpot>{};
    }
    struct Best {
        PetSpot spot;
        int penalty;
    };
    std::optional<Best> best;
    size_t examined = 0;
    for (float distance : kWidenedDistances) {
        // Once 40 points are examined the remaining distances end at once as well, since the count
        // is kept across them.
        for (int k = 0; k < kWidenedDirections && examined < kBestExamined; ++k) {
            const SpotCandidate c =
                point_at(at, distance, ring_direction(start->heading, k, kWidenedStep));
            // Points outside the lot are skipped before the count, so they do not use up the
            // limit.
            if (!crosses_inside(corners, {c.x, c.y, at.z})) continue;
            ++examined;
            auto ground = find_ground_below(owner, c.x, c.y, at.z + kProbeAboveOwner,
                                            at.z - kProbeBelowOwner);
            if (!ground) return fail(ground.error());
            if (!*ground) continue;
            const float g = (*ground)->z;
            auto interior = get_interior_at({c.x, c.y, g + kRoofFrom});
            if (!interior) return fail(interior.error());
            if (*interior != 0) {
                // Another interior's id rules the point out. The id that the owner's open ground
                // reads as is accepted only if nothing lies between 0.5 and 5.0 above the ground,
                // since a hit there means a roof.
                if (*interior != start->open_ground) continue;
                auto roof = probe_ray({c.x, c.y, g + kRoofFrom}, {c.x, c.y, g + kRoofTo}, owner,
                                      kGroundProbe);
                if (!roof) return fail(roof.error());
                if (*roof) continue;
            }
            const float edge = nearest_edge_distance(corners, {c.x, c.y, g});
            const bool keepout_near = nearest_keepout(keepouts, c.x, c.y) < kNearKeepout;
            auto level = is_level_around(owner, {c.x, c.y, g}, clearance, kBestLevelTolerance);
            if (!level) return fail(level.error());
            auto sight = probe_ray({at.x, at.y, at.z - kSightFromBelowOwner},
                                   {c.x, c.y, g + kSightToAboveGround}, owner, kSightProbe);
            if (!sight) return fail(sight.error());
            // A blocked line from the owner to the point rules it out entirely, unlike the flaws
            // below, which only add to the penalty.
            if (*sight) continue;
            // One point for each flaw, 0 to 4: close to a lot line, ground far from the owner's
            // level, near a keepout, not level. With the owner at z 30 the feet are at 29, so
            // ground at 27.5 is off by 1.5 and costs one.
            const int penalty =
                static_cast<int>(edge < kNearLine) +
                static_cast<int>(std::fabs(g - (at.z - kFeetBelowOwner)) > kGroundOff) +
                static_cast<int>(keepout_near) + static_cast<int>(!*level);
            // Strictly less, so on a tie the earlier point stays, which is the nearer one or, at
            // the same distance, the one turned less from straight ahead.
            if (!best || penalty < best->penalty) {
                best =
                    Best{{c.x, c.y, g + stand_height, heading_facing_owner(c.x, c.y, at)}, penalty};
            }
        }
    }
    if (!best) return std::optional<PetSpot>{};
    return std::optional<PetSpot>{best->spot};
}

}  // namespace marrowick
