// The shipped looks and garages through the real library, over the shipped tables: start-up
// loads the looks of Apartment 5C, Marlow Tower (presets.tsv, pieces.tsv, furniture.tsv,
// set-labels.tsv); its owner, whose marrowick-presets.tsv chooses the panelled look, stands in
// the home's room, and the presets switch the room's entity sets, hide its coffee table and ask for
// the look's vase, which the game makes and the placing puts in its place with its tint; a choice
// of the other look takes it all back. The owner of a garage walks into its room and opens the
// editor there: the garage's room point in lots.tsv makes it a place.
//
// The library's clock is the test's (replaced through the library's own `replace_clock`, found
// in its symbol table before its entry): the frames are 0.25 s apart on it, so the presets'
// seconds of waiting take no time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "game/code_sites.hpp"
#include "game/world/shipped_homes.hpp"
#include "game/world/world.hpp"
#include "host/library_symbols.hpp"
#include "lib/clock.hpp"
#include "support/editor_worker_double.hpp"
#include "support/game_fixture.hpp"
#include "support/library.hpp"
#include "support/stepped_clock.hpp"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_support::built_library_path;

constexpr uint32_t kHome = 0x1a2b0006;    // Apartment 5C, Marlow Tower
constexpr uint32_t kGarage = 0x1a2b0003;  // Ridgeview Lock-Up
constexpr uint32_t kPlainWalls = 0x6c1e0a01;
constexpr uint32_t kPanelledWalls = 0x6c1e0a02;
constexpr uint64_t kCoffeeTable = 0xc41f9dfd;
constexpr sim::Vector3 kCoffeeTableAt{-608.9f, 220.3f, 80.7f};
constexpr uint64_t kVase = 0x80690847;
constexpr uint64_t kPayer = 0x51a0;

using testing_support::SteppedClock;

using ReplaceClock = void (*)(marrowick::ClockSource* clock);

class LooksAndGarages : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::stand_up_shipped_rise(game, world, MARROWICK_SOURCE_DIR "/data");
        // The apartment owned as well: its looks are the shipped ones.
        game.root.write("profile/marrowick-owned.tsv",
                        "# marrowick owned 1: time, key, price, name\n"
                        "1767225600\t1a2b0001\t385000\t14 Larkspur Rise\n"
                        "1767225700\t1a2b0006\t640000\tApartment 5C, Marlow Tower\n");
        game.game->creation.set_object_script();
        game.write_natives();
        // The game takes every switch of a set that it is asked for.
        world.world_parts.on_set_switch = [this](const sim::SetSwitch& taken) {
            std::erase(active, taken.set);
            if (taken.on) active.push_back(taken.set);
            game.game->interiors.set_active(taken.interior, active);
        };
        auto replace = sim::find_library_symbol(built_library_path(), library.entry(),
                                                sim::kReplaceClockSymbol);
        ASSERT_TRUE(replace) << "the library's symbol table has no replace_clock";
        reinterpret_cast<ReplaceClock> (*replace)(clock);
    }
    void enter() {
        ASSERT_EQ(library.enter(&game.host.table(), &game.host.callbacks()), 1);
        ASSERT_TRUE(game.wait_for_start_up_end());
    }
    void TearDown() override {
        EXPECT_THAT(world.problems.list(), IsEmpty());
        EXPECT_THAT(game.game->natives.layout_errors(), IsEmpty());
    }
    void choose(const std::string& look) {
        std::filesystem::create_directories(game.save_folder);
        std::ofstream(game.save_folder + "/marrowick-presets.tsv")
            << "# time\tkey\tpreset\n2027-01-01\t1a2b0006\t" << look << "\n";
    }
    std::vector<std::string> lines(std::string_view prefix) const {
        std::vector<std::string> found;
        for (const std::string& line : game.host.log_texts()) {
            if (line.starts_with(prefix)) found.push_back(line);
        }
        return found;
    }
    bool logged(const std::string& line) const {
        const std::vector<std::string> all = game.host.log_texts();
        return std::find(all.begin(), all.end(), line) != all.end();
    }
    // Frames 0.25 s apart until the log holds the line.
    bool frames_until(const std::string& line) {
        for (int frame = 0; frame < 400; ++frame) {
            if (logged(line)) return true;
            clock->advance(0.25);
            game.game->thread.run_frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return logged(line);
    }
    const sim::Entity* vase() {
        for (const sim::Entity& entity : world.entities.all()) {
            if (entity.model_hash == kVase && !entity.deleted) return &entity;
        }
        return nullptr;
    }

    testing_support::GameFixture game;
    sim::World world;
    testing_support::LoadedLibrary library{built_library_path()};
    std::vector<uint32_t> active{kPlainWalls};  // as the shipped room is found
    // Like the host double, the clock outlives the test: the library's threads may read it
    // until the process ends.
    SteppedClock* clock = new SteppedClock();
};

TEST_F(LooksAndGarages, TheChosenLookIsGivenInTheHomeAndTakenBackForTheOther) {
    choose("Panelled");
    enter();
    const std::vector<std::string> log = game.host.log_texts();
    EXPECT_THAT(log, Contains("interior presets: 2 presets for 1 places"));
    EXPECT_THAT(log, Contains("placing: 1 models to place"));
    EXPECT_THAT(log, Contains("pieces: 2 pieces changed by looks"));
    EXPECT_THAT(log, Contains("styling: 2 set labels for 1 interiors, 1 of them typed"));

    const sim::ShippedPlace& home = sim::shipped_place(kHome);
    world.entities.player().position = home.rooms.at(0);
    const std::string look = "presets: Apartment 5C, Marlow Tower, Panelled: ";
    ASSERT_TRUE(frames_until(look + "vase asked for")) << testing::PrintToString(lines("presets"));
    EXPECT_THAT(lines("presets: "),
                ElementsAre(look + "switched on 6c1e0a02, off 6c1e0a01 (interior 0x29f, 1 sets "
                                   "were active)",
                            look + "1 piece changes made, 0 taken back", look + "vase asked for"));
    EXPECT_THAT(active, ElementsAre(kPanelledWalls));
    EXPECT_FALSE(world.model_hides.is_drawn(kCoffeeTable, kCoffeeTableAt));
    for (int frame = 0; frame < 40 && (vase() == nullptr || vase()->tint == 0); ++frame) {
        clock->advance(0.25);
        game.game->thread.run_frames(1);
    }
    const sim::Entity* made = vase();
    ASSERT_NE(made, nullptr) << "the game made the look's vase";
    EXPECT_EQ(made->position, (sim::Vector3{-607.9f, 220.8f, 80.6f}));
    EXPECT_EQ(made->tint, 2u);

    choose("Daylight");
    const std::string other = "presets: Apartment 5C, Marlow Tower, Daylight: ";
    ASSERT_TRUE(frames_until(other + "vase taken away"));
    EXPECT_THAT(active, ElementsAre(kPlainWalls));
    EXPECT_TRUE(world.model_hides.is_drawn(kCoffeeTable, kCoffeeTableAt));
    EXPECT_EQ(vase(), nullptr);
    EXPECT_THAT(lines("presets: not given"), IsEmpty());
}

TEST_F(LooksAndGarages, TheOwnerOfAGarageWhoWalksInStandsInAPlace) {
    world.inventories.inventory_of = {{sim::kFirstProtagonist, kPayer}};
    world.inventories.add(kPayer,
                          {sim::make_guid(7), sim::shipped_place(kGarage).item, 0, {}, 0, 1});
    enter();
    ASSERT_TRUE(testing_support::hand_worker_double_to(built_library_path(), library.entry()));
    const sim::ShippedPlace& garage = sim::shipped_place(kGarage);
    world.entities.player().position = {garage.entrance.x, garage.entrance.y - 30,
                                        garage.entrance.z};
    game.game->thread.run_frames(2);
    game.walk_player_to(world, garage.rooms.at(0));
    ASSERT_NE(world.entities.player().interior, 0u) << "the player stands in the garage's room";
    game.press_key('H');
    EXPECT_TRUE(frames_until("home: opened 1a2b0003, 3 pieces"))
        << testing::PrintToString(lines("home: "));
}

// The owner of the garage (its receipt held, its slot in the game's property table in use) waits
// in his vehicle beside the bay at its door: the bay is marked and painted once, and over the next
// half minute, while the marking looks for his garages at each of its steps, nothing is painted
// again and no line more is logged.
TEST_F(LooksAndGarages, TheBayAtAnOwnedGaragesDoorIsPaintedOnce) {
    const sim::ShippedPlace& garage = sim::shipped_place(kGarage);
    world.inventories.inventory_of = {{sim::kFirstProtagonist, kPayer}};
    world.inventories.add(kPayer, {sim::make_guid(7), garage.item, 0, {}, 0, 1});
    game.game->sites.set_property_slots({sim::make_property_slot(garage.item, 0)}, 1, 8);
    world.probes.ground_z = 204.3f;                     // a metre below the bay of parking.tsv
    const sim::Vector3 beside{-88.0f, 621.0f, 205.3f};  // 9 m from the bay's centre, outside it
    world.entities.player().position = beside;
    world.entities.add_player_vehicle(beside);
    enter();
    const std::string bay = "marking: the spot of 1a2b0003 at -88.0 612.0 205.3: ";
    const std::vector<std::string> painted = {
        bay + "marked with 8 strokes", bay + "painted as free, the game took 8 of its 8 strokes"};
    ASSERT_TRUE(frames_until(painted[1])) << testing::PrintToString(lines("marking: "));
    for (int frame = 0; frame < 120; ++frame) {
        clock->advance(0.25);
        game.game->thread.run_frames(1);
    }
    EXPECT_EQ(lines(bay), painted);
    EXPECT_EQ(world.decals.made.size(), 8u) << "painted once";
    EXPECT_EQ(world.decals.live().size(), 8u);
}

}  // namespace
