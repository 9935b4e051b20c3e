// The placement checks on a lot: the pivot's texts, indoors, the footprint's overhang, the
// doors, the parking bays, the yard objects that may be moved, and whether an object still
// stands where it was found.
//
// Sections:
//   1. The pivot on the lot
//   2. A placed piece: pivot, indoors, footprint, doors and bays
//   3. Yard objects
//   4. A static outdoor object where it was found
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <mutex>

#include "doors/doors_table.hpp"
#include "lot_placement/placement_checks.hpp"
#include "parking/parking_table.hpp"
#include "props/furnishings.hpp"
#include "support/unit/world_test.hpp"

namespace {

using marrowick::LotEntries;
using marrowick::Pose;
using marrowick::Vector3;
using ::testing::ElementsAre;

constexpr uint32_t kHome = 0x1a2b0001;
// The hashes serve two purposes: they are compared with the list of natives that a check called,
// and they name the native that a failure fixture breaks.
constexpr uint64_t kInteriorAt = sim::native::kInteriorAt.hash;
constexpr uint64_t kCollisionInterior = sim::native::kCollisionInteriorAt.hash;
constexpr uint64_t kExtents = sim::native::kModelExtents.hash;
constexpr uint64_t kEntityModel = sim::native::kEntityModel.hash;
constexpr uint64_t kStatic = sim::native::kEntityStatic.hash;

// The square of 10 m at height 0.
const std::vector<Vector3> kSquare{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};

// Holds the corners alone and goes straight to check_point_on_lot, so the tests of that function
// need neither the lots table nor a world.
LotEntries square_lot() {
    LotEntries lot;
    lot.corners = kSquare;
    return lot;
}

// Adds one row for each corner, in the order of the outline, under the table's lock. Rows are
// appended and not replaced, so a second call with the same key would lengthen the first outline
// instead of starting a new one.
void install_lot(uint32_t key, const std::vector<Vector3>& corners) {
    auto& table = marrowick::lots_table();
    std::unique_lock lock(table.lock);
    for (const Vector3& corner : corners)
        table.rows.push_back({key, marrowick::LotRowKind::Corner, false, corner});
}

// ---- 1. The pivot on the lot --------------------------------------------------------------------

TEST(PointOnLot, TheRefusalOfEachPlace) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        Vector3 p;
        const char* answer;
    };
    // The lot line is tested before the height: the point at (11, 5, 40) is wrong on both counts
    // and is reported as outside the line. Past a corner the distance is straight to it, so (13,
    // 14) is 3 m and 4 m off (10, 10), which makes 5.00 m. The height -3.25 lies exactly between
    // two tenths and prints as -3.2.
    const Case cases[] = {
        {{5, 5, 1}, "on the lot"},
        {{5, 5, 30.5f},
         "at height 30.5 m, out of the lot's height round its corners at 0.0 to 0.0 m"},
        {{5, 5, -3.25f},
         "at height -3.2 m, out of the lot's height round its corners at 0.0 to 0.0 m"},
        {{11, 5, 0}, "1.00 m outside the lot line"},
        {{11, 5, 40}, "1.00 m outside the lot line"},
        {{13, 14, 0}, "5.00 m outside the lot line"},
        // On the lot line itself, at the lot's height: outside, by nothing.
        {{10, 5, 0}, "0.00 m outside the lot line"},
        {{kNaN, 5, 0}, "not a finite point"},
    };
    for (const Case& c : cases) {
        // The check answers with a text only when it refuses, so an empty result is shown as "on
        // the lot".
        EXPECT_EQ(marrowick::check_point_on_lot(square_lot(), c.p).value_or("on the lot"), c.answer)
            << c.p.x << " " << c.p.y << " " << c.p.z;
    }
    LotEntries sloped;
    // On sloping ground the range in the text runs from the lowest corner to the highest, whatever
    // their order: 1.25 prints as 1.2 and 8.96 as 9.0.
    sloped.corners = {{0, 0, 1.25f}, {10, 0, 4}, {10, 10, 8.96f}, {0, 10, 2}};
    EXPECT_EQ(marrowick::check_point_on_lot(sloped, {5, 5, 40}).value(),
              "at height 40.0 m, out of the lot's height round its corners at 1.2 to 9.0 m");
    EXPECT_EQ(marrowick::check_point_on_lot(LotEntries{}, {5, 5, 0}).value(),
              "on no closed lot outline");
    LotEntries repeated;
    // The last corner repeats the first, which leaves three different ones. The point (5, 2) would
    // lie inside their triangle, so the refusal comes from the outline itself and not from where
    // the point is.
    repeated.corners = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}};
    EXPECT_EQ(marrowick::check_point_on_lot(repeated, {5, 2, 0}).value(),
              "on no closed lot outline");
}

// ---- 2. A placed piece: pivot, indoors, footprint, doors and bays -------------------------------

// Models of the world: a 1 m cube on its pivot, a box reaching 1 m to one side of its pivot, a
// long bench and a model whose box is a point.
constexpr uint32_t kCube = 0xc0be;
// Its pivot can stand on the lot while the box reaches over the line, which separates the
// footprint's check from the pivot's.
constexpr uint32_t kSideBox = 0x51de;
constexpr uint32_t kBench = 0xbe4c;
constexpr uint32_t kPointBox = 0x9017;
// Has no entry among the shapes of the world, so the game can give no extents for it.
constexpr uint32_t kUnknown = 0x0bad;

// Tells three results apart: the check could not be carried out, the piece is accepted, or it is
// refused for a reason. kRefusals is indexed by the value of the refusal, so its order has to
// follow the order of that enum.
std::string outcome_text(const marrowick::PlacementOutcome& outcome) {
    if (!outcome) return "failed: " + outcome.error();
    if (!*outcome) return "accepted";
    static constexpr const char* kRefusals[] = {"lot", "door", "bay"};
    return std::string(kRefusals[static_cast<int>((*outcome)->refusal)]) + ": " + (*outcome)->text;
}

class Placement : public testing_support::WorldTest {
protected:
    Placement() {
        install_lot(kHome, kSquare);
        world.models.shapes[kCube] = {{-0.5f, -0.5f, 0}, {0.5f, 0.5f, 1}};
        world.models.shapes[kSideBox] = {{0, -0.5f, 0}, {1, 0.5f, 1}};
        world.models.shapes[kBench] = {{-2, -0.1f, 0}, {2, 0.1f, 0.5f}};
        world.models.shapes[kPointBox] = {{0, 0, 0}, {0, 0, 0}};
        game.game->doors.reset(1);
        // The door tables written by door_at name this door as d1, so the two must be changed
        // together.
        game.game->doors.add_door(0xd1, sim::kHingedDoor);
    }
    // Loads tables that hold a header and no rows, so that a test starts without doors or bays and
    // adds just those it is about.
    void SetUp() override {
        doors("");
        bays("");
    }
    // The place's doors and the parking spaces, as their tables give them.
    void doors(const std::string& rows) {
        // Each load replaces the rows of the one before. The tests count on that when they move
        // the door and ask again within one test.
        game.root.write("mods/doors.tsv", "# marrowick doors 1\n" + rows);
        ASSERT_TRUE(marrowick::load_doors(game.mod_folder, game.image->address()));
    }
    void door_at(float x, float y, float z) {
        doors(fmt::format("{:08x}\td1\tfront door\t{}\t{}\t{}\n", kHome, x, y, z));
    }
    void bays(const std::string& rows) {
        game.root.write("mods/parking.tsv", "# marrowick parking 1\n" + rows);
        ASSERT_TRUE(marrowick::load_parking_table(game.mod_folder, game.image->address()));
    }
    std::string place(uint64_t model, Pose pose) {
        std::string answer;
        // The answer is carried out of the lambda by reference, since it is read only after run
        // has returned.
        run([&] { answer = outcome_text(marrowick::check_placement_on_lot(kHome, model, pose)); });
        return answer;
    }
};

TEST_F(Placement, ThePivotOnTheLotAndNotIndoors) {
    EXPECT_EQ(place(kCube, {{5, 5, 0}, 0}), "accepted");
    EXPECT_EQ(place(kCube, {{5, 5, 30.5f}, 0}),
              "lot: its pivot is at height 30.5 m, out of the lot's height round its corners at "
              "0.0 to 0.0 m");
    EXPECT_EQ(place(kCube, {{11, 5, 0}, 0}), "lot: its pivot is 1.00 m outside the lot line");
    EXPECT_EQ(place(kCube, {{-2, 5, 30.5f}, 0}), "lot: its pivot is 2.00 m outside the lot line");
    // Forgets the calls of the placements above, so that the empty list below speaks for this one
    // check. The place 0x77 has no corners, which is known from the table alone.
    natives().clear_calls();
    run([&] {
        EXPECT_EQ(outcome_text(marrowick::check_placement_on_lot(0x77, kCube, {{5, 5, 0}, 0})),
                  "lot: its pivot is on no closed lot outline");
    });
    EXPECT_TRUE(called().empty()) << "refused before the game is asked";

    // An interior by its coordinates alone is not indoors; by its collision too, it is.
    world.interiors.push_back({{4, 4, -1}, {6, 6, 3}, 7});
    EXPECT_EQ(place(kCube, {{5, 5, 0}, 0}), "accepted");
    // Indoors takes both answers. The interior found by coordinates is accepted on its own above,
    // the collision's is accepted on its own below, and only the two together refuse the pivot.
    world.collision_interiors.push_back({{4, 4, -1}, {6, 6, 3}, 9});
    natives().clear_calls();
    EXPECT_EQ(place(kCube, {{5, 5, 0}, 0}),
              "lot: its pivot is indoors: interior 7 by its coordinates and 9 by the collision "
              "there");
    // One check makes the pair of queries twice, in this order. The list is exact, so another
    // call, a missing one or a changed order fails here.
    EXPECT_THAT(called(),
                ElementsAre(kInteriorAt, kCollisionInterior, kInteriorAt, kCollisionInterior));
    world.interiors.clear();
    EXPECT_EQ(place(kCube, {{5, 5, 0}, 0}), "accepted") << "the collision's alone";
}

TEST_F(Placement, TheFootprintMayReachHalfAMetrePastTheLotLine) {
    // The side box reaches 1 m from its pivot, so at 9.5 its edge is at 10.5, exactly 0.5 m past
    // the line, and the limit itself is allowed. At 9.51 it is 0.51 m past.
    EXPECT_EQ(place(kSideBox, {{9.5f, 5, 0}, 0}), "accepted");
    EXPECT_EQ(place(kSideBox, {{9.51f, 5, 0}, 0}),
              "lot: its footprint reaches 0.51 m past the lot line (limit 0.5 m)");
    // The footprint turns with the heading: the bench fits along the line, not across it.
    EXPECT_EQ(place(kBench, {{5, 9, 0}, 0}), "accepted");
    // Turned by 90 degrees the bench runs 2 m to either side along y, so from 9 it reaches 11,
    // which is 1.00 m past the line at 10.
    EXPECT_EQ(place(kBench, {{5, 9, 0}, 90}),
              "lot: its footprint reaches 1.00 m past the lot line (limit 0.5 m)");
    // Without the turn the bench would reach x = -1 and be refused. Turned, it covers only 0.9 to
    // 1.1 in x and 3 to 7 in y.
    EXPECT_EQ(place(kBench, {{1, 5, 0}, 90}), "accepted");
}

TEST_F(Placement, AModelWithoutExtentsTakesAOneMetreBox) {
    // The box reaches 0.5 m from the pivot, to 5.5, so the door at 6.5 is exactly 1 m away and no
    // longer too near. At 6.49 the distance is 0.99 m, although the door's position prints as 6.5.
    door_at(6.5f, 5, 0);
    EXPECT_EQ(place(kUnknown, {{5, 5, 0}, 0}), "accepted");
    door_at(5, 6.49f, 0);
    EXPECT_EQ(place(kUnknown, {{5, 5, 0}, 0}),
              "door: its footprint is 0.99 m from the door at 5.0 6.5 0.0 (limit 1 m)");
}

TEST_F(Placement, DoorsWithinAMetreOnTheSameFloor) {
    struct Case {
        Vector3 door;
        const char* answer;
    };
    // A door inside the footprint is at distance 0.00. The one at (5.5, 4) is 0.50 m from the
    // cube's edge at y = 4.5. In height, a door 2 m below the pivot still counts as on the same
    // floor, while one 2.5 m above or below does not.
    const Case cases[] = {
        {{5.2f, 5, 0}, "door: its footprint is 0.00 m from the door at 5.2 5.0 0.0 (limit 1 m)"},
        {{5.5f, 4, 0}, "door: its footprint is 0.50 m from the door at 5.5 4.0 0.0 (limit 1 m)"},
        {{6.5f, 5, 0}, "accepted"},
        {{5, 5, -2.5f}, "accepted"},
        {{5, 5, -2}, "door: its footprint is 0.00 m from the door at 5.0 5.0 -2.0 (limit 1 m)"},
        {{5, 5, 2.5f}, "accepted"},
    };
    for (const Case& c : cases) {
        door_at(c.door.x, c.door.y, c.door.z);
        EXPECT_EQ(place(kCube, {{5, 5, 0}, 0}), c.answer)
            << c.door.x << " " << c.door.y << " " << c.door.z;
    }
    // A footprint without any area holds no door: only its distance counts.
    door_at(6.5f, 5, 0);
    EXPECT_EQ(place(kPointBox, {{5, 5, 0}, 0}), "accepted");
    // A box that is a point has its edges on the pivot, so the distances are plain ones: 1.5 m for
    // the door above, which is accepted, and 0.5 m for this one.
    door_at(5.5f, 5, 0);
    EXPECT_EQ(place(kPointBox, {{5, 5, 0}, 0}),
              "door: its footprint is 0.50 m from the door at 5.5 5.0 0.0 (limit 1 m)");
}

TEST_F(Placement, TheDoorsTableFailureIsTheAnswer) {
    // The door stands nearly 5 m from the cube and would not refuse it. The answer therefore comes
    // from reading the doors, and it is a failure of the check, not a refusal of the place.
    door_at(1, 1, 0);
    game.game->doors.change_count_opcode();
    EXPECT_EQ(place(kCube, {{5, 5, 0}, 0}),
              fmt::format("failed: the code at {:#x} is not the instruction this build has",
                          game.image->address() + sim::kDoorCountSite));
}

TEST_F(Placement, EveryParkingBayOnTheSameFloor) {
    struct Case {
        std::string bay;
        const char* answer;
        uint32_t model = kCube;
        float heading = 0;
    };
    // The overlap is the length that the two share on an axis, so a cube wholly inside a bay
    // overlaps it by its own 1.00 m. The bay of another home counts as well, and so does one 2.5 m
    // below, a height at which a door is already on another floor. A bay 3 m above does not count.
    const Case cases[] = {
        {"1a2b0001\t5\t5\t0\tdrive\tbay=3.5x6@0",
         "bay: its footprint overlaps the 3.5 x 6 m bay of 1a2b0001 at 5.0 5.0 0.0 by 1.00 m"},
        {"1a2b0002\t5.25\t5\t-2.5\tnext door\tbay=3.5x6@0",
         "bay: its footprint overlaps the 3.5 x 6 m bay of 1a2b0002 at 5.2 5.0 -2.5 by 1.00 m"},
        {"1a2b0001\t5\t5\t3\tabove\tbay=3.5x6@0", "accepted"},
        // Sharing an edge only touches.
        {"1a2b0001\t6.5\t5\t0\tbeside\tbay=2x2@0", "accepted"},
        {"1a2b0001\t6.4\t5\t0\tbeside\tbay=2x2@0",
         "bay: its footprint overlaps the 2 x 2 m bay of 1a2b0001 at 6.4 5.0 0.0 by 0.10 m"},
        // A bay turned 45 degrees beside the corner: the boxes around the two overlap, the
        // bay's own edges separate them.
        {"1a2b0001\t6.2\t6.2\t0\tturned\tbay=1x1@45", "accepted"},
        {"1a2b0001\t5.8\t5.8\t0\tturned\tbay=1x1@45",
         "bay: its footprint overlaps the 1 x 1 m bay of 1a2b0001 at 5.8 5.8 0.0 by 0.08 m"},
        // The overlap is in metres on every axis, whatever the length of the edge that gives
        // it: the bench is 4 m by 0.2 m, the bays 2 m and 1 m by 3 m.
        {"1a2b0001\t5\t6\t0\tbench\tbay=2x2@0",
         "bay: its footprint overlaps the 2 x 2 m bay of 1a2b0001 at 5.0 6.0 0.0 by 0.10 m",
         kBench},
        {"1a2b0001\t5.5\t5\t0\tbench\tbay=1x3@0",
         "bay: its footprint overlaps the 1 x 3 m bay of 1a2b0001 at 5.5 5.0 0.0 by 0.10 m", kBench,
         90},
    };
    for (const Case& c : cases) {
        // The load replaces the bay of the case before, so a refusal can name only the bay of this
        // case.
        bays(c.bay + "\n");
        EXPECT_EQ(place(c.model, {{5, 5, 0}, c.heading}), c.answer) << c.bay;
    }
}

// A cube flush against the side of a bay, turned with it through 973 headings, on a lot around
// the bay: near the world's origin and far from it, where a float resolves less than the
// 0.001 m by which quads only touch. Moved 1 cm into the bay, it overlaps by 1 cm at every
// heading.
TEST_F(Placement, FlushAgainstABayIsClearAtEveryHeadingFarFromTheOrigin) {
    constexpr int kHeadings = 973;
    marrowick::ParkingSpace space;
    // Only the width is set, because the cube stands beside the bay and the width alone decides
    // how far out it has to be.
    space.width = 3.5f;
    for (const Vector3 bay :
         {Vector3{5, 5, 0}, Vector3{-5530.6f, -5530.2f, 0}, Vector3{16000.3f, 15999.7f, 0}}) {
        // Built from the bay's x, the key differs for each of the three bays: their lots end in 5,
        // 5530 and 16000 above 0x1a2b0000. The outlines therefore stay apart in the lots table,
        // and none is added to the lot of kHome.
        const uint32_t key = 0x1a2b0000 + static_cast<uint32_t>(std::fabs(bay.x));
        // The lot reaches 20 m to each side of the bay while the cube stands about 2.25 m from its
        // centre, so the lot line can't be what refuses it.
        install_lot(key, {{bay.x - 20, bay.y - 20, 0},
                          {bay.x + 20, bay.y - 20, 0},
                          {bay.x + 20, bay.y + 20, 0},
                          {bay.x - 20, bay.y + 20, 0}});
        space.place = key;
        space.x = bay.x;
        space.y = bay.y;
        for (const float into : {0.0f, 0.01f}) {
            // The cube's pivot beside the bay's side, along the bay's turned x axis.
            const double reach = space.width / 2 + 0.5 - into;
            const std::string overlap = into > 0 ? "by 0.01 m" : "accepted";
            int fitting = 0;
            std::vector<std::string> others;
            run([&] {
                for (int step = 0; step < kHeadings; ++step) {
                    // One step is about 0.37 degrees, so few headings are round numbers, and the
                    // last step stops just short of a full turn.
                    space.heading_degrees = 360.0f * static_cast<float>(step) / kHeadings;
                    {
                        // The block ends the lock before the check runs, because the check reads
                        // the same list of spaces.
                        auto& spaces = marrowick::parking_spaces();
                        std::unique_lock lock(spaces.lock);
                        spaces.list = {space};
                    }
                    const double r = space.heading_degrees * 0.017453292;
                    // The sum is made in double and rounded to float once, at the end. Around
                    // 16000 neighbouring floats are about 0.00098 m apart, so the pivot is off by
                    // up to half of that on each axis.
                    const Pose pose{{static_cast<float>(bay.x + reach * std::cos(r)),
                                     static_cast<float>(bay.y + reach * std::sin(r)), 0},
                                    space.heading_degrees};
                    const std::string answer =
                        outcome_text(marrowick::check_placement_on_lot(key, kCube, pose));
                    // Only the end of the text is compared, since what comes before it names the
                    // bay's position, which changes from bay to bay.
                    if (answer.ends_with(overlap)) {
                        ++fitting;
                    } else if (others.size() < 3) {
                        // Keeps the first three unexpected answers with their headings, so that a
                        // failure at hundreds of headings still gives a short message.
                        others.push_back(fmt::format("{}: {}", space.heading_degrees, answer));
                    }
                }
            });
            EXPECT_EQ(fitting, kHeadings)
                << "at " << bay.x << " " << bay.y << ", " << into
                << " m into the bay: " << ::testing::PrintToString(others);
        }
    }
}

class PlacementFailures : public Placement {
protected:
    // GoogleTest constructs the fixture before SetUp and the test body, so the native already
    // fails when the first placement is checked.
    PlacementFailures() { break_native(kExtents); }
};

// A native that fails is not the same as a model without extents: the latter falls back to the one
// metre box, while the former ends the check with the failure's text.
TEST_F(PlacementFailures, TheExtentsNativeFailing) {
    EXPECT_EQ(place(kCube, {{5, 5, 0}, 0}), "failed: " + testing_support::broken_text(3, 0));
}

// ---- 3. Yard objects ----------------------------------------------------------------------------

// The model cell of the game's objects carries bits above the 32 of the model hash.
constexpr uint64_t kObjectModel = 0xabcd'0000'0000'0000 | kCube;

// Three results again, but shaped differently: a refusal is the text inside the outcome, next to
// the movable object. The heading is printed to one decimal because it was converted from radians.
std::string yard_text(const marrowick::YardObjectOutcome& outcome) {
    if (!outcome) return "failed: " + outcome.error();
    if (const auto* text = std::get_if<std::string>(&*outcome)) return "refused: " + *text;
    const auto& movable = std::get<marrowick::MovableYardObject>(*outcome);
    return fmt::format("movable at {} {} {} heading {:.1f}, model cell {:x}, model {:x}",
                       movable.pose.at.x, movable.pose.at.y, movable.pose.at.z,
                       movable.pose.heading_degrees, movable.model_cell, movable.model);
}

// A single planter stands in the middle of the lot, in a state that passes the whole check. A test
// then spoils one property at a time, so the refusal can be put down to that property.
class YardObjects : public testing_support::WorldTest {
protected:
    YardObjects() {
        install_lot(kHome, kSquare);
        sim::Entity planter;
        planter.type = sim::kObjectType;
        planter.static_object = true;
        planter.model = kObjectModel;
        planter.position = {5, 5, 0};
        // The world keeps headings in radians while the checks answer in degrees: 0.5 is reported
        // as 28.6.
        planter.heading = 0.5f;
        object = world.entities.add(planter).handle;
        box({-0.5f, -0.5f, 0}, {0.5f, 0.5f, 1});
    }
    // Looks the object up by its handle at each use, so that changes reach the entity in the world
    // and not the local copy it was added from.
    sim::Entity& planter() { return *world.entities.find(object); }
    void box(sim::Vector3 minimum, sim::Vector3 maximum) {
        // Shapes are kept under the 32-bit model hash, although the planter's model cell has
        // higher bits set as well.
        world.models.shapes[kCube] = {minimum, maximum};
    }
    // The furnishings row of the object's model cell, with its kind column and label.
    void furnishing(const std::string& column, const std::string& label) {
        // Unlike the shapes, the row is keyed by the whole 64-bit cell.
        game.root.write(
            "mods/furnishings.tsv",
            fmt::format("# marrowick room pieces 1\n{:x}\t{}\t{}\n", kObjectModel, column, label));
        ASSERT_TRUE(marrowick::load_furnishings(game.mod_folder));
    }
    std::string check() {
        std::string answer;
        run([&] { answer = yard_text(marrowick::check_yard_object_movable(kHome, object)); });
        return answer;
    }
    marrowick::EntityHandle object;
};

TEST_F(YardObjects, AStaticOutdoorObjectOnTheLotIsMovable) {
    EXPECT_EQ(check(), fmt::format("movable at 5 5 0 heading 28.6, model cell {:x}, model {:x}",
                                   kObjectModel, kCube));
    planter().static_object = false;
    EXPECT_EQ(check(), "refused: it is not a static outdoor object: not static");
    // Put back before the next step, since a planter that is not static would be refused for that
    // before its bounds matter.
    planter().static_object = true;
    world.models.shapes.erase(kCube);
    EXPECT_EQ(check(), "refused: its model has no bounds");
    // The lower x is above the upper one, so the corners do not span a box. The case after it is
    // ordered correctly but has an infinite height.
    box({1, 0, 0}, {0, 1, 1});
    EXPECT_EQ(check(), "refused: its bounds are not a box");
    box({0, 0, 0}, {1, 1, std::numeric_limits<float>::infinity()});
    EXPECT_EQ(check(), "refused: its bounds are not a box");
}

TEST_F(YardObjects, TheSizesAndOverhangOfNamedFurnitureAndOfOtherObjects) {
    struct Case {
        sim::Vector3 minimum, maximum;
        sim::Vector3 at;
        const char* unnamed;
        const char* named;
    };
    const char* movable = "movable";
    // Named furniture may be 8 m across and 6 m high, other objects 6 m and 4 m, with the limits
    // themselves allowed. At 9.8 the 1 m box ends at 10.3: the 0.30 m past the line is accepted
    // for named furniture only. A pivot outside the line is refused for both.
    const Case cases[] = {
        {{-3.5f, -0.5f, 0},
         {3.5f, 0.5f, 1},
         {5, 5, 0},
         "refused: it is 7.0 x 1.0 m and 1.0 m high, over 6 m across or 4 m high for an unnamed "
         "object",
         movable},
        {{-0.5f, -4.25f, 0},
         {0.5f, 4.25f, 1},
         {5, 5, 0},
         "refused: it is 1.0 x 8.5 m and 1.0 m high, over 6 m across or 4 m high for an unnamed "
         "object",
         "refused: it is 1.0 x 8.5 m and 1.0 m high, over 8 m across or 6 m high for named "
         "furniture"},
        // At the limits themselves.
        {{-3, -0.5f, 0}, {3, 0.5f, 4}, {5, 5, 0}, movable, movable},
        {{-0.5f, -0.5f, 0},
         {0.5f, 0.5f, 5},
         {5, 5, 0},
         "refused: it is 1.0 x 1.0 m and 5.0 m high, over 6 m across or 4 m high for an unnamed "
         "object",
         movable},
        {{-0.5f, -0.5f, 0},
         {0.5f, 0.5f, 1},
         {9.8f, 5, 0},
         "refused: its footprint reaches 0.30 m past the lot line (it must stand wholly on the "
         "lot)",
         movable},
        {{-0.5f, -0.5f, 0},
         {0.5f, 0.5f, 1},
         {10.1f, 5, 0},
         "refused: its pivot is 0.10 m outside the lot line",
         "refused: its pivot is 0.10 m outside the lot line"},
    };
    // Cuts the movable answer down to one word, so that the table need not repeat the pose and the
    // model that the test above already covers.
    auto ask = [&](const Case& c) {
        box(c.minimum, c.maximum);
        planter().position = c.at;
        // The planter starts at 0.5 radians. Left turned, its box would reach a different distance
        // past the line than the table says.
        planter().heading = 0;
        const std::string answer = check();
        return answer.starts_with("movable") ? std::string(movable) : answer;
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ask(c), c.unnamed) << "unnamed " << c.maximum.x << " " << c.maximum.z;
    }
    // Has to come after the first loop, because from here on the object's model has a name and the
    // unnamed limits no longer apply to it.
    furnishing("furniture", "garden sofa");
    for (const Case& c : cases) {
        EXPECT_EQ(ask(c), c.named) << "named " << c.maximum.x << " " << c.maximum.z;
    }
    // Clutter and loose objects without a kind of their own count as unnamed.
    for (const char* column : {"clutter", "loose"}) {
        furnishing(column, "gnome");
        // The first case is 7 m across, between the two limits, so its answer shows which of them
        // was used.
        EXPECT_EQ(ask(cases[0]), cases[0].unnamed) << column;
    }
}

class YardObjectFailures : public YardObjects {
protected:
    YardObjectFailures() { break_native(kStatic); }
};

// A failure to find out whether the object is static counts as a refusal of the object, so the
// caller gets a reason and not an error.
TEST_F(YardObjectFailures, TheOutdoorTestsFailureIsARefusal) {
    EXPECT_EQ(check(), "refused: " + testing_support::broken_text(2, 1));
}

class YardObjectModelFailure : public YardObjects {
protected:
    YardObjectModelFailure() { break_native(kEntityModel); }
};

// Without the model there is nothing to look up the bounds or the name by, and the result is a
// failure of the check itself, unlike the static test's.
TEST_F(YardObjectModelFailure, TheModelNativeFailing) {
    EXPECT_EQ(check(), "failed: " + testing_support::broken_text(2, 1));
}

// ---- 4. A static outdoor object where it was found ----------------------------------------------

TEST(Headings, WithinADegreeAcrossTheWrap) {
    struct Case {
        float expected, actual;
        bool agree;
    };
    // The difference is taken the short way round the circle: 359.5 and 0.2 are 0.7 apart, and 0
    // and 181 are 179 apart. Whole turns drop out, so 450.5 counts as 90.5 and -720 as 0.
    const Case cases[] = {{359.5f, 0.2f, true}, {0.2f, 359.5f, true}, {10, 11.5f, false},
                          {10, 10.9f, true},    {180, -180, true},    {90, 450.5f, true},
                          {0, 181, false},      {-720, 0.5f, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(marrowick::headings_agree(c.expected, c.actual), c.agree)
            << c.expected << " " << c.actual;
    }
}

TEST_F(YardObjects, StillStandingWhereItWasFound) {
    constexpr float kRadians = 0.017453292f;
    planter().position = {5, 5, 1};
    // The entity's heading is in radians and the expected pose in degrees, so the planter stands
    // at 0.2 degrees, 0.7 from the 359.5 expected first.
    planter().heading = 0.2f * kRadians;
    auto still = [&](Pose expected, uint32_t model) {
        bool answer = false;
        run([&] { answer = marrowick::is_static_outdoor_object(object, expected, model); });
        return answer;
    };
    EXPECT_TRUE(still({{5, 5, 1}, 359.5f}, kCube));
    // The distance is taken over the three axes together: 0.02, 0.02 and 0.01 make 0.03 m. The
    // next pose is off by 0.03 and 0.02, which makes 0.036 m, though no single axis is off by more
    // than 0.03.
    EXPECT_TRUE(still({{5.02f, 5.02f, 1.01f}, 0}, kCube)) << "0.03 m away";
    EXPECT_FALSE(still({{5.03f, 5, 1.02f}, 0}, kCube)) << "0.036 m away";
    EXPECT_FALSE(still({{5, 5, 1}, 1.5f}, kCube));
    // The model given is the 32-bit hash, and kCube matches above in spite of the higher bits in
    // the planter's cell. A hash that is one off is a different object.
    EXPECT_FALSE(still({{5, 5, 1}, 0}, kCube + 1));
    // Position, heading and model still match here, so being attached to something is by itself
    // enough for the answer to be false.
    planter().attached = true;
    EXPECT_FALSE(still({{5, 5, 1}, 0}, kCube));
}

}  // namespace
