// The cars tick inside real ticks against the game double: the game's vehicles that stand still
// on the lot or in a room of an owned place are deleted after 5 s, the ones that belong to
// someone are left once and never looked at again, a place loses at most 24, and a failure is
// logged once per text.
//
// Sections:
//   1. The world: Rise owned, the player beside its lot
//   2. Waiting and deleting
//   3. Vehicles left alone
//   4. The limit of a place and the failures
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cars/cars_tick.hpp"
#include "cars/owned_grounds.hpp"
#include "parking/parked_file.hpp"
#include "support/unit/owned_home_world.hpp"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace native = sim::native;

// ---- 1. The world: Rise owned, the player beside its lot -------------------------------------

constexpr uint64_t kCarModel = 0x77a0000012345678;
// Rise's lot runs from 90 to 110 in x and 40 to 60 in y, at 10 m.
constexpr sim::Vector3 kOnTheLot{100, 50, 10};
constexpr sim::Vector3 kBesideTheLot{100, 75, 1};

class CarsTick : public testing_support::OwnedHomeWorld {
protected:
    void SetUp() override {
        OwnedHomeWorld::SetUp();
        marrowick::reset_cars_state();
        marrowick::keep_parked_rows({});
        player().position = kBesideTheLot;
    }

    // A vehicle that the game parked there.
    sim::Entity& park_a_game_car(const sim::Vector3& at) {
        return world.entities.add_parked_car(at, kCarModel);
    }
    bool is_gone(const sim::Entity& car) const { return car.deleted; }
    void run_after(double seconds) { tick_after(seconds, marrowick::cars_tick); }
    std::vector<std::string> cars_lines() const { return lines("cars: "); }
};

// ---- 2. Waiting and deleting -----------------------------------------------------------------

TEST_F(CarsTick, AStillCarOnTheLotGoesAtFiveWholeSecondsNotAtFourPointNine) {
    sim::Entity& early = park_a_game_car(kOnTheLot);
    sim::Entity& late = park_a_game_car({95, 45, 10});
    run_after(0);
    run_after(3.9);
    // The first car was seen at 0 and stands 4.9 s at the next run.
    run_after(1.0);
    EXPECT_FALSE(is_gone(early));
    EXPECT_THAT(cars_lines(), IsEmpty());
    run_after(1.0);
    EXPECT_TRUE(is_gone(early));
    EXPECT_TRUE(is_gone(late));
    EXPECT_THAT(cars_lines(),
                ElementsAre("cars: a vehicle the game parked (model 77a0000012345678, population "
                            "type 6) at 100.0 50.0 10.0 on the lot of Rise deleted: its cars go",
                            "cars: a vehicle the game parked (model 77a0000012345678, population "
                            "type 6) at 95.0 45.0 10.0 on the lot of Rise deleted: its cars go"));
}

TEST_F(CarsTick, AtExactlyFiveSecondsTheCarGoes) {
    sim::Entity& car = park_a_game_car(kOnTheLot);
    run_after(0);
    run_after(5.0);
    EXPECT_TRUE(is_gone(car));
}

TEST_F(CarsTick, MovingMoreThanHalfAMetreStartsTheWaitAgain) {
    struct Case {
        float moved;
        bool gone_at_five;
    };
    for (const Case& c : {Case{0.4f, true}, Case{0.6f, false}}) {
        SCOPED_TRACE(c.moved);
        marrowick::reset_cars_state();
        sim::Entity& car = park_a_game_car(kOnTheLot);
        run_after(1);
        car.position.x += c.moved;
        run_after(3);
        run_after(2);  // 5 s after it was first seen
        EXPECT_EQ(is_gone(car), c.gone_at_five);
        if (!c.gone_at_five) {
            run_after(3);  // 5 s after it stopped again
            EXPECT_TRUE(is_gone(car));
        }
    }
}

TEST_F(CarsTick, ACarInARoomOfThePlaceGoesAndOneOffItsGroundsStays) {
    // Rise has no room points: its entrance's interior stands for its rooms.
    sim::Entity& in_room = park_a_game_car({150, 50, 10});
    in_room.interior = kInterior;
    sim::Entity& elsewhere = park_a_game_car({130, 50, 10});
    elsewhere.interior = 0x777;
    sim::Entity& above = park_a_game_car({100, 50, 41});  // above the lot's height window
    run_after(0);
    run_after(5);
    EXPECT_TRUE(is_gone(in_room));
    EXPECT_FALSE(is_gone(elsewhere));
    EXPECT_FALSE(is_gone(above));
    EXPECT_THAT(cars_lines(),
                ElementsAre("cars: a vehicle the game parked (model 77a0000012345678, population "
                            "type 6) at 150.0 50.0 10.0 in a room of Rise deleted: its cars go"));
}

TEST_F(CarsTick, ThePlayerGoingAwayForgetsTheWait) {
    sim::Entity& car = park_a_game_car(kOnTheLot);
    run_after(0);
    player().position = {600, 50, 1};  // no owned place within 100 m
    run_after(3);
    player().position = kBesideTheLot;
    run_after(2);
    EXPECT_FALSE(is_gone(car)) << "seen again at 5 s";
    run_after(5);
    EXPECT_TRUE(is_gone(car));
}

// ---- 3. Vehicles left alone ------------------------------------------------------------------

TEST_F(CarsTick, ACarThatBelongsToSomeoneIsLeftOnceWithItsReason) {
    const sim::EntityHandle someone = world.entities.add(sim::Entity{}).handle;
    struct Case {
        const char* reason;
        void (*make)(sim::Entity& car, const sim::EntityHandle& someone);
        uint32_t population;
    };
    const Case cases[] = {
        {"it is the owner's or a car kept parked",
         [](sim::Entity& car, const sim::EntityHandle&) { car.script_number = 0x51a0; }, 6},
        {"someone is at its wheel",
         [](sim::Entity& car, const sim::EntityHandle& ped) {
             car.owner_script = {ped.index, ped.tag};
         },
         6},
        {"someone drove it last",
         [](sim::Entity& car, const sim::EntityHandle& ped) { car.last_driver = ped; }, 6},
        {"a script owns it",
         [](sim::Entity& car, const sim::EntityHandle&) { car.script_entity = 9; }, 6},
        {"it is of no type the game parks", [](sim::Entity&, const sim::EntityHandle&) {}, 2},
        // A reason before a later one: the first that holds is told.
        {"someone is at its wheel",
         [](sim::Entity& car, const sim::EntityHandle& ped) {
             car.owner_script = {ped.index, ped.tag};
             car.last_driver = ped;
             car.script_entity = 9;
         },
         6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        marrowick::reset_cars_state();
        const size_t logged_before = cars_lines().size();
        sim::Entity& car = park_a_game_car(kOnTheLot);
        car.population = c.population;
        c.make(car, someone);
        run_after(0);
        for (int second = 0; second < 8; ++second)
            run_after(1);
        EXPECT_FALSE(is_gone(car));
        const std::vector<std::string> logged = cars_lines();
        EXPECT_THAT(std::vector<std::string>(logged.begin() + static_cast<ptrdiff_t>(logged_before),
                                             logged.end()),
                    ElementsAre(fmt::format("cars: a vehicle of model 77a0000012345678 "
                                            "(population type {}) at 100.0 50.0 10.0 on the lot "
                                            "of Rise: left, {}",
                                            c.population, c.reason)));
        car.deleted = true;  // out of the next case's way
    }
}

TEST_F(CarsTick, TheOwnersCarsAreTheSavedOnesOfTheirModelAndThePlayersVehicles) {
    marrowick::ParkedVehicle saved;
    saved.model = kCarModel;
    saved.place = kHome;
    saved.x = 102.9f;
    saved.y = 50;
    saved.z = 10;
    marrowick::keep_parked_rows({saved});
    sim::Entity& kept = park_a_game_car(kOnTheLot);  // 2.9 m from the saved one
    sim::Entity& other_model = park_a_game_car({100, 50.5f, 10});
    other_model.model = kCarModel + 1;
    sim::Entity& driven = park_a_game_car({95, 45, 10});
    world.entities.player_vehicle = driven.handle;
    run_after(0);
    world.entities.player_vehicle = {};  // still the player's, once named
    run_after(5);
    EXPECT_FALSE(is_gone(kept));
    EXPECT_TRUE(is_gone(other_model));
    EXPECT_FALSE(is_gone(driven));
}

// ---- 4. The limit of a place and the failures ------------------------------------------------

TEST_F(CarsTick, APlaceLosesAtMostTwentyFourCarsInARunOfTheGame) {
    std::vector<sim::Entity*> cars;
    for (int i = 0; i < 26; ++i)
        cars.push_back(&park_a_game_car({91.0f + static_cast<float>(i) * 0.7f, 50, 10}));
    run_after(0);
    run_after(5);
    run_after(1);
    sim::Entity& later = park_a_game_car({100, 55, 10});
    run_after(1);
    run_after(5);
    int gone = 0;
    for (const sim::Entity* car : cars)
        gone += is_gone(*car) ? 1 : 0;
    EXPECT_EQ(gone, 24);
    EXPECT_FALSE(is_gone(*cars[24]));
    EXPECT_FALSE(is_gone(later));
    const std::vector<std::string> logged = cars_lines();
    ASSERT_EQ(logged.size(), 25u);
    EXPECT_EQ(logged[24], "cars: 24 vehicles deleted at Rise: left alone in this run of the game");
}

TEST_F(CarsTick, AFailureIsLoggedOncePerText) {
    break_native(native::kEntityInterior.hash);
    expect_faults = true;
    park_a_game_car(kOnTheLot);
    for (int second = 0; second < 4; ++second)
        run_after(1);
    EXPECT_THAT(cars_lines(),
                ElementsAre("cars: not cleared: " + testing_support::broken_text(2, 1)));
}

TEST_F(CarsTick, ARunIsDueOnceASecond) {
    park_a_game_car(kOnTheLot);
    run_after(0);
    natives().clear_calls();
    run_after(0.5);
    EXPECT_THAT(called(), IsEmpty());
    run_after(0.5);
    EXPECT_THAT(called(), ::testing::Contains(native::kNearbyVehicles.hash));
}

TEST(OwnedGrounds, TheRoomInteriorsAreDistinctNonZeroAndInFirstSeenOrder) {
    // Pure lookups of where a point stands, over two places.
    marrowick::OwnedGround first;
    first.place.key = 1;
    first.interiors = {7};
    first.lot.corners = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    marrowick::OwnedGround second;
    second.place.key = 2;
    second.interiors = {8, 7};
    second.lot.corners = {{5, 5, 0}, {20, 5, 0}, {20, 20, 0}, {5, 20, 0}};
    const std::vector<marrowick::OwnedGround> grounds{first, second};
    struct Case {
        uint32_t interior;
        marrowick::Vector3 at;
        std::optional<size_t> ground;
        bool in_room;
    };
    const Case cases[] = {
        {8, {100, 100, 0}, 1, true},  // a room of the second place, wherever it stands
        {7, {15, 15, 0}, 0, true},    // the first place whose interiors hold it
        {9, {7, 7, 0}, 0, false},     // an interior of no place: the first lot that holds it
        {0, {15, 15, 0}, 1, false},   // on the second lot only
        // On the first lot's right edge (out) and the second lot's lower edge (in: an edge's
        // lower end counts as below the point).
        {0, {10, 5, 0}, 1, false},
        {0, {7, 7, 30.1f}, std::nullopt, false},  // above the height window
        {0, {7, 7, -3.0f}, 0, false},             // its lowest end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interior);
        const auto spot = marrowick::locate_on_grounds(grounds, c.interior, c.at);
        ASSERT_EQ(spot.has_value(), c.ground.has_value());
        if (spot) {
            EXPECT_EQ(spot->ground, *c.ground);
            EXPECT_EQ(spot->in_room, c.in_room);
        }
    }
}

}  // namespace
