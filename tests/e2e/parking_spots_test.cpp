// The bays of owned places through the real library, over the shipped tables: the carport of
// Dunmore Lane Bungalow is held clear (data/parking.tsv), so the vehicles that the game leaves
// standing on its spot go, twelve at most in one run of the game, and a vehicle with someone at
// its wheel stays.
//
// The library's clock is the test's (replaced through the library's own `replace_clock`): each
// frame moves it on by 0.25 s, and the test waits for what it looks for with a real-time
// deadline.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "game/world/world.hpp"
#include "support/rise_through_the_library.hpp"

namespace {

constexpr uint64_t kCarModel = 0x77a0000012345678;
// The carport's spot (data/parking.tsv), and a place on the Bungalow's lot 10 m from it.
constexpr sim::Vector3 kCarport{312.0f, 1780.4f, 12.6f};
constexpr sim::Vector3 kBesideTheCarport{312.0f, 1770.4f, 13.0f};

// The library's log, a line each, for a failure's message.
std::string all_lines(const testing_support::GameFixture& game) {
    return fmt::format("{}", fmt::join(game.host.log_texts(), "\n"));
}

class ParkingSpots : public testing_support::RiseThroughTheLibrary {
protected:
    void SetUp() override {
        RiseThroughTheLibrary::SetUp();
        game.root.write("profile/marrowick-owned.tsv",
                        "# marrowick owned 1: time, key, price, name\n"
                        "1767225600\t1a2b0001\t385000\t14 Larkspur Rise\n"
                        "1767225600\t1a2b0002\t212000\tDunmore Lane Bungalow\n");
        world.entities.player().position = kBesideTheCarport;
    }
    sim::Entity& a_game_car(const sim::Vector3& at) {
        return world.entities.add_parked_car(at, kCarModel);
    }
    size_t count_logged(const std::string& part) const {
        const std::vector<std::string> all = game.host.log_texts();
        return static_cast<size_t>(std::count_if(all.begin(), all.end(), [&](const auto& line) {
            return line.find(part) != std::string::npos;
        }));
    }
};

TEST_F(ParkingSpots, TheGamesCarsOnTheCarportHeldClearGoTwelveAtMostAndADrivenCarStays) {
    enter();
    // Thirteen of the game's cars stand on the spot, each a little apart, and a car with
    // someone at its wheel among them.
    const sim::EntityHandle driver = world.entities.add(sim::Entity{}).handle;
    sim::Entity& first = a_game_car({kCarport.x + 1.0f, kCarport.y - 1.0f, kCarport.z});
    first.owner_script = {driver.index, driver.tag};
    const sim::EntityHandle driven = first.handle;
    std::vector<sim::EntityHandle> cars;
    for (int i = 0; i < 13; ++i) {
        cars.push_back(a_game_car({kCarport.x - 1.2f + 0.2f * static_cast<float>(i),
                                   kCarport.y + 0.5f, kCarport.z})
                           .handle);
    }

    const std::string deleted =
        "parking: a vehicle of the game's (model 77a0000012345678, population type 6) at ";
    const std::string limit =
        "parking: 12 vehicles deleted from the spot at Dunmore Lane Bungalow (312.0 1780.4 "
        "12.6): left alone in this run of the game";
    const std::string left =
        "parking: a vehicle of model 77a0000012345678 stands on the spot at Dunmore Lane "
        "Bungalow kept clear: left, as protected (script 0, population type 6)";
    ASSERT_TRUE(frames_until([&] { return logged(limit) && logged(left); })) << all_lines(game);
    EXPECT_EQ(count_logged(deleted), 12u) << all_lines(game);
    std::vector<sim::EntityHandle> kept;
    for (const sim::EntityHandle& handle : cars) {
        const sim::Entity* car = world.entities.find(handle);
        const std::string line = fmt::format(
            "{}{:.1f} {:.1f} {:.1f} deleted from the spot at Dunmore Lane Bungalow "
            "kept clear (312.0 1780.4 12.6)",
            deleted, car->position.x, car->position.y, car->position.z);
        if (logged(line)) {
            EXPECT_TRUE(car->deleted) << line;
        } else {
            kept.push_back(handle);
        }
    }
    EXPECT_FALSE(world.entities.find(driven)->deleted);

    // The spot leaves the thirteenth alone; the lot's own clearing (the Bungalow's cars go, as
    // the shipped lots table gives no `cars` row for it) takes it, and the spot deletes no more.
    ASSERT_EQ(kept.size(), 1u) << all_lines(game);
    const sim::Entity* thirteenth = world.entities.find(kept[0]);
    const std::string lot_line = fmt::format(
        "cars: a vehicle the game parked (model 77a0000012345678, population type 6) at {:.1f} "
        "{:.1f} {:.1f} on the lot of Dunmore Lane Bungalow deleted: its cars go",
        thirteenth->position.x, thirteenth->position.y, thirteenth->position.z);
    ASSERT_TRUE(frames_until([&] { return logged(lot_line); })) << all_lines(game);
    const marrowick::Instant seen = clock->now();
    ASSERT_TRUE(frames_until([&] { return clock->now() - seen >= std::chrono::seconds(8); }));
    EXPECT_EQ(count_logged(deleted), 12u);
    EXPECT_EQ(count_logged(limit), 1u);
    EXPECT_FALSE(world.entities.find(driven)->deleted);
}

// The player's personal vehicle, saved in the first bay of the Rise's front drive, was left far
// down the road: once it stood still a minute and the bay was free 8 s, it is told to drive
// back; the game's driver brings it into the bay, and the player hears that it is back.
constexpr uint64_t kInventory = 0x4d21;
constexpr sim::Vector3 kFrontDrive{-1204.5f, -340.25f, 37.8f};
// 120 m down the road from the bay, 142 m from the player.
constexpr sim::Vector3 kDownTheRoad{-1204.5f, -460.0f, 37.8f};

class ParkingPersonalVehicle : public testing_support::RiseThroughTheLibrary {
protected:
    void SetUp() override {
        RiseThroughTheLibrary::SetUp();
        const sim::Guid item = sim::make_guid(41);
        uint64_t low = 0;
        uint64_t high = 0;
        std::memcpy(&low, item.data(), 8);
        std::memcpy(&high, item.data() + 8, 8);
        game.root.write("profile/marrowick-parked.tsv",
                        fmt::format("# marrowick parked 4: time, place, model, x, y, z, heading, "
                                    "mod items or personal GUID and items\n"
                                    "1767225600\t1a2b0001\t{:016x}\t-1204.50\t-340.25\t37.80\t"
                                    "1.571\tpersonal\t{:016x}{:016x}\t0000000a\n",
                                    kCarModel, high, low));
        // The vehicle's item below a personal-vehicle storage of the player's inventory.
        world.inventories.inventory_of[sim::kFirstProtagonist] = kInventory;
        world.inventories.add(kInventory, {item, 0x77, 0, sim::make_guid(42), 0, 1});
        world.inventories.add(kInventory, {sim::make_guid(42), 0xab5bbf65, 0, {}, 0, 1});
        world.entities.player().model = 0x9b22dd8f;
        world.probes.ground_z = kFrontDrive.z - 0.5f;
        sim::Entity car;
        car.type = sim::kVehicleType;
        car.model = kCarModel;
        car.position = kDownTheRoad;
        car.script_number = static_cast<uint32_t>(kInventory);
        car.script_name = item;
        personal = world.entities.add(car).handle;
        // He drove it last and got out down the road.
        world.entities.player_vehicle = personal;
    }
    sim::Entity& car() { return *world.entities.find(personal); }
    sim::EntityHandle personal;
};

TEST_F(ParkingPersonalVehicle, ThePersonalVehicleLeftFarAwayIsSentBackToItsBayAndWelcomed) {
    enter();
    const marrowick::Instant first_frame = clock->now();
    ASSERT_TRUE(frames_until([&] { return car().order.has_value(); })) << all_lines(game);
    EXPECT_GE(clock->now() - first_frame, std::chrono::seconds(60)) << "stood still a minute";
    EXPECT_FLOAT_EQ(car().order->to.x, kFrontDrive.x);
    EXPECT_FLOAT_EQ(car().order->to.y, kFrontDrive.y);
    EXPECT_FLOAT_EQ(car().order->to.z, kFrontDrive.z);
    EXPECT_TRUE(
        logged(fmt::format("parking: personal 1a2b0001 model {:016x}: asked to move the "
                           "original vehicle",
                           kCarModel)));

    // The game's driver brings it in.
    car().position = kFrontDrive;
    const std::string back = "Your personal vehicle is back in its space.";
    ASSERT_TRUE(frames_until([&] {
        return logged(fmt::format("parking: personal 1a2b0001 model {:016x}: in its bay",
                                  kCarModel)) &&
               std::any_of(world.hud.tips.begin(), world.hud.tips.end(),
                           [&](const sim::HudTip& tip) {
                               return tip.text.find(back) != std::string::npos;
                           });
    })) << all_lines(game);
    EXPECT_FALSE(car().deleted);
}

}  // namespace
