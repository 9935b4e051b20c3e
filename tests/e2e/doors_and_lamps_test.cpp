// The owner's doors and the lamps through the real library, in the shipped world: the owner of
// 14 Larkspur Rise walks up to its garage door, which opens, and away again, and it shuts; the
// owner of Ridgeview Lock-Up drives up to its shutter, which opens, and off again, and it shuts; in
// the home at 20:00 its lamps light, and at 08:00 they go dark. The garage door held open shuts
// when the home leaves the owned file without a sale, and a lamp whose lights differ gets each
// one back as it was when the owner leaves.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "game/code_sites.hpp"
#include "game/world/shipped_homes.hpp"
#include "game/world/world.hpp"
#include "support/game_fixture.hpp"
#include "support/library.hpp"

namespace {

using ::testing::Contains;
using ::testing::IsEmpty;
using testing_support::built_library_path;

constexpr uint32_t kHome = 0x1a2b0001;  // 14 Larkspur Rise

class DoorsAndLamps : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy(MARROWICK_SOURCE_DIR "/data", game.mod_folder,
                              std::filesystem::copy_options::recursive);
        game.root.write("profile/marrowick-owned.tsv",
                        "# marrowick owned 1: time, key, price, name\n"
                        "1767225600\t1a2b0001\t250000\t14 Larkspur Rise\n");
        world.install(game.game->natives);
        world.models.add_furniture();
        world.install_lamp_lights(*game.image, game.game->props, game.game->lights);
        world.follow_frames(game.game->scripts);
        sim::add_shipped_doors(world, game.game->doors);
        interiors = sim::add_shipped_interiors(world, game.game->interiors, true);
        stand_at(sim::shipped_place(kHome).entrance.x + 40, sim::shipped_place(kHome).entrance.y,
                 sim::shipped_place(kHome).entrance.z);
        game.write_natives();
        ASSERT_EQ(library.enter(&game.host.table(), &game.host.callbacks()), 1);
        ASSERT_TRUE(game.wait_for_start_up_end());
        ASSERT_THAT(game.host.log_texts(), Contains("doors kept open for owners: 7 doors"));
    }
    void TearDown() override {
        EXPECT_THAT(world.problems.list(), IsEmpty());
        EXPECT_THAT(game.game->natives.layout_errors(), IsEmpty());
    }
    void stand_at(float x, float y, float z) { world.entities.player().position = {x, y, z}; }
    // Game frames until the test holds or ten seconds have passed (the library keeps the real
    // clock: its passes come every 0.5 s, 1 s and 2 s).
    bool frames_until(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            game.game->thread.run_frames(1);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    bool has_logged_line_starting(const std::string& start) const {
        for (const std::string& line : game.host.log_texts()) {
            if (line.starts_with(start)) return true;
        }
        return false;
    }
    std::vector<sim::Entity*> lamps() {
        std::vector<sim::Entity*> found;
        for (sim::Entity& entity : world.entities.all()) {
            if (entity.lights && entity.interior == interiors.front().interior) {
                found.push_back(&entity);
            }
        }
        return found;
    }
    bool all_lamps(bool lit) {
        for (sim::Entity* lamp : lamps()) {
            if (lamp->lights->full != lit) return false;
        }
        return true;
    }

    testing_support::GameFixture game;
    sim::World world;
    testing_support::LoadedLibrary library{built_library_path()};
    std::vector<sim::ShippedInterior> interiors;
};

TEST_F(DoorsAndLamps, TheOwnersGarageDoorOpensAsHeComesAndShutsAsHeGoes) {
    const sim::ShippedDoor& garage = sim::shipped_doors().front();
    ASSERT_EQ(garage.kind, sim::kGarageDoor);
    // Walk from 40 m off to 2 m before the door; the door opens within 6 m.
    world.walk_player_to({garage.at.x - 2, garage.at.y, garage.at.z}, 0.5f);
    ASSERT_TRUE(frames_until([&] { return world.doors.ratio_of(garage.id) == 1.0f; }))
        << "the garage door did not open";
    EXPECT_TRUE(has_logged_line_starting(
        fmt::format("doors: garage door {:x} of {:08x} opened for its owner, ", garage.id, kHome)));
    world.walk_player_to({garage.at.x - 30, garage.at.y, garage.at.z}, 0.5f);
    ASSERT_TRUE(frames_until([&] { return world.doors.ratio_of(garage.id) == 0.0f; }))
        << "the garage door did not shut";
    EXPECT_TRUE(has_logged_line_starting(
        fmt::format("doors: garage door {:x} of {:08x} shut for its owner, ", garage.id, kHome)));
}

TEST_F(DoorsAndLamps, TheGarageDoorHeldOpenShutsWhenTheHomeIsNoLongerHisThoughNotSold) {
    const sim::ShippedDoor& garage = sim::shipped_doors().front();
    world.walk_player_to({garage.at.x - 2, garage.at.y, garage.at.z}, 0.5f);
    ASSERT_TRUE(frames_until([&] { return world.doors.ratio_of(garage.id) == 1.0f; }))
        << "the garage door did not open";
    // The owned file loses the home from outside the game (another game on the profile).
    game.root.write("profile/marrowick-owned.tsv", "# marrowick owned 1: time, key, price, name\n");
    ASSERT_TRUE(frames_until([&] { return world.doors.ratio_of(garage.id) == 0.0f; }))
        << "the garage door stayed open";
    EXPECT_THAT(
        game.host.log_texts(),
        Contains(fmt::format(
            "doors: {:08x} is no longer its owner's: its doors are the game's again", kHome)));
}

// Ridgeview Lock-Up of the shipped tables, owned through its receipt: its shutter, locked by the
// game, is taken over as the owner drives up, opens as he nears it, and shuts behind him and goes
// back to the game as he drives off.
TEST_F(DoorsAndLamps, TheShutterOfTheOwnersGarageOpensAsHeDrivesUpAndShutsBehindHim) {
    const sim::ShippedPlace& garage = sim::shipped_place(0x1a2b0003);
    const sim::ShippedShutter& shutter = sim::shipped_shutters().front();
    ASSERT_EQ(shutter.key, garage.key);
    constexpr uint64_t kInventory = 0x51a0;
    world.inventories.inventory_of = {{sim::kFirstProtagonist, kInventory}};
    world.inventories.add(kInventory, {sim::make_guid(0x33), garage.item, 0, {}, 0, 1});
    game.game->sites.set_property_slots({sim::make_property_slot(garage.item, 0)}, 1, 8);
    const sim::Vector3 start{garage.entrance.x, garage.entrance.y - 30, garage.entrance.z};
    stand_at(start.x, start.y, start.z);
    world.entities.add_player_vehicle(start);
    const auto object = game.game->doors.find_object(shutter.id);
    ASSERT_TRUE(object.has_value());
    const auto is_locked = [&] { return (game.game->doors.state_of(*object) & 1) != 0; };
    ASSERT_TRUE(is_locked());

    ASSERT_TRUE(frames_until([&] { return !is_locked(); })) << "the shutter was not taken over";
    EXPECT_EQ(world.doors.ratio_of(shutter.id), 0.0f) << "held shut 30 m off";
    world.drive_player_to({garage.entrance.x, garage.entrance.y - 2, garage.entrance.z}, 0.5f);
    ASSERT_TRUE(frames_until([&] { return world.doors.ratio_of(shutter.id) == 1.0f; }))
        << "the shutter did not open";
    world.drive_player_to(start, 0.5f);
    ASSERT_TRUE(frames_until([&] { return world.doors.ratio_of(shutter.id) == 0.0f; }))
        << "the shutter did not shut";
    world.drive_player_to({start.x, start.y - 20, start.z}, 0.5f);
    ASSERT_TRUE(frames_until([&] { return is_locked(); })) << "the shutter was not given back";
    const std::string id = fmt::format("{:x}", shutter.id);
    std::vector<std::string> lines;
    for (const std::string& line : game.host.log_texts()) {
        if (line.starts_with("garage shutter")) lines.push_back(line);
    }
    EXPECT_THAT(lines, ::testing::ElementsAre("garage shutter " + id + ": unlocked for owner",
                                              "garage shutter " + id + ": requested ratio 1",
                                              "garage shutter " + id + ": requested ratio 0",
                                              "garage shutter " + id + ": released"));
}

TEST_F(DoorsAndLamps, ALampWhoseLightsDifferGetsEachOneBackWhenTheOwnerLeaves) {
    ASSERT_FALSE(lamps().empty());
    sim::Entity& lamp = *lamps().front();
    lamp.lights->full = true;
    lamp.lights->intensities = {0.0f, 0.8f};
    world.lamps.clock_hour = 12;
    const sim::Vector3 room = interiors.front().room_point;
    stand_at(room.x, room.y, room.z);
    ASSERT_TRUE(frames_until([&] { return !lamp.lights->full; })) << "the lamp did not go dark";
    const sim::Vector3 away = sim::shipped_place(kHome).entrance;
    stand_at(away.x + 40, away.y, away.z);
    ASSERT_TRUE(frames_until([&] { return lamp.lights->full; })) << "the lamp was not given back";
    EXPECT_EQ(lamp.lights->intensities, (std::vector<float>{0.0f, 0.8f}));
}

TEST_F(DoorsAndLamps, InTheHomeTheLampsLightAtEightInTheEveningAndGoDarkAtEightInTheMorning) {
    ASSERT_EQ(lamps().size(), 2u);
    const sim::Vector3 room = interiors.front().room_point;
    world.lamps.clock_hour = 20;
    stand_at(room.x, room.y, room.z);
    ASSERT_TRUE(frames_until([&] { return all_lamps(true); })) << "the lamps did not light";
    world.lamps.clock_hour = 8;
    ASSERT_TRUE(frames_until([&] { return all_lamps(false); })) << "the lamps did not go dark";
    EXPECT_TRUE(has_logged_line_starting(
        fmt::format("lamps: 1a2b0001 room {:x}: 0 in sets", interiors.front().interior)));
}

}  // namespace
