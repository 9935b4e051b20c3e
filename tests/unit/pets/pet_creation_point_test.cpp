// The creation point of a farm animal beside its owner: the rings and their order, the four
// searches and their labels, the tallies, and the least bad point of the lot. The owner stands
// at (0, 0, 1) over flat ground at 0 m unless a case says otherwise.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "pets/pet_creation_point.hpp"
#include "support/unit/world_test.hpp"

namespace {

using marrowick::PetSpot;
using marrowick::PlannedPoint;
using marrowick::SpotTallies;
using marrowick::Vector3;
using ::testing::FloatNear;
using ::testing::Pointwise;

constexpr uint32_t kPost = 0x9057;  // 0.4 by 0.4 m, 1 m high, on its pivot
constexpr Vector3 kOwner{0, 0, 1};

// A coordinate as text, -0.000 shown as 0.000.
std::string coordinate(float v) {
    return fmt::format("{:.3f}", std::fabs(v) < 5e-4f ? 0.0f : v);
}

std::vector<Vector3> rectangle(float half_x, float half_y) {
    return {{-half_x, -half_y, 0}, {half_x, -half_y, 0}, {half_x, half_y, 0}, {-half_x, half_y, 0}};
}

class CreationPoint : public testing_support::WorldTest {
protected:
    CreationPoint() {
        world.models.shapes[kPost] = {{-0.2f, -0.2f, 0}, {0.2f, 0.2f, 1}};
        sim::Entity owner;
        owner.position = {kOwner.x, kOwner.y, kOwner.z};
        owner_ped = world.entities.add(owner).handle;
    }
    sim::Entity& owner() { return *world.entities.find(owner_ped); }
    void add_post(sim::Vector3 at) {
        sim::Entity post;
        post.type = sim::kObjectType;
        post.model = kPost;
        post.position = at;
        world.entities.add(post);
    }
    std::string plan(const std::vector<Vector3>& corners, const std::vector<Vector3>& keepouts,
                     float clearance) {
        marrowick::Result<std::optional<PlannedPoint>> planned = marrowick::fail("not run");
        run([&] {
            planned = marrowick::plan_point_beside_owner(owner_ped, kOwner, corners, keepouts, 0.5f,
                                                         clearance, tallies);
        });
        if (!planned) return "error: " + planned.error();
        if (!*planned) return "none";
        return fmt::format("{} {} {}: {}", coordinate((*planned)->spot.x),
                           coordinate((*planned)->spot.y), (*planned)->spot.z,
                           marrowick::planned_point_label((*planned)->label));
    }
    std::string best(const std::vector<Vector3>& corners, const std::vector<Vector3>& keepouts,
                     float clearance = 1) {
        marrowick::Result<std::optional<PetSpot>> spot = marrowick::fail("not run");
        run([&] {
            spot = marrowick::find_best_lot_point(owner_ped, kOwner, corners, keepouts, 0.5f,
                                                  clearance);
        });
        if (!spot) return "error: " + spot.error();
        if (!*spot) return "none";
        return fmt::format("{} {} {}", coordinate((*spot)->x), coordinate((*spot)->y), (*spot)->z);
    }
    // The (x, y) of the candidates' ground probes (from the owner's z + 0.5 m to - 3 m).
    std::vector<float> probed() const {
        std::vector<float> points;
        for (const sim::ProbeRecord& p : world.probes.probes) {
            if (p.start.z == 1.5f && p.end.z == -2.0f && p.start.x == p.end.x) {
                points.push_back(p.start.x);
                points.push_back(p.start.y);
            }
        }
        return points;
    }
    // The point at distance r in direction a: (-r sin a, r cos a).
    static std::vector<float> along(float r, std::initializer_list<float> degrees) {
        std::vector<float> points;
        for (float d : degrees) {
            const double a = d * M_PI / 180;
            points.push_back(static_cast<float>(-r * std::sin(a)));
            points.push_back(static_cast<float>(r * std::cos(a)));
        }
        return points;
    }

    marrowick::EntityHandle owner_ped;
    SpotTallies tallies;
};

TEST_F(CreationPoint, TheRingsTurnToEitherSideOfStraightAheadPositiveFirst) {
    world.probes.ground = false;  // no candidate finds ground: every search runs
    EXPECT_EQ(plan(rectangle(50, 50), {}, 1), "none");
    const std::vector<float> seen = probed();
    ASSERT_EQ(seen.size(), 2u * (12 + 24 + 12 + 24));
    // The ring of twelve, near (3 m) then far (4.5 m) in each direction; the first 12.
    std::vector<float> ring;
    for (float d : {0.0f, 30.0f, -30.0f, 60.0f, -60.0f, 90.0f}) {
        for (float r : {3.0f, 4.5f}) {
            const auto point = along(r, {d});
            ring.insert(ring.end(), point.begin(), point.end());
        }
    }
    EXPECT_THAT(std::vector<float>(seen.begin(), seen.begin() + 24),
                Pointwise(FloatNear(1e-4f), ring));
    // The widened search: 2.5 m all round (0, +22.5, -22.5, ... +180), then 3 m.
    std::vector<float> widened = along(2.5f, {0, 22.5f, -22.5f, 45, -45, 67.5f, -67.5f, 90, -90,
                                              112.5f, -112.5f, 135, -135, 157.5f, -157.5f, 180});
    const auto at_three = along(3, {0, 22.5f, -22.5f, 45, -45, 67.5f, -67.5f, 90});
    widened.insert(widened.end(), at_three.begin(), at_three.end());
    EXPECT_THAT(std::vector<float>(seen.begin() + 24, seen.begin() + 72),
                Pointwise(FloatNear(1e-4f), widened));
    EXPECT_EQ(tallies.no_ground, 72u);
}

TEST_F(CreationPoint, StraightAheadFollowsTheOwnersHeading) {
    owner().heading = static_cast<float>(M_PI / 2);  // facing west, along -x
    EXPECT_EQ(plan(rectangle(50, 50), {}, 1), "-3.000 0.000 0.5: straight ahead or turned");
    owner().heading = static_cast<float>(-M_PI / 2);
    EXPECT_EQ(plan(rectangle(50, 50), {}, 1), "3.000 0.000 0.5: straight ahead or turned");
}

TEST_F(CreationPoint, EachSearchHasItsLabel) {
    struct Case {
        const char* what;
        std::vector<Vector3> corners;
        std::vector<Vector3> keepouts;
        float clearance;
        const char* answer;
    };
    const Case cases[] = {
        {"open ground", rectangle(50, 50), {}, 1, "0.000 3.000 0.5: straight ahead or turned"},
        // The ring's points lie less than `clearance` (1 m) from the lines; 2.5 m ahead is 1 m.
        {"a small square", rectangle(3.5f, 3.5f), {}, 1, "0.000 2.500 0.5: widened search"},
        // A strip narrower than twice the strict 3 m from its lines: only the relaxed rules find
        // a point, 5 m to the side.
        {"a strip", rectangle(8, 2.9f), {}, 3, "-5.000 0.000 0.5: relaxed rules"},
        // Doors at both sides keep the relaxed ring out too; the widened search goes on.
        {"a strip with doors",
         rectangle(8, 2.9f),
         {{-5.5f, 0, 0}, {5.5f, 0, 0}},
         3,
         "-0.957 2.310 0.5: relaxed rules"},
    };
    for (const Case& c : cases) {
        tallies = {};
        EXPECT_EQ(plan(c.corners, c.keepouts, c.clearance), c.answer) << c.what;
    }
}

TEST_F(CreationPoint, TheTalliesCountEverySearchThatRefusedACandidate) {
    // No outline: every candidate of the four searches is outside the lot.
    EXPECT_EQ(plan({}, {}, 1), "none");
    EXPECT_EQ(tallies, (SpotTallies{.outside_lot = 208}));
    // The owner far above the lot: the same, whatever the candidates.
    tallies = {};
    EXPECT_EQ(plan({{-50, -50, -40}, {50, -50, -40}, {50, 50, -40}, {-50, 50, -40}}, {}, 1),
              "none");
    EXPECT_EQ(tallies.outside_lot, 208u);
    // A door 0.25 m ahead of the owner keeps out, under the strict rules' 3 m, the points of
    // the ring of twelve at 3 m within 60 degrees of ahead (5), every widened point at 2.5 m
    // (16) and those at 3 m within 67.5 degrees (7); the relaxed rules' 1.5 m keep out none.
    tallies = {};
    world.probes.ground = false;
    EXPECT_EQ(plan(rectangle(50, 50), {{0, 0.25f, 1}}, 1), "none");
    EXPECT_EQ(tallies.near_door_or_bay, 28u);
    EXPECT_EQ(tallies.near_lines, 0u);
    // The open ground's interior is the one at the owner.
    world.interiors.push_back({{-60, -60, -10}, {60, 60, 10}, 0x1f});
    tallies = {};
    plan(rectangle(50, 50), {}, 1);
    EXPECT_EQ(tallies.open_ground_interior, 0x1fu);
    owner().interior = 0x2e;  // inside a building: open ground reads as 0
    tallies = {};
    plan(rectangle(50, 50), {}, 1);
    EXPECT_EQ(tallies.open_ground_interior, 0u);
}

TEST_F(CreationPoint, TheBestLotPointIsTheEarliestOfTheFewestFaults) {
    // Ground only within 7 m of the owner: a ring of 10 m around any point is uneven.
    auto small_ground = [&] {
        world.probes.ground = false;
        world.probes.patches = {{-7, -7, 7, 7, 0}};
    };
    struct Case {
        const char* what;
        std::function<void()> set_up;
        std::vector<Vector3> keepouts;
        float clearance;
        const char* answer;
    };
    const Case cases[] = {
        {"all without fault: the first", [] {}, {}, 1, "0.000 2.500 0.5"},
        {"the first out of the owner's sight",
         [&] {
             add_post({0, 1.25f, 0});
         },
         {},
         1,
         "-0.957 2.310 0.5"},
        {"the first under a roof",
         [&] {
             world.interiors.push_back({{-60, -60, -10}, {60, 60, 10}, 0x1f});
             add_post({0, 2.5f, 3});
         },
         {},
         1,
         "-0.957 2.310 0.5"},
        {"the first in another interior",
         [&] {
             world.interiors.push_back({{-0.5f, 2, -1}, {0.5f, 3, 2}, 0x2e});
         },
         {},
         1,
         "-0.957 2.310 0.5"},
        // A door within 1.5 m of the first three: the fourth (+45 degrees) has no fault.
        {"a door near the first", [] {}, {{0, 2.5f, 0}}, 1, "-1.768 1.768 0.5"},
        {"every point uneven: the first", small_ground, {}, 10, "0.000 2.500 0.5"},
        {"every point uneven, the first three near a door",
         small_ground,
         {{0, 2.5f, 0}},
         10,
         "-1.768 1.768 0.5"},
    };
    for (const Case& c : cases) {
        world.probes.ground = true;
        world.probes.patches.clear();
        world.interiors.clear();
        world.entities.all().resize(1);
        c.set_up();
        EXPECT_EQ(best(rectangle(50, 50), c.keepouts, c.clearance), c.answer) << c.what;
    }
}

TEST_F(CreationPoint, OnlyTheFirstFortyPointsInsideTheLotAreExamined) {
    world.probes.ground = false;
    EXPECT_EQ(best(rectangle(50, 50), {}), "none");
    const std::vector<float> seen = probed();
    ASSERT_EQ(seen.size(), 80u);
    // The 40th: 4 m at +90 degrees.
    EXPECT_NEAR(seen[78], -4, 1e-4f);
    EXPECT_NEAR(seen[79], 0, 1e-4f);
    // Points outside the lot do not count: in a lot reaching only 2.8 m north, the points at
    // 3 m and more ahead are passed over, and the 40th is further round.
    world.probes.probes.clear();
    EXPECT_EQ(best({{-50, -50, 0}, {50, -50, 0}, {50, 2.8f, 0}, {-50, 2.8f, 0}}, {}), "none");
    const std::vector<float> north = probed();
    EXPECT_EQ(north.size(), 80u);
    for (size_t i = 0; i < north.size(); i += 2)
        EXPECT_FALSE(std::fabs(north[i]) < 1e-4f && std::fabs(north[i + 1] - 3) < 1e-4f);
    EXPECT_EQ(best({}, {}), "none") << "no outline";
}

}  // namespace
