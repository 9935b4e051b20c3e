// Where an animal can stand: the farm animal's lot search (the owner by the yard, the saved
// spot, the grid and its order, the checks of each candidate, the camera's view), the spot
// beside a dog's or cat's owner, the candidate filter with its tallies, the level ring, and the
// rings around a floor piece. The world's ground is flat at 0 m unless a case lays patches.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "doors/doors_table.hpp"
#include "lots/lots_table.hpp"
#include "parking/parking_table.hpp"
#include "pets/pet_spots.hpp"
#include "support/unit/world_test.hpp"

namespace {

using marrowick::PetSpot;
using marrowick::SpotCandidate;
using marrowick::SpotTallies;
using marrowick::Vector3;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::FloatNear;
using ::testing::Pointwise;
using testing_support::show;

constexpr uint32_t kHome = 0x1a2b0001;
constexpr uint32_t kPost = 0x9057;  // a post of 0.4 by 0.4 m, 1 m high, standing on its pivot

sim::Vector3 in_world(const Vector3& v) {
    return {v.x, v.y, v.z};
}

std::string show_spot(const marrowick::Result<PetSpot>& spot) {
    if (!spot) return "error: " + spot.error();
    return fmt::format("{} {} {}", spot->x, spot->y, spot->z);
}

// Whether the heading looks from the spot at the owner in the game's convention, in which
// direction a points along (-sin a, cos a).
bool faces(const PetSpot& spot, const Vector3& owner) {
    const float dx = owner.x - spot.x, dy = owner.y - spot.y;
    const float length = std::hypot(dx, dy);
    return std::fabs(-std::sin(spot.heading) - dx / length) < 1e-5f &&
           std::fabs(std::cos(spot.heading) - dy / length) < 1e-5f;
}

class PetSpots : public testing_support::WorldTest {
protected:
    PetSpots() {
        world.models.shapes[kPost] = {{-0.2f, -0.2f, 0}, {0.2f, 0.2f, 1}};
        sim::Entity owner;
        owner.position = in_world(kOwner);
        owner_ped = world.entities.add(owner).handle;
        // The camera looks away from the lots (south, from their north), so that every point
        // of them is off screen unless a case turns it.
        world.camera.at = {0, 60, 1};
        world.camera.heading = 0;
        game.game->doors.reset(1);
        game.game->doors.add_door(0xd1, sim::kHingedDoor);
    }
    void SetUp() override {
        doors("");
        bays("");
    }
    void lot(const std::vector<Vector3>& corners) {
        auto& table = marrowick::lots_table();
        std::unique_lock lock(table.lock);
        table.rows.clear();
        for (const Vector3& corner : corners)
            table.rows.push_back({kHome, marrowick::LotRowKind::Corner, false, corner});
    }
    void doors(const std::string& rows) {
        game.root.write("mods/doors.tsv", "# marrowick doors 1\n" + rows);
        ASSERT_TRUE(marrowick::load_doors(game.mod_folder, game.image->address()));
    }
    void door_at(Vector3 at) {
        doors(fmt::format("{:08x}\td1\tfront door\t{}\t{}\t{}\n", kHome, at.x, at.y, at.z));
    }
    void bays(const std::string& rows) {
        game.root.write("mods/parking.tsv", "# marrowick parking 1\n" + rows);
        ASSERT_TRUE(marrowick::load_parking_table(game.mod_folder, game.image->address()));
    }
    sim::EntityHandle add(uint32_t model, sim::Vector3 at, uint8_t type = sim::kObjectType) {
        sim::Entity entity;
        entity.type = type;
        entity.model = model;
        entity.position = at;
        return world.entities.add(entity).handle;
    }
    sim::Entity& owner() { return *world.entities.find(owner_ped); }
    // No ground but patches at `floor` around the hole (on x and y), and, when given, a patch
    // at `in_hole` inside it.
    void hole(float min_x, float min_y, float max_x, float max_y, float floor = 0,
              std::optional<float> in_hole = std::nullopt) {
        world.probes.ground = false;
        world.probes.patches = {{-100, -100, 100, min_y, floor},
                                {-100, max_y, 100, 100, floor},
                                {-100, min_y, min_x, max_y, floor},
                                {max_x, min_y, 100, max_y, floor}};
        if (in_hole) world.probes.patches.push_back({min_x, min_y, max_x, max_y, *in_hole});
    }
    // The world as the fixture made it: flat ground at 0, no patch, interior or entity but the
    // owner, no door.
    void clear_world() {
        world.probes.ground = true;
        world.probes.patches.clear();
        world.probes.probes.clear();
        world.interiors.clear();
        world.entities.all().resize(1);
    }
    marrowick::Result<PetSpot> pet_spot(const marrowick::PetRecord& record, Vector3 at,
                                        float stand_height = 0.5f, float clearance = 1.0f) {
        owner().position = in_world(at);
        marrowick::Result<PetSpot> spot = marrowick::fail("not run");
        run([&] {
            spot = marrowick::find_pet_spot(record, owner_ped, at, stand_height, clearance);
        });
        return spot;
    }
    marrowick::Result<PetSpot> beside(Vector3 at, uint32_t interior = 0) {
        owner().position = in_world(at);
        marrowick::Result<PetSpot> spot = marrowick::fail("not run");
        run([&] { spot = marrowick::find_spot_beside_owner(kHome, owner_ped, at, interior); });
        return spot;
    }
    static marrowick::PetRecord farm_record() {
        marrowick::PetRecord record;
        record.home_key = kHome;
        return record;
    }
    // The (x, y) of the probes that went straight down from `top` to `bottom`, in order.
    std::vector<std::pair<float, float>> probed(float top, float bottom) const {
        std::vector<std::pair<float, float>> points;
        for (const sim::ProbeRecord& p : world.probes.probes) {
            if (p.start.z == top && p.end.z == bottom && p.start.x == p.end.x &&
                p.start.y == p.end.y) {
                points.emplace_back(p.start.x, p.start.y);
            }
        }
        return points;
    }

    static constexpr Vector3 kOwner{0, 0, 1};
    marrowick::EntityHandle owner_ped;
};

// ---- The farm animal's lot search ------------------------------------------------------------

// A square lot of 20 m; its grid's best point is (9.75, 9.75), 9.75 m from every line.
const std::vector<Vector3> kSquare{{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0}};

TEST_F(PetSpots, TheOwnerMustStandOutdoorsByTheYard) {
    lot(kSquare);
    struct Case {
        Vector3 owner;
        uint32_t interior;
        const char* answer;
    };
    const Case cases[] = {
        {{10, 10, 1}, 0, "9.75 9.75 0.5"},
        {{25, 10, 1}, 0, "9.75 9.75 0.5"},  // 5 m outside the lot line
        {{26, 10, 1}, 0, "9.75 9.75 0.5"},  // 6 m: still by the yard
        {{27, 10, 1}, 0, "error: not by the yard"},
        {{10, 10, 1}, 7, "error: not by the yard"},   // inside a building
        {{25, 10, 40}, 0, "error: not by the yard"},  // far above the lot's height
    };
    for (const Case& c : cases) {
        owner().interior = c.interior;
        EXPECT_EQ(show_spot(pet_spot(farm_record(), c.owner)), c.answer)
            << c.owner.x << " " << c.owner.z << " in " << c.interior;
    }
}

// A strip of 30 m by 9.5 m: its upper row of candidates (y = 5.25) scores 4.25 from the lot
// lines, its lower row 3.75. A parking bay at (9, 8.6) lowers the scores of (6.75, 5.25) and
// (11.25, 5.25) to 4.03 and of the two between them to 3.43.
const std::vector<Vector3> kStrip{{0, 0, 0}, {30, 0, 0}, {30, 9.5f, 0}, {0, 9.5f, 0}};

TEST_F(PetSpots, TheGridIsExaminedByScoreInGridOrderAtMostTwelve) {
    lot(kStrip);
    bays(fmt::format("{:08x}\t9\t8.6\t0\tbay\t-\n", kHome));
    world.probes.ground = false;  // every candidate fails its ground probe
    EXPECT_EQ(show_spot(pet_spot(farm_record(), {15, 5, 1})), "error: no open ground in the yard");
    std::vector<std::pair<float, float>> expected;
    for (float x : {5.25f, 12.75f, 14.25f, 15.75f, 17.25f, 18.75f, 20.25f, 21.75f, 23.25f, 24.75f,
                    6.75f, 11.25f}) {
        expected.emplace_back(x, 5.25f);
    }
    EXPECT_THAT(probed(1.5f, -2), ElementsAreArray(expected));
}

TEST_F(PetSpots, AnOffScreenCandidateIsTakenBeforeTheFirstOneOnScreen) {
    lot(kStrip);
    const Vector3 at{15, 5, 1};
    // A narrow camera from the south sees only the first candidate, (5.25, 5.25).
    world.camera.at = {5.25f, -20, 0.5f};
    world.camera.heading = 0;
    world.camera.tan_half_fov = 0.02f;
    auto spot = pet_spot(farm_record(), at);
    EXPECT_EQ(show_spot(spot), "6.75 5.25 0.5");
    ASSERT_TRUE(spot);
    EXPECT_TRUE(faces(*spot, at));
    // A wide camera sees every candidate: the first on screen is the answer.
    world.camera.tan_half_fov = 10;
    EXPECT_EQ(show_spot(pet_spot(farm_record(), at)), "5.25 5.25 0.5");
}

TEST_F(PetSpots, ACandidateIsPassedOverForEachCheckItFails) {
    // The square's best candidate is (9.75, 9.75), 9.75 m from its lines; then, in grid order,
    // (11.25, 9.75) and (9.75, 11.25), both 8.75 m. Each case spoils the best one; the next is
    // the answer.
    lot(kSquare);
    const Vector3 at{10, 4, 1};
    struct Case {
        const char* what;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        {"no ground", [&] { hole(9.5f, 9.5f, 10, 10); }},
        {"a car roof 1.4 m above the ground",
         [&] {
             add(kPost, {9.75f, 9.75f, 0.4f});
         }},
        {"ground too low", [&] { hole(9.5f, 9.5f, 10, 10, 0, -1.6f); }},
        {"under a roof",
         [&] {
             world.interiors.push_back({{-50, -50, -50}, {50, 50, 50}, 0x1f});
             add(kPost, {9.75f, 9.75f, 3});
         }},
        {"inside another interior",
         [&] {
             world.interiors.push_back({{9.5f, 9.5f, -1}, {10, 10, 2}, 0x2e});
         }},
        {"uneven",
         [&] {
             world.probes.patches.push_back({10.5f, 9.5f, 11, 10, 0.3f});
         }},
    };
    for (const Case& c : cases) {
        clear_world();
        c.spoil();
        EXPECT_EQ(show_spot(pet_spot(farm_record(), at)), "11.25 9.75 0.5") << c.what;
    }
    clear_world();
    EXPECT_EQ(show_spot(pet_spot(farm_record(), at)), "9.75 9.75 0.5") << "nothing spoilt";
}

TEST_F(PetSpots, ALotWithoutRoomForTheGridHasNoOpenGround) {
    lot({{0, 0, 0}, {1.4f, 0, 0}, {1.4f, 40, 0}, {0, 40, 0}});
    EXPECT_EQ(show_spot(pet_spot(farm_record(), {0.7f, 20, 1})),
              "error: no open ground in the yard");
    EXPECT_THAT(probed(1.5f, -2), ::testing::IsEmpty());
}

TEST_F(PetSpots, TheSavedSpotWinsWhileItLiesOnTheLot) {
    lot(kSquare);
    marrowick::PetRecord record = farm_record();
    const Vector3 at{10, 4, 1};
    record.resident.row.spot = Vector3{3, 17, 0.25f};
    world.probes.patches.push_back({2, 16, 4, 18, 0.5f});
    auto spot = pet_spot(record, at, 0.75f);
    EXPECT_EQ(show_spot(spot), "3 17 1.25");
    ASSERT_TRUE(spot);
    EXPECT_TRUE(faces(*spot, at));
    EXPECT_THAT(probed(1.25f, -0.75f), ElementsAre(std::pair{3.0f, 17.0f}));

    // No ground there: the spot stands, the grid is not searched.
    world.probes.ground = false;
    world.probes.patches.clear();
    world.probes.probes.clear();
    EXPECT_EQ(show_spot(pet_spot(record, at)), "error: no ground at the chosen spot");
    EXPECT_THAT(probed(1.5f, -2), ::testing::IsEmpty());

    // Off the lot (outside it, or far below it), the saved spot is passed over.
    world.probes.ground = true;
    for (Vector3 off : {Vector3{23, 17, 0}, Vector3{3, 17, -3.5f}}) {
        record.resident.row.spot = off;
        EXPECT_EQ(show_spot(pet_spot(record, at)), "9.75 9.75 0.5") << off.x << " " << off.z;
    }
}

TEST_F(PetSpots, AFailedProbeEndsTheSearchWithItsText) {
    lot(kSquare);
    break_native(sim::native::kWorldToScreen.hash);
    EXPECT_EQ(show_spot(pet_spot(farm_record(), {10, 4, 1})),
              "error: " + testing_support::broken_text(4, 1));
}

// ---- The spot beside a dog's or cat's owner ----------------------------------------------------

TEST_F(PetSpots, TheEightOffsetsBesideTheOwnerAreTriedInOrder) {
    world.probes.ground = false;
    EXPECT_EQ(show_spot(beside(kOwner)), "error: no clear pet spot");
    EXPECT_THAT(probed(1.4f, -0.5f),
                ElementsAreArray(std::vector<std::pair<float, float>>{{-1.32f, 0.53f},
                                                                      {1.5f, 0},
                                                                      {0, -1.6f},
                                                                      {0, 1.7f},
                                                                      {-1.2f, -1.2f},
                                                                      {1.2f, 1.2f},
                                                                      {1.2f, -1.2f},
                                                                      {-1.8f, 0}}));
}

TEST_F(PetSpots, AnOffsetIsPassedOverForEachCheckItFails) {
    // The first offset, (-1.32, 0.53), is spoilt; the second, (1.5, 0), is the answer.
    struct Case {
        const char* what;
        std::function<void()> spoil;
        const char* answer;
    };
    const Case cases[] = {
        {"nothing spoilt", [] {}, "-1.32 0.53 0.45"},
        {"a higher floor",
         [&] {
             world.probes.patches.push_back({-1.6f, 0.3f, -1, 0.8f, 0.25f});
         },
         "1.5 0 0.45"},
        {"a lower floor", [&] { hole(-1.6f, 0.3f, -1, 0.8f, 0, -0.25f); }, "1.5 0 0.45"},
        {"a door within 1 m",
         [&] {
             door_at({-1.32f, 1.5f, 2});
         },
         "1.5 0 0.45"},
        {"a door 1 m away",
         [&] {
             door_at({-1.32f, 1.53f, 2});
         },
         "-1.32 0.53 0.45"},
        {"a door on another floor",
         [&] {
             door_at({-1.32f, 0.53f, 3.5f});
         },
         "-1.32 0.53 0.45"},
        {"another interior",
         [&] {
             world.interiors.push_back({{-1.6f, 0.3f, -1}, {-1, 0.8f, 2}, 4});
         },
         "1.5 0 0.45"},
        {"a post between",
         [&] {
             add(kPost, {-0.66f, 0.265f, 0});
         },
         "1.5 0 0.45"},
        {"a step under a foot",
         [&] {
             world.probes.patches.push_back({-1.0f, 0.4f, -0.9f, 0.7f, 0.15f});
         },
         "1.5 0 0.45"},
        {"a small step under a foot",
         [&] {
             world.probes.patches.push_back({-1.0f, 0.4f, -0.9f, 0.7f, 0.1f});
         },
         "-1.32 0.53 0.45"},
    };
    for (const Case& c : cases) {
        clear_world();
        doors("");
        c.spoil();
        EXPECT_EQ(show_spot(beside(kOwner)), c.answer) << c.what;
    }
}

TEST_F(PetSpots, TheSpotBesideTheOwnerFacesTheOwner) {
    auto spot = beside(kOwner);
    ASSERT_TRUE(spot) << spot.error();
    EXPECT_TRUE(faces(*spot, kOwner));
    EXPECT_FLOAT_EQ(spot->heading, std::atan2(-1.32f, -0.53f));
}

// ---- The candidate filter ---------------------------------------------------------------------

TEST_F(PetSpots, EachRefusalCountsInItsTally) {
    constexpr uint32_t kYard = 0x1f;
    const Vector3 at{0, 0, 1};
    struct Case {
        const char* what;
        std::function<void()> spoil;
        SpotTallies counted;
    };
    const Case cases[] = {
        {"no ground",
         [&] {
             add(kPost, {5, 0, 0.4f});
         },
         {.no_ground = 1}},
        {"height", [&] { hole(4.5f, -0.5f, 5.5f, 0.5f, 0, -1.05f); }, {.height = 1}},
        {"indoors",
         [&] {
             world.interiors.push_back({{4, -1, -1}, {6, 1, 2}, 0x2e});
         },
         {.indoors = 1}},
        {"under a roof",
         [&] {
             world.interiors.push_back({{4, -1, -1}, {6, 1, 2}, kYard});
             add(kPost, {5, 0, 4.5f});
         },
         {.under_roof = 1}},
        {"uneven",
         [&] {
             world.probes.patches.push_back({5.9f, -0.1f, 6.1f, 0.1f, 0.3f});
         },
         {.uneven = 1}},
        {"line to the owner",
         [&] {
             add(kPost, {2.5f, 0, 0});
         },
         {.line_to_owner = 1}},
    };
    // The first candidate is spoilt, the second is open ground of the yard's own interior.
    const std::vector<SpotCandidate> candidates{{5, 0, 0}, {0, 5, 0}};
    for (const Case& c : cases) {
        clear_world();
        world.interiors.push_back({{-1, 4, -1}, {1, 6, 2}, kYard});
        c.spoil();
        SpotTallies tallies{.open_ground_interior = kYard};
        marrowick::Result<std::optional<PetSpot>> found = marrowick::fail("not run");
        run([&] {
            found = marrowick::check_spot_candidates(owner_ped, at, candidates, tallies, 0.5f, 1.0f,
                                                     0.25f);
        });
        ASSERT_TRUE(found) << found.error();
        ASSERT_TRUE(found->has_value()) << c.what;
        EXPECT_EQ(**found, (PetSpot{0, 5, 0.5f, std::atan2(0.0f, -5.0f)})) << c.what;
        SpotTallies expected = c.counted;
        expected.open_ground_interior = kYard;
        EXPECT_EQ(tallies, expected) << c.what << ": " << marrowick::format_spot_tallies(tallies);
    }
}

TEST_F(PetSpots, TalliesAddUpAndNoCandidatePassingIsNone) {
    world.probes.ground = false;
    SpotTallies tallies{.no_ground = 2};
    const std::vector<SpotCandidate> candidates{{5, 0, 0}, {0, 5, 0}, {3, 3, 0}};
    marrowick::Result<std::optional<PetSpot>> found = marrowick::fail("not run");
    run([&] {
        found = marrowick::check_spot_candidates(owner_ped, {0, 0, 1}, candidates, tallies, 0.5f,
                                                 1.0f, 0.25f);
    });
    ASSERT_TRUE(found) << found.error();
    EXPECT_EQ(*found, std::nullopt);
    EXPECT_EQ(tallies.no_ground, 5u);
}

TEST(SpotTalliesText, NamesEveryCounterInOrder) {
    const SpotTallies tallies{1, 2, 3, 4, 5, 6, 7, 8, 9, 0x1f};
    EXPECT_EQ(marrowick::format_spot_tallies(tallies),
              "outside the lot 1, near its lines 2, near a door or bay 3, no ground 4, height 5, "
              "indoors 6, under a roof 7, uneven 8, line to the owner 9; open ground reads as "
              "interior 0x1f");
}

// ---- The level ring ---------------------------------------------------------------------------

TEST_F(PetSpots, TheLevelRingProbesEightPointsEastFirst) {
    const Vector3 centre{10, 20, 0};
    struct Case {
        const char* what;
        float raised;  // the ground under the ring's north point (k = 2)
        bool level;
    };
    const Case cases[] = {
        {"flat", 0, true},
        {"within the tolerance", 0.24f, true},
        {"at the tolerance", 0.25f, false},
        {"the ring's probe meets a higher floor", 1.1f, false},
    };
    for (const Case& c : cases) {
        world.probes.probes.clear();
        world.probes.patches = {{9.5f, 21.5f, 10.5f, 22.5f, c.raised}};
        marrowick::Result<bool> level = marrowick::fail("not run");
        run([&] { level = marrowick::is_level_around(owner_ped, centre, 2, 0.25f); });
        EXPECT_EQ(show(level), c.level ? "true" : "false") << c.what;
    }
    world.probes.patches.clear();
    world.probes.probes.clear();
    marrowick::Result<bool> level = marrowick::fail("not run");
    run([&] { level = marrowick::is_level_around(owner_ped, centre, 2, 0.25f); });
    ASSERT_EQ(world.probes.probes.size(), 8u);
    for (int k = 0; k < 8; ++k) {
        const sim::ProbeRecord& p = world.probes.probes[k];
        const float a = static_cast<float>(k) * 45.0f * marrowick::kDegreesToRadians;
        EXPECT_NEAR(p.start.x, 10 + 2 * std::cos(a), 1e-5f) << k;
        EXPECT_NEAR(p.start.y, 20 + 2 * std::sin(a), 1e-5f) << k;
        EXPECT_FLOAT_EQ(p.start.z, 1.2f) << k;
        EXPECT_FLOAT_EQ(p.end.z, -1.0f) << k;
        EXPECT_EQ(p.option, 7u);
        EXPECT_EQ(p.left_out, owner_ped);
    }
}

// ---- The rings around a floor piece -----------------------------------------------------------

TEST(RingPoints, ClearanceFromTheLotLines) {
    const std::vector<Vector3> square{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    EXPECT_EQ(marrowick::lot_clearance(square, 5, 2), std::optional<float>{1.5f});
    EXPECT_EQ(marrowick::lot_clearance(square, 11, 2), std::nullopt);
    EXPECT_EQ(marrowick::lot_clearance(std::vector<Vector3>{{0, 0, 0}, {10, 0, 0}}, 5, 0),
              std::nullopt);

    // Around (3, 5) at 2 m, the points towards the west lot line (k = 6 to 10) have less
    // than 1.5 m of clearance; east (k = 0) has the most.
    const Vector3 centre{3, 5, 0};
    auto next = marrowick::next_ring_point(square, centre, 2, 6, 16);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->k, 11);
    EXPECT_THAT((std::vector<float>{next->x, next->y}),
                Pointwise(FloatNear(1e-5f), std::vector<float>{2.234633f, 3.152241f}));
    auto best = marrowick::best_ring_point(square, centre, 2, 0, 16);
    ASSERT_TRUE(best);
    EXPECT_EQ(best->k, 0);
    EXPECT_FLOAT_EQ(best->clearance, 4.5f);
    EXPECT_EQ(marrowick::next_ring_point(square, centre, 2, 6, 11), std::nullopt);
    // On the centre itself every point ties: the later one wins.
    EXPECT_EQ(marrowick::best_ring_point(square, {5, 5, 0}, 0, 2, 9)->k, 8);
    EXPECT_EQ(marrowick::next_ring_point(square, {5, 5, 0}, 0, 2, 9)->k, 2);
}

}  // namespace
