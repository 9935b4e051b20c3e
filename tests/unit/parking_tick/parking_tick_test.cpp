// The parking tick against the game double with the library started over the shipped tables:
// Dunmore Lane Bungalow owned, its carport's bay (centre 312 1780.4 12.6, 4 m by 7.5 m, held
// clear) beside the player. The clock is the test's; each second of the test runs a few frames.
//
// Sections:
//   1. The world: the carport, the player's car
//   2. Saving the car left in the bay
//   3. Making a saved car again
//   4. The settings' switches and the same failure
//   5. The pure parts: the bay's outcome and the list's reach
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "game/game_creation.hpp"
#include "game/world/world.hpp"
#include "lib/clock.hpp"
#include "lib/host.hpp"
#include "lib/writer.hpp"
#include "mod/start_up.hpp"
#include "natives/native_table.hpp"
#include "owned/owned_keys.hpp"
#include "parking/parked_file.hpp"
#include "parking_tick/parking_tick.hpp"
#include "settings/settings.hpp"
#include "support/fake_clock.hpp"
#include "support/game_fixture.hpp"
#include "support/temp_dir.hpp"
#include "support/unit/queued_notices.hpp"
#include "wyndrel/script_hook.hpp"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// ---- 1. The world: the carport, the player's car ---------------------------------------------

constexpr uint64_t kCarModel = 0x77a0000012345678;
constexpr sim::Vector3 kCarport{312.0f, 1780.4f, 12.6f};
const std::string kRowText =
    "# marrowick parked 4: time, place, model, x, y, z, heading, mod items or personal GUID and "
    "items\n";

class ParkingTick : public ::testing::Test {
protected:
    ParkingTick() {
        std::filesystem::copy(MARROWICK_SOURCE_DIR "/data", game.mod_folder,
                              std::filesystem::copy_options::recursive);
        game.root.write("profile/marrowick-owned.tsv",
                        "# marrowick owned 1: time, key, price, name\n"
                        "1767225600\t1a2b0002\t169600\tDunmore Lane Bungalow\n");
        world.install(game.game->natives);
        world.follow_frames(game.game->scripts);
        // One of the game's scripts calls PLAYER_PED_ID in every frame, its program declaring
        // the vehicle task type: the creation queue's vehicles are made there.
        sim::GameCreation& creation = game.game->creation;
        const uint64_t program = creation.make_program(
            {sim::TypeRange{{sim::creation::kObjectTaskType, sim::creation::kVehicleTaskType,
                             sim::creation::kPetTaskType}}});
        creation.set_scripts({creation.make_thread_block(program)});
        world.install_sign_drawables(*game.image, game.game->props);
        world.probes.ground_z = 11.6f;
        world.entities.player().position = {312.0f, 1790.0f, 12.9f};
    }
    ~ParkingTick() override { marrowick::reset_parking_tick(); }

    // The saved rows before the library starts.
    void save_rows(const std::string& rows) {
        game.root.write("profile/marrowick-parked.tsv", kRowText + rows);
    }

    void start() {
        world.inventories.inventory_of = {{sim::kFirstProtagonist, 0x51a0}};
        world.inventories.open_accounts(0x51a0, 1000);
        game.write_natives();
        ASSERT_TRUE(marrowick::claim_host(&game.host.table()));
        marrowick::start_up(game.mod_folder);
        ASSERT_TRUE(
            game.host.has_logged("script tick installed: runs after the game's script update"))
            << testing::PrintToString(game.host.log_texts());
    }
    // Until the notices that the arrival at the home posted have been shown.
    void until_no_notices() {
        seconds(8);
        for (int second = 0; second < 60 && !testing_support::queued_notice_lines().empty();
             ++second) {
            seconds(1);
        }
        ASSERT_THAT(testing_support::queued_notice_lines(), IsEmpty());
    }
    sim::Entity& park_players_car(const sim::Vector3& at) {
        sim::Entity& car = world.entities.add_player_vehicle(at);
        car.model = kCarModel;
        car.mod_items = {0x11, 0x22};
        // The player got out: no one at its wheel, he drove it last.
        car.owner_script = {};
        car.last_driver = world.entities.player().handle;
        world.entities.player_vehicle = car.handle;
        return car;
    }
    void stand(float x, float y) { world.entities.player().position = {x, y, 12.9f}; }
    // That many seconds, each one a move of the clock and a few frames.
    void seconds(int count) {
        for (int second = 0; second < count; ++second) {
            clock.advance(std::chrono::seconds(1));
            game.game->thread.run_frames(3);
        }
    }
    std::vector<std::string> lines(std::string_view prefix) const {
        std::vector<std::string> found;
        for (const std::string& line : game.host.log_texts()) {
            if (line.starts_with(prefix)) found.push_back(line);
        }
        return found;
    }
    std::string parked_file() {
        marrowick::wait_for_writer();
        return testing_support::read_text(game.save_folder + "/marrowick-parked.tsv");
    }
    size_t vehicles_of_model(uint64_t model) {
        return static_cast<size_t>(std::count_if(
            world.entities.all().begin(), world.entities.all().end(), [&](const sim::Entity& e) {
                return e.type == sim::kVehicleType && !e.deleted &&
                       static_cast<uint32_t>(e.model) == static_cast<uint32_t>(model);
            }));
    }
    void switch_off(uint32_t bit) {
        marrowick::Settings settings = [] { return *marrowick::read_settings(); }();
        settings.feature_flags |= bit;
        marrowick::replace_settings(settings);
    }

    testing_support::FakeClock clock;
    testing_support::GameFixture game;
    sim::World world;
};

// ---- 2. Saving the car left in the bay -------------------------------------------------------

TEST_F(ParkingTick, TheCarIsSavedOnceThePlayerStepsThreeMetresAwayAndOnlyOnce) {
    park_players_car(kCarport);
    stand(312.0f, 1782.5f);  // 2.1 m from the car
    start();
    until_no_notices();
    seconds(5);
    EXPECT_THAT(lines("parking: model"), IsEmpty()) << "within 3 m nothing is saved";

    stand(312.0f, 1783.5f);  // 3.1 m away, still in the bay
    seconds(1);
    const std::vector<std::string> saved = lines("parking: model");
    ASSERT_EQ(saved.size(), 1u) << testing::PrintToString(game.host.log_texts());
    EXPECT_THAT(saved[0], HasSubstr("parking: model 77a0000012345678 at Dunmore Lane Bungalow "
                                    "(no inventory link): written in "));
    EXPECT_THAT(testing_support::queued_notice_lines(),
                ::testing::Contains(HasSubstr("1a2b0002: Vehicle saved in this space. / Dunmore "
                                              "Lane Bungalow")));
    const std::string file = parked_file();
    EXPECT_THAT(file, HasSubstr("\t1a2b0002\t77a0000012345678\t312.00\t1780.40\t12.60\t"));
    EXPECT_THAT(file, HasSubstr("00000011,00000022"));

    // Walking about the car, and away and back, saves nothing again.
    stand(312.0f, 1788.0f);
    seconds(3);
    stand(318.0f, 1784.0f);
    seconds(3);
    EXPECT_EQ(lines("parking: model").size(), 1u);
    EXPECT_EQ(parked_file(), file);
}

TEST_F(ParkingTick, TheSavesWhileAWriteIsOnItsWayAreOneRowForTheBay) {
    park_players_car(kCarport);
    stand(312.0f, 1786.0f);
    start();
    // The writer busy with something else for the next seconds: the tick still sees its row.
    std::atomic<bool> hold{true};
    (void)marrowick::hand_to_writer([&]() -> marrowick::Status {
        while (hold.load())
            std::this_thread::yield();
        return {};
    });
    seconds(4);
    hold = false;
    EXPECT_EQ(lines("parking: model").size(), 1u);
    const std::string file = parked_file();
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 2) << file;
}

TEST_F(ParkingTick, ACarOfTheGameStorageIsNotSavedAndSaidOnce) {
    sim::Entity& car = park_players_car(kCarport);
    // Tied to an item under a storage that is not the personal inventory.
    world.inventories.add(0x51a0, {sim::make_guid(3), 0x77, 0, sim::make_guid(4), 0, 1});
    world.inventories.add(0x51a0, {sim::make_guid(4), 0x12345678, 0, {}, 0, 1});
    car.script_number = 0x51a0;
    car.script_name = sim::make_guid(3);
    stand(312.0f, 1786.0f);
    start();
    seconds(4);
    EXPECT_THAT(lines("parking: model"),
                ElementsAre("parking: model 77a0000012345678 at Dunmore Lane Bungalow: game "
                            "storage 12345678, parking unchanged"));
    EXPECT_FALSE(std::filesystem::exists(game.save_folder + "/marrowick-parked.tsv"));
}

TEST_F(ParkingTick, AReservedSpaceToldOnceAndAVehicleOfTheReservedModelNeverCopied) {
    // The carport reserved for a personal vehicle of another model; a plain car left in it.
    save_rows(
        "1767225600\t1a2b0002\t00000000aaaa0001\t312.0\t1780.4\t12.6\t3.1415927\tpersonal\t"
        "0123456789abcdef0000000000000001\t\n");
    park_players_car(kCarport);
    stand(312.0f, 1782.5f);
    start();
    until_no_notices();
    stand(312.0f, 1786.0f);
    seconds(4);
    EXPECT_THAT(lines("parking: model"),
                ElementsAre("parking: model 77a0000012345678 at Dunmore Lane Bungalow: no "
                            "inventory link, parking unchanged"));
    const std::vector<std::string> notices = testing_support::queued_notice_lines();
    EXPECT_EQ(std::count_if(notices.begin(), notices.end(),
                            [](const std::string& line) {
                                return line.find(
                                           "This space is reserved. Park in another space "
                                           "to save this car.") != std::string::npos;
                            }),
              1);
}

TEST_F(ParkingTick, ACarOfAReservedModelWithoutItsLinkIsNotCopiedAndTheNoticeSaysSo) {
    // The personal vehicle's model is reserved at the Rise; a car of that model without a link
    // left in the carport may be a copy of it.
    save_rows(
        "1767225600\t1a2b0001\t77a0000012345678\t-1204.50\t-340.25\t37.80\t1.571\t"
        "personal\t0123456789abcdef0000000000000001\t\n");
    park_players_car(kCarport);
    stand(312.0f, 1782.5f);
    start();
    until_no_notices();
    stand(312.0f, 1786.0f);
    seconds(4);
    EXPECT_THAT(lines("parking: unlinked"),
                ElementsAre("parking: unlinked model 77a0000012345678 matches a reservation, no "
                            "copy"));
    EXPECT_THAT(testing_support::queued_notice_lines(),
                ElementsAre("Home 1a2b0002: Couldn't verify this vehicle. Parking unchanged. / "
                            "Dunmore Lane Bungalow"));
    EXPECT_THAT(lines("parking: model"), IsEmpty());
    EXPECT_EQ(parked_file().find("\t1a2b0002\t"), std::string::npos);
}

TEST_F(ParkingTick, AReservedSpaceGoesToThePersonalReturnWhichLogsItsStatusOnce) {
    save_rows(
        "1767225600\t1a2b0002\t77a0000012345678\t312.00\t1780.40\t12.60\t3.142\t"
        "personal\t0123456789abcdef0000000000000001\t\n");
    start();
    seconds(12);
    EXPECT_THAT(lines("parking: personal"),
                ElementsAre("parking: personal 1a2b0002 model 77a0000012345678: waiting for "
                            "original vehicle (unconfirmed inventory link (missing item))"));
    EXPECT_THAT(lines("parking: the car parked at"), IsEmpty()) << "no stand-in allowed";
}

TEST_F(ParkingTick, ASavedCarThatTheGameCarriedFarAwayIsSentBackAfterEightSecondsStill) {
    sim::Entity& car = park_players_car(kCarport);
    car.population = 2;
    stand(312.0f, 1786.0f);
    world.camera.at = {312.0f, 1790.0f, 13.9f};
    world.camera.heading = 0;  // looking away from the carport
    world.camera.only_on_screen = true;
    start();
    seconds(2);
    ASSERT_EQ(lines("parking: model").size(), 1u);
    // The player drives another car now; the game moved the saved one 500 m away.
    sim::Entity& other = world.entities.add_player_vehicle({330.0f, 1795.0f, 12.6f});
    other.owner_script = {};
    world.entities.player_vehicle = other.handle;
    car.position = {312.0f, 2286.0f, 12.6f};
    seconds(7);
    EXPECT_FALSE(car.order) << "not before it stood still 8 s";
    seconds(3);
    EXPECT_THAT(lines("parking: returning saved vehicle"),
                ElementsAre(fmt::format("parking: returning saved vehicle {:x} {:x}",
                                        car.handle.index, car.handle.tag)));
    ASSERT_TRUE(car.order);
    EXPECT_FLOAT_EQ(car.order->to.y, 1780.4f);
}

// ---- 3. Making a saved car again ----------------------------------------------------------------

TEST_F(ParkingTick, AnEmptyBayGetsItsCarAfterEightSecondsAndTheCarIsLeftAlone) {
    save_rows("1767225600\t1a2b0002\t77a0000012345678\t312.0\t1780.4\t12.6\t3.1415927\t00000011\n");
    start();
    seconds(6);
    EXPECT_THAT(lines("parking: the car parked at"), IsEmpty()) << "empty for under 8 s";
    seconds(4);
    EXPECT_THAT(lines("parking: the car parked at"),
                ElementsAre("parking: the car parked at Dunmore Lane Bungalow is not on its spot: "
                            "one of model 77a0000012345678 asked for at 312.0 1780.4 12.6"));
    seconds(6);
    EXPECT_EQ(vehicles_of_model(kCarModel), 1u);
    EXPECT_EQ(lines("parking: made vehicle").size(), 1u);
    // Standing in its bay it is the space's car: never asked for again, and not cleared away.
    seconds(40);
    EXPECT_EQ(lines("parking: the car parked at").size(), 1u);
    EXPECT_EQ(vehicles_of_model(kCarModel), 1u);
    EXPECT_THAT(lines("cars: a vehicle the game parked"), IsEmpty());
}

TEST_F(ParkingTick, ABayThatStaysEmptyIsAskedForThreeTimesFifteenSecondsApart) {
    world.creations.give_no_task = true;  // the game never makes it
    save_rows("1767225600\t1a2b0002\t77a0000012345678\t312.0\t1780.4\t12.6\t3.1415927\t\n");
    start();
    seconds(120);
    const std::vector<std::string> asked = lines("parking: the car parked at");
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_FALSE(asked[1].ends_with(" (the last try in this run of the game)"));
    EXPECT_TRUE(asked[2].ends_with(" (the last try in this run of the game)")) << asked[2];
}

TEST_F(ParkingTick, ABayBeyondTheReachOfAFullListIsNotMadeAgain) {
    save_rows("1767225600\t1a2b0002\t77a0000012345678\t312.0\t1780.4\t12.6\t3.1415927\t\n");
    // 24 cars of the game a few metres behind the player, the bay 10 m ahead.
    for (int i = 0; i < 24; ++i) {
        sim::Entity other;
        other.type = sim::kVehicleType;
        other.model = 0x1000 + i;
        other.position = {312.0f + 0.1f * i, 1794.0f, 12.6f};
        world.entities.add(other);
    }
    start();
    seconds(20);
    EXPECT_THAT(lines("parking: the car parked at"), IsEmpty());
    EXPECT_EQ(vehicles_of_model(kCarModel), 0u);
}

// ---- 4. The settings' switches and the same failure --------------------------------------------

TEST_F(ParkingTick, AutomaticParkingOffSavesNothingAndVehicleReturnsOffMakesNothing) {
    save_rows("1767225600\t1a2b0001\t77a0000012345678\t-1204.5\t-340.25\t37.8\t0\t\n");
    park_players_car(kCarport);
    stand(312.0f, 1786.0f);
    start();
    switch_off(marrowick::feature::kAutomaticParking);
    seconds(4);
    EXPECT_THAT(lines("parking: model"), IsEmpty());

    // The Rise's saved car, its bay empty: not made again while returns are off.
    game.root.write("profile/marrowick-owned.tsv",
                    "# marrowick owned 1: time, key, price, name\n"
                    "1767225600\t1a2b0001\t385000\t14 Larkspur Rise\n");
    marrowick::look_at_owned_file();
    stand(-1204.5f, -330.0f);
    switch_off(marrowick::feature::kVehicleReturns);
    seconds(20);
    EXPECT_THAT(lines("parking: the car parked at"), IsEmpty());
}

TEST_F(ParkingTick, TheSameFailureIsLoggedOnceUntilATickSucceeds) {
    park_players_car(kCarport);
    stand(312.0f, 1786.0f);
    world.vehicles.unreadable_records = true;  // the car's mod items cannot be read
    start();
    seconds(5);
    const std::vector<std::string> failed = lines("parking: not kept: ");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_THAT(lines("parking: model"), IsEmpty());
}

// ---- 5. The pure parts: the bay's outcome and the list's reach ----------------------------------

TEST(ParkingBayOutcome, TheFirstRuleThatApplies) {
    using marrowick::BayOutcomeKind;
    marrowick::ParkingSpace space;
    space.x = 10;
    space.y = 10;
    space.z = 0;
    space.width = 4;
    space.length = 6;
    const marrowick::EntityHandle mine{1, 2};
    const marrowick::EntityHandle watched{3, 4};
    marrowick::ParkedVehicle plain;
    plain.x = 10;
    plain.y = 10;
    marrowick::ParkedVehicle personal = plain;
    personal.personal = marrowick::Uint128{0, 7};
    auto at = [](marrowick::EntityHandle handle, float x, float y) {
        marrowick::NearbyVehicle vehicle;
        vehicle.handle = handle;
        vehicle.x = x;
        vehicle.y = y;
        return vehicle;
    };
    struct Case {
        const char* name;
        const marrowick::ParkedVehicle* row;
        std::vector<marrowick::NearbyVehicle> nearby;
        bool watching;
        bool players_space;
        float player_y;
        BayOutcomeKind expected;
    };
    const Case cases[] = {
        {"left 3 m behind, no row",
         nullptr,
         {at(mine, 10, 10)},
         false,
         true,
         13,
         BayOutcomeKind::PlayerVehicle},
        {"left 3 m behind, a plain row",
         &plain,
         {at(mine, 10, 10)},
         false,
         true,
         13,
         BayOutcomeKind::PlayerVehicle},
        {"left in a reserved bay",
         &personal,
         {at(mine, 10, 10)},
         false,
         true,
         13,
         BayOutcomeKind::Personal},
        {"within 3 m, no row",
         nullptr,
         {at(mine, 10, 10)},
         false,
         true,
         12.9f,
         BayOutcomeKind::Nothing},
        {"within 3 m, a plain row: the bay is taken",
         &plain,
         {at(mine, 10, 10)},
         false,
         true,
         12.9f,
         BayOutcomeKind::Nothing},
        {"not the player's space",
         nullptr,
         {at(mine, 10, 10)},
         false,
         false,
         20,
         BayOutcomeKind::Nothing},
        {"watched in its bay",
         &plain,
         {at(watched, 10, 11)},
         true,
         false,
         20,
         BayOutcomeKind::WatchedInBay},
        {"watched away",
         &plain,
         {at(watched, 30, 11)},
         true,
         false,
         20,
         BayOutcomeKind::WatchedGone},
        {"empty bay", &plain, {at(mine, 30, 30)}, false, false, 20, BayOutcomeKind::Empty},
        {"another car in the bay",
         &plain,
         {at(mine, 10, 12)},
         false,
         false,
         20,
         BayOutcomeKind::Nothing},
    };
    for (const Case& c : cases) {
        const std::optional<marrowick::EntityHandle> watching =
            c.watching ? std::optional(watched) : std::nullopt;
        const marrowick::BayOutcome outcome = marrowick::test_vehicle_in_bay(
            space, c.row, c.nearby, watching, c.players_space, 10, c.player_y, mine);
        EXPECT_EQ(outcome.kind, c.expected) << c.name;
    }
}

TEST(ParkingListReach, InfiniteBelowTwentyFourElseTheFarthestVehicle) {
    std::vector<marrowick::NearbyVehicle> vehicles(23);
    for (size_t i = 0; i < vehicles.size(); ++i)
        vehicles[i].x = static_cast<float>(i);
    EXPECT_EQ(marrowick::vehicle_list_reach(vehicles, 0, 0),
              std::numeric_limits<float>::infinity());
    vehicles.emplace_back();
    vehicles.back().x = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FLOAT_EQ(marrowick::vehicle_list_reach(vehicles, 0, 0), 22.0f);
}

}  // namespace
