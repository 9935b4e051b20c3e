// The garage shutters' step in the game double's world: which garages near the owner are
// worked at all, a locked shutter taken over and then opened and shut by the owner's distance
// on foot and at the wheel, released as soon as no garage wants it (however the ownership
// ended), a record that stops being workable forgotten without a call, and a failure logged
// once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>

#include "catalogue/catalogue.hpp"
#include "doors/owner/garage_shutters.hpp"
#include "game/code_sites.hpp"
#include "game/world/mod_memory.hpp"
#include "host/host_double.hpp"
#include "lib/folders.hpp"
#include "lib/game_image.hpp"
#include "lots/lots_table.hpp"
#include "settings/settings.hpp"
#include "support/allocation_counter.hpp"
#include "support/syscall_counter.hpp"
#include "support/unit/world_test.hpp"

namespace {

using marrowick::PropertySource;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Kind = sim::DoorRequest::Kind;

constexpr uint64_t kInventory = 0x51a0;
// Ridgeview Lock-Up's item and shutter (opens on foot), and a garage that opens only at the
// wheel.
constexpr uint32_t kFootGarage = 0x1a2b0003;
constexpr uint32_t kFootItem = 0x242f09fb;
constexpr uint64_t kFootShutter = 0x7d46c4046df27bd2;
constexpr uint32_t kWheelGarage = 0x1a2b0007;
constexpr uint32_t kWheelItem = 0x54b80379;
constexpr uint64_t kWheelShutter = 0xe4a460e12e8e56fd;
// Each garage's entrance, and its first room point 10 m north of it.
constexpr marrowick::Vector3 kFootDoor{0, 0, 0};
constexpr marrowick::Vector3 kFootRoom{0, 10, 0};
constexpr marrowick::Vector3 kWheelDoor{500, 0, 0};
constexpr marrowick::Vector3 kWheelRoom{500, 10, 0};

class GarageShutters : public testing_support::WorldTest {
protected:
    GarageShutters() {
        ::setenv(marrowick::pick_data_dir_variable().c_str(), game.save_folder.c_str(), 1);
        std::filesystem::create_directories(game.save_folder);
        marrowick::install_property_table({
            {"Lock-Up", 5, PropertySource::Garage, 4, kFootGarage, kFootItem, kFootDoor.x,
             kFootDoor.y, kFootDoor.z},
            {"Wheel garage", 5, PropertySource::Garage, 4, kWheelGarage, kWheelItem, kWheelDoor.x,
             kWheelDoor.y, kWheelDoor.z},
        });
        {
            auto& lots = marrowick::lots_table();
            std::unique_lock lock(lots.lock);
            lots.rows = {{kFootGarage, marrowick::LotRowKind::Room, false, kFootRoom},
                         {kWheelGarage, marrowick::LotRowKind::Room, false, kWheelRoom}};
        }
        world.inventories.inventory_of = {{sim::kFirstProtagonist, kInventory}};
        give_receipts();
        set_slot_flags(0, 0);
        marrowick::parking_game_image().set(game.image->address());
        game.game->doors.reset(2);
        foot_shutter = game.game->doors.add_shutter(kFootShutter);
        wheel_shutter = game.game->doors.add_shutter(kWheelShutter);
        world.doors.attach(game.game->doors);
    }
    ~GarageShutters() override { ::unsetenv(marrowick::pick_data_dir_variable().c_str()); }
    void SetUp() override { ASSERT_TRUE(marrowick::load_settings()); }

    void give_receipts() {
        world.inventories.items[kInventory].clear();
        world.inventories.add(kInventory, {sim::make_guid(0x31), kFootItem, 0, {}, 0, 1});
        world.inventories.add(kInventory, {sim::make_guid(0x32), kWheelItem, 0, {}, 0, 1});
    }
    void set_slot_flags(uint8_t foot, uint8_t wheel) {
        game.game->sites.set_property_slots(
            {sim::make_property_slot(0x11111111, 0), sim::make_property_slot(kFootItem, foot),
             sim::make_property_slot(kWheelItem, wheel)},
            3, 8);
    }
    // One run with the player at the point, then the frames in which the game takes up what
    // was asked.
    void run_at(marrowick::Vector3 at) {
        world.entities.player().position = {at.x, at.y, at.z};
        if (sim::Entity* vehicle = world.entities.find(world.entities.player_vehicle)) {
            vehicle->position = {at.x, at.y, at.z};
        }
        run([&] { marrowick::work_gates_and_garage_doors(state, game.image->address()); });
        for (int i = 0; i < 3; ++i)
            world.doors.next_frame();
    }
    // The requests since the last call: "{door} ratio {r}" or "{door} lock {taken} {locked}
    // {given back}".
    std::vector<std::string> requests() {
        std::vector<std::string> made;
        for (const sim::DoorRequest& request : world.doors.requests) {
            made.push_back(request.kind == Kind::Ratio
                               ? fmt::format("{:x} ratio {}", request.door, request.ratio)
                               : fmt::format("{:x} lock {:x} {:x} {:x}", request.door,
                                             request.taken, request.locked, request.given_back));
        }
        world.doors.requests.clear();
        return made;
    }
    // The step's log lines since the last call.
    std::vector<std::string> lines() {
        std::vector<std::string> found;
        const std::vector<std::string> all = game.host.log_texts();
        for (size_t index = seen_; index < all.size(); ++index) {
            if (all[index].starts_with("garage shutter")) found.push_back(all[index]);
        }
        seen_ = all.size();
        return found;
    }
    bool is_locked(uint64_t object) const { return (game.game->doors.state_of(object) & 1) != 0; }
    // Metres south of a point: towards the entrance, 10 m south of the room point, and beyond.
    static marrowick::Vector3 south_of(marrowick::Vector3 at, float metres) {
        return {at.x, at.y - metres, at.z};
    }

    marrowick::GarageShutterState state;
    uint64_t foot_shutter = 0;
    uint64_t wheel_shutter = 0;
    size_t seen_ = 0;
};

// The owner's garage held back by one gate after another: no run reads the game's door table
// (unreadable here, so a read would be logged) or asks a door native.
TEST_F(GarageShutters, AGarageThatIsNotWorkedReadsNoDoorAndAsksNothing) {
    struct Case {
        const char* why;
        std::function<void()> set_up;
        marrowick::Vector3 at;
    };
    const Case cases[] = {
        {"beyond 35 m of its entrance", [] {}, {0, -35.01f, 0}},
        {"its receipt in no inventory", [&] { world.inventories.items[kInventory].clear(); },
         kFootRoom},
        {"its receipt of no quantity",
         [&] {
             world.inventories.items[kInventory].clear();
             world.inventories.add(kInventory, {sim::make_guid(0x31), kFootItem, 0, {}, 0, 0});
         },
         kFootRoom},
        {"its slot's flag set", [&] { set_slot_flags(1, 1); }, kFootRoom},
        {"a mission under way", [&] { game.game->sites.set_mission_active(true); }, kFootRoom},
        {"the game paused", [&] { world.gates.pause_menu = true; }, kFootRoom},
    };
    game.game->doors.make_count_cell_unreadable();
    for (const Case& c : cases) {
        give_receipts();
        set_slot_flags(0, 0);
        game.game->sites.set_mission_active(false);
        world.gates.pause_menu = false;
        c.set_up();
        run_at(c.at);
        EXPECT_THAT(requests(), IsEmpty()) << c.why;
        EXPECT_THAT(lines(), IsEmpty()) << c.why;
        EXPECT_TRUE(state.held_shutters.empty()) << c.why;
    }
}

// On foot: taken over 30 m off and held shut, opened within 6 m of the first room point, kept
// open up to 9 m, shut at 9 m, opened again only within 6 m; and when the owner leaves beyond
// 35 m with it open, shut and handed back in the same run, the game's lock bit its own again.
TEST_F(GarageShutters, OnFootItOpensWithinSixMetresOfTheRoomAndShutsAtNine) {
    const std::string id = fmt::format("{:x}", kFootShutter);
    struct Step {
        float from_room;
        std::vector<std::string> requests;
    };
    const Step steps[] = {
        {30, {id + " lock 1 0 0"}},
        {6.01f, {}},
        {6, {id + " ratio 1"}},
        {8.9f, {}},
        {9, {id + " ratio 0"}},
        {8.9f, {}},
        {6.01f, {}},
        {5.5f, {id + " ratio 1"}},
    };
    ASSERT_TRUE(is_locked(foot_shutter));
    for (const Step& step : steps) {
        run_at(south_of(kFootRoom, step.from_room));
        EXPECT_EQ(requests(), step.requests) << step.from_room << " m from the room point";
        if (step.from_room == 30) {
            EXPECT_FALSE(is_locked(foot_shutter)) << "unlocked";
        }
    }
    EXPECT_EQ(world.doors.ratio_of(kFootShutter), 1.0f);
    EXPECT_THAT(lines(), ElementsAre("garage shutter " + id + ": unlocked for owner",
                                     "garage shutter " + id + ": requested ratio 1",
                                     "garage shutter " + id + ": requested ratio 0",
                                     "garage shutter " + id + ": requested ratio 1"));

    run_at({0, -36, 0});
    EXPECT_THAT(requests(), ElementsAre(id + " ratio 0", id + " lock 0 0 1"));
    EXPECT_THAT(lines(), ElementsAre("garage shutter " + id + ": requested ratio 0",
                                     "garage shutter " + id + ": released"));
    EXPECT_TRUE(is_locked(foot_shutter)) << "the game's own lock bit given back";
    EXPECT_TRUE(state.held_shutters.empty());
    run_at({0, -36, 0});
    EXPECT_THAT(requests(), IsEmpty());
}

// At the wheel the nearer of the entrance and the room point counts: open within 12 m, open up
// to but not including 16 m. The same garage does not open for an owner on foot, and its shutter
// held open is shut when he gets out.
TEST_F(GarageShutters, AtTheWheelItOpensWithinTwelveMetresAndShutsAtSixteen) {
    const std::string id = fmt::format("{:x}", kWheelShutter);
    world.entities.add_player_vehicle({kWheelDoor.x, kWheelDoor.y - 30, kWheelDoor.z});
    struct Step {
        float from_door;  // south of the entrance, the nearer of the two
        std::vector<std::string> requests;
    };
    const Step steps[] = {
        {30, {id + " lock 1 0 0"}}, {12.01f, {}},
        {12, {id + " ratio 1"}},    {15.9f, {}},
        {16, {id + " ratio 0"}},    {-1, {id + " ratio 1"}},
    };
    for (const Step& step : steps)
        run_at(south_of(kWheelDoor, step.from_door));
    // Each step's requests, all together: the runs took them in this order.
    EXPECT_THAT(requests(),
                ElementsAre(id + " lock 1 0 0", id + " ratio 1", id + " ratio 0", id + " ratio 1"));
    // Out of the car beside the room point: this garage opens only at the wheel.
    world.entities.player_vehicle = {};
    run_at(kWheelRoom);
    EXPECT_THAT(requests(), ElementsAre(id + " ratio 0"));
    run_at(south_of(kWheelRoom, 1));
    EXPECT_THAT(requests(), IsEmpty()) << "held, shut, and still wanted";
    EXPECT_EQ(state.held_shutters.at(kWheelShutter), false);
}

// Whatever ends the owner's hold on the garage, the shutter held open is shut and released at
// the next run, the owner standing at it.
TEST_F(GarageShutters, AShutterHeldOpenIsShutAndReleasedWhenTheGarageIsNoLongerHis) {
    const std::string id = fmt::format("{:x}", kFootShutter);
    struct Road {
        const char* what;
        std::function<void()> take;
    };
    const Road roads[] = {
        {"the receipt gone from the inventories",
         [&] { world.inventories.items[kInventory].clear(); }},
        {"the game's slot of the garage given up", [&] { set_slot_flags(1, 0); }},
        {"another save folder",
         [&] {
             ::setenv(marrowick::pick_data_dir_variable().c_str(),
                      (game.save_folder + "/elsewhere").c_str(), 1);
         }},
    };
    for (const Road& road : roads) {
        give_receipts();
        set_slot_flags(0, 0);
        ::setenv(marrowick::pick_data_dir_variable().c_str(), game.save_folder.c_str(), 1);
        run_at(south_of(kFootRoom, 20));
        run_at(kFootRoom);
        ASSERT_EQ(world.doors.ratio_of(kFootShutter), 1.0f) << road.what;
        (void)requests();
        road.take();
        run_at(kFootRoom);
        EXPECT_THAT(requests(), ElementsAre(id + " ratio 0", id + " lock 0 0 1")) << road.what;
        EXPECT_TRUE(is_locked(foot_shutter)) << road.what;
        EXPECT_TRUE(state.held_shutters.empty()) << road.what;
    }
}

// A held shutter whose record stops being workable is forgotten without a call; a shutter that
// the game does not keep locked (not locked, or broken) is never taken over.
TEST_F(GarageShutters, OnlyALockedWorkableShutterIsTakenOverAndAnUnworkableOneIsForgotten) {
    run_at(south_of(kFootRoom, 20));
    ASSERT_EQ(state.held_shutters.size(), 1u);
    (void)requests();
    game.game->doors.set_flag_words(foot_shutter, sim::kShutterWorked, 0x1);
    run_at({0, -40, 0});
    EXPECT_THAT(requests(), IsEmpty());
    EXPECT_TRUE(state.held_shutters.empty());

    struct Case {
        const char* what;
        uint32_t state;
        bool taken;
    };
    const Case cases[] = {
        {"locked among other bits", 0x00270001, true},
        {"not locked, its low byte 0", 0x00270000, false},
        {"broken", 0x00080001, false},
        {"locked with both broken bits", 0x00280001, true},
    };
    game.game->doors.set_flag_words(foot_shutter, sim::kShutterWorked, sim::kShutterHeldBack);
    for (const Case& c : cases) {
        game.game->doors.set_state(foot_shutter, c.state);
        run_at(south_of(kFootRoom, 20));
        EXPECT_EQ(state.held_shutters.contains(kFootShutter), c.taken) << c.what;
        run_at({0, -40, 0});
        (void)requests();
    }
}

// A failure ends the run and is logged once while it lasts; after a run that ends well the same
// failure is logged again.
TEST_F(GarageShutters, AFailureIsLoggedOnceUntilARunEndsWell) {
    const uint64_t table = game.game->doors.table_address();
    const std::string failure = "garage shutters: the doors' record table at 0x10 cannot be read";
    run_at(south_of(kFootRoom, 20));
    (void)lines();
    (void)requests();
    game.game->doors.set_table_pointer(0x10);
    run_at(kFootRoom);
    run_at(kFootRoom);
    EXPECT_THAT(lines(), ElementsAre(failure));
    EXPECT_THAT(requests(), IsEmpty());
    EXPECT_EQ(state.held_shutters.at(kFootShutter), false) << "nothing changed by the failed runs";
    game.game->doors.set_table_pointer(table);
    run_at(south_of(kFootRoom, 20));
    EXPECT_THAT(lines(), IsEmpty());
    EXPECT_EQ(state.last_error, "");
    game.game->doors.set_table_pointer(0x10);
    run_at(kFootRoom);
    EXPECT_THAT(lines(), ElementsAre(failure));
}

// The owner at the wheel beside his garage, its shutter held open: every run asks the garage's
// gates, its receipt, the game's slot list and door table again, and none allocates or makes a
// system call of the step's own (the double's reads and writes of the mod's memory and the
// host's memory reads are the game's and the host's).
TEST_F(GarageShutters, ARunThatChangesNothingAllocatesNothingAndCallsTheSystemNever) {
    world.entities.add_player_vehicle({kFootDoor.x, kFootDoor.y - 2, kFootDoor.z});
    for (int i = 0; i < 3; ++i)
        run_at(south_of(kFootDoor, 2));
    ASSERT_EQ(world.doors.ratio_of(kFootShutter), 1.0f);
    (void)requests();
    natives().set_recording(false);
    testing_support::SyscallCounter syscalls;
    bool watched = false;
    game.game->thread.run_on_thread([&] { watched = syscalls.watch_calling_thread(); });
    ASSERT_TRUE(watched) << syscalls.failure();
    uint64_t allocations = 0;
    uint64_t calls = 0;
    std::string named;
    for (int i = 0; i < 10; ++i) {
        run([&] {
            const uint64_t game_calls = sim::mod_memory_system_calls_on_this_thread() +
                                        sim::HostDouble::memory_read_system_calls_on_this_thread();
            testing_support::AllocationCounter counter;
            syscalls.reset();
            syscalls.start();
            marrowick::work_gates_and_garage_doors(state, game.image->address());
            syscalls.stop();
            allocations += counter.count();
            const uint64_t own =
                syscalls.count() -
                (sim::mod_memory_system_calls_on_this_thread() +
                 sim::HostDouble::memory_read_system_calls_on_this_thread() - game_calls);
            calls += own;
            if (own > 0) {
                for (long number : syscalls.numbers())
                    named += testing_support::syscall_name(number) + " ";
            }
        });
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(calls, 0u) << named;
    EXPECT_THAT(requests(), IsEmpty());
    EXPECT_EQ(world.doors.ratio_of(kFootShutter), 1.0f);
}

}  // namespace
