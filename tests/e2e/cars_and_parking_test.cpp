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
#include "host/library_symbols.hpp"
#include "lib/clock.hpp"
#include "support/game_fixture.hpp"
#include "support/library.hpp"
#include "support/stepped_clock.hpp"

namespace {

using ::testing::IsEmpty;
using testing_support::built_library_path;
using testing_support::SteppedClock;
using ReplaceClock = void (*)(marrowick::ClockSource* clock);

constexpr uint64_t kCarModel = 0x77a0000012345678;
// On the lot of 14 Larkspur Rise (its corners run from -1215 to -1181 and -352 to -322).
constexpr sim::Vector3 kOnTheLot{-1200, -345, 38};
constexpr sim::Vector3 kBesideTheLot{-1196.8f, -318, 39};

class CarsAndParking : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::stand_up_shipped_rise(game, world, MARROWICK_SOURCE_DIR "/data");
        game.write_natives();
        world.entities.player().position = kBesideTheLot;
        auto replace = sim::find_library_symbol(built_library_path(), library.entry(),
                                                sim::kReplaceClockSymbol);
        ASSERT_TRUE(replace) << "the library's symbol table has no replace_clock";
        reinterpret_cast<ReplaceClock>(*replace)(clock);
    }
    void enter() {
        ASSERT_EQ(library.enter(&game.host.table(), &game.host.callbacks()), 1);
        ASSERT_TRUE(game.wait_for_start_up_end());
    }
    void TearDown() override {
        EXPECT_THAT(world.problems.list(), IsEmpty());
        EXPECT_THAT(game.game->natives.layout_errors(), IsEmpty());
    }
    sim::Entity& park_a_game_car(const sim::Vector3& at) {
        sim::Entity car;
        car.type = sim::kVehicleType;
        car.model = kCarModel;
        car.position = at;
        car.population = 6;
        return world.entities.add(car);
    }
    bool logged(const std::string& line) const {
        const std::vector<std::string> all = game.host.log_texts();
        return std::find(all.begin(), all.end(), line) != all.end();
    }
    // Frames a quarter second apart on the library's clock until the test holds, for at most 60
    // s of real time.
    bool frames_until(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            if (done()) return true;
            clock->advance(0.25);
            game.game->thread.run_frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    testing_support::GameFixture game;
    sim::World world;
    testing_support::LoadedLibrary library{built_library_path()};
    // Like the host double, the clock outlives the test.
    SteppedClock* clock = new SteppedClock();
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
