// The bays' upkeep inside real ticks against the game double: the ground under a saved spot, the
// spot held clear of the game's own vehicles (after 5 s, the protected ones left once, at most
// 12 a spot), and the names of places.
//
// Sections:
//   1. The world: Rise and the Lock-Up, a space held clear on Rise's lot
//   2. The ground under a saved spot
//   3. Clearing the spot
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "natives/ped_wrappers.hpp"
#include "parking/nearby_vehicles.hpp"
#include "parking/tick/spot_clearing.hpp"
#include "support/unit/owned_home_world.hpp"

namespace {

using marrowick::NearbyVehicle;
using marrowick::ParkedVehicle;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// ---- 1. The world: Rise and the Lock-Up, a space held clear on Rise's lot --------------------

constexpr uint64_t kCarModel = 0x77a0000012345678;
constexpr uint64_t kSavedModel = 0x77a00000aaaa0001;

class BayUpkeep : public testing_support::OwnedHomeWorld {
protected:
    BayUpkeep() {
        space.place = kHome;
        space.x = 100;
        space.y = 50;
        space.z = 10;
        space.width = 4;
        space.length = 7;
        space.clear = true;
    }
    void SetUp() override {
        OwnedHomeWorld::SetUp();
        player().position = {100, 70, 10};
    }
    sim::Entity& park_a_game_car(const sim::Vector3& at) {
        return world.entities.add_parked_car(at, kCarModel);
    }
    // One look at the spot after that many seconds; the nearby list as it stands after it.
    std::vector<NearbyVehicle> look_after(double seconds) {
        clock.advance(marrowick::seconds_f(seconds));
        std::vector<NearbyVehicle> nearby;
        run([&] {
            auto ped = marrowick::get_player_ped();
            ASSERT_TRUE(ped);
            ASSERT_TRUE(marrowick::find_nearby_vehicles_into(*ped, nearby));
            const marrowick::Status cleared =
                marrowick::clear_parking_spot(space, "Rise", nearby, rows, protected_vehicles,
                                              clearing, marrowick::now(), messages);
            ASSERT_TRUE(cleared) << cleared.error();
        });
        return nearby;
    }

    marrowick::ParkingSpace space;
    std::vector<ParkedVehicle> rows;
    std::vector<marrowick::EntityHandle> protected_vehicles;
    marrowick::SpotClearing clearing;
    std::vector<std::string> messages;
};

// ---- 2. The ground under a saved spot --------------------------------------------------------

TEST_F(BayUpkeep, TheGroundUnderASavedSpotGivesWhereTheVehicleIsMade) {
    world.probes.ground_z = 0;
    world.probes.patches.clear();
    struct Case {
        uint32_t place;
        float row_z;
        std::optional<float> made_at;
    };
    const Case cases[] = {
        {kHome, 0.5f, 0.5f},      // on the ground
        {kHome, -0.05f, -0.05f},  // the ground a little above the row
        {kHome, -0.2f, std::nullopt},
        {kHome, 2.0f, 2.0f},          // a floor above the ground, in a home: as saved
        {kGarage, 2.0f, 0.8f},        // the same in a safehouse's garage: 0.8 m above the ground
        {kGarage, 1.3f, 1.3f},        // not more than 1.3 m above it
        {kGarage, 2.9f, 0.8f},        // nearly the probe's end
        {kHome, 3.5f, std::nullopt},  // the ground beyond the probe
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.place << std::dec << " at " << c.row_z);
        ParkedVehicle row;
        row.place = c.place;
        row.x = 500;
        row.y = 500;
        row.z = c.row_z;
        world.probes.probes.clear();
        run([&] {
            auto spot = marrowick::find_bay_ground(row);
            ASSERT_TRUE(spot) << spot.error();
            ASSERT_EQ(spot->has_value(), c.made_at.has_value());
            if (*spot) {
                EXPECT_EQ((*spot)->x, 500.0f);
                EXPECT_EQ((*spot)->y, 500.0f);
                EXPECT_FLOAT_EQ((*spot)->z, *c.made_at);
            }
        });
        ASSERT_EQ(world.probes.probes.size(), 1u);
        EXPECT_FLOAT_EQ(world.probes.probes[0].start.z, c.row_z + 1.6f);
        EXPECT_FLOAT_EQ(world.probes.probes[0].end.z, c.row_z - 3.0f);
        EXPECT_EQ(world.probes.probes[0].option, 7u);
    }
}

TEST_F(BayUpkeep, AVehicleStandingUnderTheSpotGivesNoGround) {
    world.probes.ground_z = 0;
    world.probes.patches.clear();
    // A low box, whose top lies where the row's ground could.
    world.models.shapes[0x0bb0c5e7] = {{-1, -2, 0}, {1, 2, 0.3f}};
    sim::Entity& car = park_a_game_car({500, 500, 0});
    car.model = 0x0bb0c5e7;
    ParkedVehicle row;
    row.place = kHome;
    row.x = 500;
    row.y = 500;
    row.z = 0.5f;
    run([&] {
        auto spot = marrowick::find_bay_ground(row);
        ASSERT_TRUE(spot) << spot.error();
        EXPECT_FALSE(spot->has_value());
    });
    car.deleted = true;
    car.present = false;
    car.solid = false;
    run([&] {
        auto spot = marrowick::find_bay_ground(row);
        ASSERT_TRUE(spot) << spot.error();
        EXPECT_TRUE(spot->has_value()) << "the ground once the vehicle went";
    });
}

TEST_F(BayUpkeep, APlaceIsNamedByItsRowOrItsKey) {
    EXPECT_EQ(marrowick::place_label(kHome), "Rise");
    EXPECT_EQ(marrowick::place_label(kGarage), "Lock-Up");
    EXPECT_EQ(marrowick::place_label(0xab), "000000ab");
}

// ---- 3. Clearing the spot --------------------------------------------------------------------

TEST_F(BayUpkeep, TheGamesCarOnTheSpotGoesAfterFiveSecondsAndLeavesTheList) {
    sim::Entity& car = park_a_game_car({101, 52, 10});
    sim::Entity& beside = park_a_game_car({103, 50, 10});  // outside the 4 m wide bay
    sim::Entity& kept = park_a_game_car({99, 48, 10});
    protected_vehicles.push_back({kept.handle.index, kept.handle.tag});
    sim::Entity& saved = park_a_game_car({100, 53, 10});
    saved.model = kSavedModel;
    ParkedVehicle row;
    row.model = kSavedModel;
    row.place = kHome;
    row.x = 100;
    row.y = 50.5f;
    rows.push_back(row);  // 2.5 m from the saved one

    look_after(0);
    look_after(4.9);
    EXPECT_FALSE(car.deleted);
    const std::vector<NearbyVehicle> after = look_after(0.1);
    EXPECT_TRUE(car.deleted);
    EXPECT_FALSE(beside.deleted);
    EXPECT_FALSE(kept.deleted);
    EXPECT_FALSE(saved.deleted);
    EXPECT_EQ(clearing.deleted, 1u);
    EXPECT_THAT(clearing.first_seen, IsEmpty());
    for (const NearbyVehicle& vehicle : after)
        EXPECT_NE(vehicle.handle, (marrowick::EntityHandle{car.handle.index, car.handle.tag}));
    EXPECT_EQ(after.size(), 3u);
    EXPECT_THAT(messages,
                ElementsAre("a vehicle of the game's (model 77a0000012345678, population type 6) "
                            "at 101.0 52.0 10.0 deleted from the spot at Rise kept clear (100.0 "
                            "50.0 10.0)"));
}

TEST_F(BayUpkeep, ACarDrivingThroughInUnderFiveSecondsIsNeverJudged) {
    sim::Entity& car = park_a_game_car({100, 47, 10});
    look_after(0);
    car.position.y = 49;
    look_after(2);
    car.position.y = 51;
    look_after(2);
    car.position.y = 53;
    look_after(2);
    EXPECT_FALSE(car.deleted);
    EXPECT_THAT(messages, IsEmpty());
}

TEST_F(BayUpkeep, AProtectedCarIsLeftOnceWithItsScriptAndType) {
    const sim::EntityHandle someone = world.entities.add(sim::Entity{}).handle;
    struct Case {
        const char* name;
        void (*make)(sim::Entity& car, const sim::EntityHandle& someone);
        const char* told;
    };
    const Case cases[] = {
        {"a script's", [](sim::Entity& car, const sim::EntityHandle&) { car.script_entity = 0x2c; },
         "script 2c, population type 6"},
        {"of type 7", [](sim::Entity& car, const sim::EntityHandle&) { car.population = 7; },
         "script 0, population type 7"},
        {"of type 0", [](sim::Entity& car, const sim::EntityHandle&) { car.population = 0; },
         "script 0, population type 0"},
        {"driven",
         [](sim::Entity& car, const sim::EntityHandle& ped) {
             car.owner_script = {ped.index, ped.tag};
         },
         "script 0, population type 6"},
        {"driven last",
         [](sim::Entity& car, const sim::EntityHandle& ped) { car.last_driver = ped; },
         "script 0, population type 6"},
        {"with an inventory link",
         [](sim::Entity& car, const sim::EntityHandle&) { car.script_name[15] = 1; },
         "script 0, population type 6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearing = {};
        messages.clear();
        sim::Entity& car = park_a_game_car({100, 50, 10});
        c.make(car, someone);
        look_after(0);
        look_after(5);
        look_after(1);
        look_after(1);
        EXPECT_FALSE(car.deleted);
        EXPECT_THAT(messages, ElementsAre(std::string("a vehicle of model 77a0000012345678 stands "
                                                      "on the spot at Rise kept clear: left, as "
                                                      "protected (") +
                                          c.told + ")"));
        car.deleted = true;  // out of the next case's way
    }
}

TEST_F(BayUpkeep, ASpotLosesAtMostTwelveVehiclesInARunOfTheGame) {
    std::vector<sim::Entity*> cars;
    for (int i = 0; i < 14; ++i)
        cars.push_back(&park_a_game_car({100, 47.0f + static_cast<float>(i) * 0.4f, 10}));
    look_after(0);
    look_after(5);
    look_after(1);
    int gone = 0;
    for (const sim::Entity* car : cars)
        gone += car->deleted ? 1 : 0;
    EXPECT_EQ(gone, 12);
    ASSERT_EQ(messages.size(), 13u);
    EXPECT_EQ(messages[12],
              "12 vehicles deleted from the spot at Rise (100.0 50.0 10.0): left alone in this "
              "run of the game");
}

}  // namespace
