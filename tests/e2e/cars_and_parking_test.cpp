// The vehicles on owned grounds through the real library, over the shipped tables: a car that
// the game parked on the lot of 14 Larkspur Rise, which the player owns, goes once it has stood
// there still for five seconds, and a car with a driver stays.
//
// The library's clock is the test's (replaced through the library's own `replace_clock`, found
// in its symbol table before its entry): each frame moves it on by 0.25 s, and the test waits
// for what it looks for with a real-time deadline.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "game/world/world.hpp"
#include "support/game_fixture.hpp"
#include "support/rise_through_the_library.hpp"

namespace {

constexpr uint64_t kCarModel = 0x77a0000012345678;

class CarsAndParking : public testing_support::RiseThroughTheLibrary {
protected:
    sim::Entity& park_a_game_car(const sim::Vector3& at) {
        return world.entities.add_parked_car(at, kCarModel);
    }
};

TEST_F(CarsAndParking, TheGamesCarOnAnOwnedLotGoesAndACarWithADriverStays) {
    enter();
    const sim::EntityHandle driver = world.entities.add(sim::Entity{}).handle;
    sim::Entity& parked = park_a_game_car(kOnTheLot);
    sim::Entity& driven = park_a_game_car({-1190, -340, 38.5f});
    driven.owner_script = {driver.index, driver.tag};
    const std::string deleted =
        "cars: a vehicle the game parked (model 77a0000012345678, population type 6) at -1200.0 "
        "-345.0 38.0 on the lot of 14 Larkspur Rise deleted: its cars go";
    const std::string left =
        "cars: a vehicle of model 77a0000012345678 (population type 6) at -1190.0 -340.0 38.5 on "
        "the lot of 14 Larkspur Rise: left, someone is at its wheel";
    const marrowick::Instant first_frame = clock->now();
    ASSERT_TRUE(frames_until([&] { return logged(deleted) && logged(left); }));
    EXPECT_TRUE(parked.deleted);
    EXPECT_FALSE(driven.deleted);
    EXPECT_GE(clock->now() - first_frame, std::chrono::seconds(5)) << "stood still 5 s first";
}

}  // namespace
