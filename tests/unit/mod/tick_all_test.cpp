// The dispatcher as the hook runs it, after every game script update.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fmt/format.h>
#include <sys/syscall.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "buy/purchase.hpp"
#include "catalogue/catalogue.hpp"
#include "game/code_sites.hpp"
#include "game/game_creation.hpp"
#include "game/world/home_fixtures.hpp"
#include "game/world/mod_memory.hpp"
#include "game/world/shipped_homes.hpp"
#include "game/world/world.hpp"
#include "home/bill/furniture_bill.hpp"
#include "home/home_state.hpp"
#include "ledger/purchase_ledger.hpp"
#include "lib/activity_board.hpp"
#include "lib/folders.hpp"
#include "lib/host.hpp"
#include "lib/writer.hpp"
#include "listings/directory_selection.hpp"
#include "mod/start_up.hpp"
#include "mod/tick_all.hpp"
#include "natives/native_table.hpp"
#include "nearby/map_icons.hpp"
#include "owned/owned_keys.hpp"
#include "pets/pets_table.hpp"
#include "props/sign_props.hpp"
#include "sale_sign/sale_sign.hpp"
#include "settings/settings.hpp"
#include "support/allocation_counter.hpp"
#include "support/fake_clock.hpp"
#include "support/game_fixture.hpp"
#include "support/syscall_counter.hpp"
#include "support/temp_dir.hpp"
#include "support/unit/world_test.hpp"
#include "wyndrel/script_hook.hpp"

namespace {

using testing_support::GameFixture;

// What the library does on the game's thread in its frames: the counts at the end of the
// game's own script update (its scripts and the world's frame) are the game's, and what the
// frame does after them is the library's.
class FrameWatch {
public:
    struct Counts {
        uint64_t allocations = 0;
        uint64_t frames_allocating = 0;  // the frames that allocated at all
        // System calls, less the host's memory reads and the world's reads and writes of the
        // library's places (a native's answers, which the game writes without the system).
        uint64_t calls = 0;
        uint64_t frames_calling = 0;   // the frames that made any
        uint64_t fewest = UINT64_MAX;  // natives asked in a frame
        uint64_t most = 0;
        std::string named;  // the calls of each frame that made any, for a failure's message
    };

    FrameWatch(GameFixture& game, sim::World& world) : game_(game) {
        game.game->scripts.on_update([this, &world] {
            world.next_frame();
            calls_at_update_end_ = syscalls_.count();
            allocations_at_update_end_ = testing_support::thread_allocations();
            read_calls_at_update_end_ = sim::HostDouble::memory_read_system_calls_on_this_thread();
            world_calls_at_update_end_ = sim::mod_memory_system_calls_on_this_thread();
        });
    }

    // The system calls of the game's thread are counted from now on.
    testing::AssertionResult watch_the_games_thread() {
        bool watched = false;
        game_.game->thread.run_on_thread([&] { watched = syscalls_.watch_calling_thread(); });
        if (watched) return testing::AssertionSuccess();
        return testing::AssertionFailure() << syscalls_.failure();
    }

    // That many frames 50 ms apart, each counted on its own.
    Counts run_frames(testing_support::FakeClock& clock, int frames) {
        Counts counts;
        for (int frame = 0; frame < frames; ++frame) {
            clock.advance(std::chrono::milliseconds(50));
            // The watcher's look, made here so that no frame waits for the watcher's thread.
            if (frame % 10 == 0) marrowick::look_at_owned_file();
            const uint64_t natives = game_.game->natives.timed_calls();
            game_.game->thread.run_on_thread([&] {
                syscalls_.reset();
                syscalls_.start();
                game_.game->scripts.run_frame();
                syscalls_.stop();
                const uint64_t allocated =
                    testing_support::thread_allocations() - allocations_at_update_end_;
                counts.allocations += allocated;
                counts.frames_allocating += allocated > 0 ? 1 : 0;
                // The host's memory reads make system calls of the host's own, and the world's
                // natives read and fill the library's places through the system where the game
                // touches them directly.
                const uint64_t calls =
                    syscalls_.count() - calls_at_update_end_ -
                    (sim::HostDouble::memory_read_system_calls_on_this_thread() -
                     read_calls_at_update_end_) -
                    (sim::mod_memory_system_calls_on_this_thread() - world_calls_at_update_end_) -
                    sanitizer_calls(calls_at_update_end_);
                counts.calls += calls;
                counts.frames_calling += calls > 0 ? 1 : 0;
                if (calls > 0) counts.named += frame_calls(calls_at_update_end_) + "; ";
            });
            const uint64_t asked = game_.game->natives.timed_calls() - natives;
            counts.fewest = std::min(counts.fewest, asked);
            counts.most = std::max(counts.most, asked);
        }
        return counts;
    }

private:
    // The names of the calls counted from the update's end, the host's reads' among them.
    std::string frame_calls(uint64_t from) const {
        const std::vector<long> numbers = syscalls_.numbers();
        std::string named;
        const std::vector<uint64_t> arguments = syscalls_.first_arguments();
        for (size_t i = std::min<uint64_t>(from, numbers.size()); i < numbers.size(); ++i) {
            named += testing_support::syscall_name(numbers[i]);
            // A lock's word, as the offset into the object that holds it when it is a global,
            // for `nm` or `addr2line`.
            if (numbers[i] == SYS_futex && i < arguments.size()) {
                Dl_info found{};
                const auto word = reinterpret_cast<const void*>(arguments[i]);
                if (::dladdr(word, &found) != 0 && found.dli_fbase != nullptr) {
                    named +=
                        fmt::format("({}+{:#x})", found.dli_fname,
                                    arguments[i] - reinterpret_cast<uintptr_t>(found.dli_fbase));
                } else {
                    named += fmt::format("({:#x})", arguments[i]);
                }
            }
            named += " ";
        }
        return named;
    }

    // ThreadSanitizer maps memory of its own for the records it keeps of the program's locks and
    // atomics as they are first met, and AddressSanitizer's allocator maps memory for the
    // allocations it serves: such mappings after the update's end are the sanitizer's, not the
    // library's (whose allocations the frame counts apart). Their own locks wait on futexes when
    // another thread of the process is in them too, which a loaded machine shows now and then; a
    // wait of the library's own shows in the plain builds.
    uint64_t sanitizer_calls(uint64_t from) const {
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
        const std::vector<long> numbers = syscalls_.numbers();
        return static_cast<uint64_t>(std::count_if(
            numbers.begin() + static_cast<ptrdiff_t>(std::min<uint64_t>(from, numbers.size())),
            numbers.end(), [](long number) {
                return number == SYS_mmap || number == SYS_munmap || number == SYS_madvise ||
                       number == SYS_futex;
            }));
#else
        (void)from;
        return 0;
#endif
    }

    GameFixture& game_;
    testing_support::SyscallCounter syscalls_;
    uint64_t calls_at_update_end_ = 0;
    uint64_t allocations_at_update_end_ = 0;
    uint64_t read_calls_at_update_end_ = 0;
    uint64_t world_calls_at_update_end_ = 0;
};

// The shipped tables in the mod folder, Dunmore Lane Bungalow owned, the world's natives and the
// sign's drawables in the game.
void stand_up_shipped_world(GameFixture& game, sim::World& world) {
    std::filesystem::copy(MARROWICK_SOURCE_DIR "/data", game.mod_folder,
                          std::filesystem::copy_options::recursive);
    game.root.write("profile/marrowick-owned.tsv",
                    "# marrowick owned 1: time, key, price, name\n"
                    "1767225600\t1a2b0002\t169600\tDunmore Lane Bungalow\n");
    world.install(game.game->natives);
    world.install_sign_drawables(*game.image, game.game->props);
}

// An interior of the game at the room point, and its zone in the world (12 m square, from 3 m
// below the point to 5 m above); the interior's id.
uint32_t add_the_room_interior(GameFixture& game, sim::World& world,
                               const sim::Vector3& room_point) {
    sim::PoolInterior room;
    room.position = room_point;
    const uint32_t interior = game.game->interiors.add(room);
    world.interiors.push_back({{room_point.x - 6, room_point.y - 6, room_point.z - 3},
                               {room_point.x + 6, room_point.y + 6, room_point.z + 5},
                               interior});
    return interior;
}

// The player's money, the native table, and the library started with its tick installed; from
// then on the doubles keep no records (they would allocate) and the natives are timed.
testing::AssertionResult start_the_library(GameFixture& game, sim::World& world) {
    world.inventories.inventory_of = {{sim::kFirstProtagonist, 0x51a0}};
    world.inventories.open_accounts(0x51a0, 1000);
    game.write_natives();
    if (!marrowick::claim_host(&game.host.table())) {
        return testing::AssertionFailure() << "the host slot is taken";
    }
    marrowick::start_up(game.mod_folder);
    if (!game.host.has_logged("script tick installed: runs after the game's script update")) {
        return testing::AssertionFailure() << "start-up did not install the tick";
    }
    game.game->natives.set_recording(false);
    world.drawables.recording = false;
    game.game->natives.set_timing(true);
    return testing::AssertionSuccess();
}

// A game with the natives that the ticks ask every update (the world's among them).
// The log lines that begin with the prefix, in order.
std::vector<std::string> lines_starting(const GameFixture& game, std::string_view prefix) {
    std::vector<std::string> lines;
    for (const std::string& line : game.host.log_texts()) {
        if (line.starts_with(prefix)) lines.push_back(line);
    }
    return lines;
}

// The game's frames second by second: so many frames, then the clock a second on.
void run_seconds(GameFixture& game, testing_support::FakeClock& clock, int seconds, int frames) {
    for (int second = 0; second < seconds; ++second) {
        game.game->thread.run_frames(frames);
        clock.advance(std::chrono::seconds(1));
    }
}

TEST(TickAll, IdleTicksAllocateNothing) {
    GameFixture game;
    sim::World world;
    world.install(game.game->natives);
    game.game->language.set("fr");
    game.game->natives.set_recording(false);
    ASSERT_TRUE(marrowick::claim_host(&game.host.table()));
    game.write_natives();
    ASSERT_TRUE(marrowick::load_native_table(game.mod_folder, game.image->address()));
    ASSERT_TRUE(marrowick::hook_script_update(game.image->address(), marrowick::tick_all));
    // The double keeps a bounded record of its own calls; run past it first.
    game.game->thread.run_frames(4200);

    uint64_t allocations = 0;
    game.game->thread.run_on_thread([&] {
        testing_support::AllocationCounter counter;
        for (int i = 0; i < 200; ++i)
            game.game->scripts.run_frame();
        allocations = counter.count();
    });
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(game.game->scripts.leaves(), 4400u) << "every frame ran a tick";
}

// The library started over the shipped tables, a profile that owns a home and keeps the saved
// layout of another from an earlier ownership, and the player at the sign of that other, its prop
// standing and its prompt up: over twelve seconds of frames every wired step is due several times
// (the sale scan and Key Lento each second, marking four times a second, the payment poll five
// times, the home tick's outdoor look for the saved home near the player, the map's icons of the
// owned home and the homes for sale compared with those wanted twice), and no frame's tick
// allocates or makes a system call of its own. A home bought afterwards still gets its icon at
// the next comparison.
TEST(TickAll, DueTicksWhereNothingChangesAllocateNothingAndCallTheSystemNever) {
    testing_support::FakeClock clock;
    GameFixture game;
    sim::World world;
    stand_up_shipped_world(game, world);
    game.root.write("profile/marrowick-layout.tsv",
                    "# marrowick layout 2\n"
                    "home\t1a2b0001\t1767225600\t1\t0\t0\n"
                    "piece\t-1193.5\t-331\t39.6\tffffffff\t0000000085a0bcc1\t-1192\t-330.5"
                    "\t38.7\t0\t0\tmove\t-1191\t-330.5\t38.7\t90\n"
                    "end\n");
    FrameWatch watch(game, world);
    // One of the game's scripts, in whose context the sign's object is made.
    game.game->creation.set_object_script();
    ASSERT_TRUE(start_the_library(game, world));

    // The sale scan wants the sign, the props tick loads its textures and stands its object, and
    // the next scan puts the prompt up.
    const marrowick::SaleSign sign{0x1a2b0001, -1203.5f, -331.25f, 37.6f, 215.5f};
    const marrowick::Vector3 front = marrowick::sign_front_point(sign);
    world.entities.player().position = {front.x + 1, front.y, front.z - 0.9f};
    for (int second = 0; second < 20 && world.prompts.live().empty(); ++second) {
        game.game->thread.run_frames(10);
        clock.advance(std::chrono::seconds(1));
    }
    game.game->thread.run_frames(1);
    ASSERT_TRUE(marrowick::is_sign_prop_shown(sign));
    ASSERT_EQ(world.prompts.live().size(), 1u);
    // Past the double's bounded record of the threads it entered, and every step due once.
    game.game->thread.run_frames(4200);
    clock.advance(std::chrono::seconds(1));
    game.game->thread.run_frames(1);

    ASSERT_TRUE(watch.watch_the_games_thread());
    const uint32_t questions = world.prompts.press_questions;
    const uint64_t icon_questions = world.map_icons.existence_questions;
    const size_t icons = world.map_icons.live().size();
    ASSERT_GT(icons, 0u) << "the owned home's and the homes for sale";
    constexpr int kFrames = 240;
    const FrameWatch::Counts counts = watch.run_frames(clock, kFrames);
    EXPECT_EQ(counts.allocations, 0u);
    EXPECT_EQ(counts.calls, 0u) << counts.named;
    EXPECT_TRUE(marrowick::is_sign_prop_shown(sign)) << "the props tick kept the sign";
    EXPECT_EQ(world.prompts.press_questions, questions + kFrames) << "the sale step ran each frame";
    EXPECT_GT(counts.most, counts.fewest) << "the due steps asked the game more than the others";
    EXPECT_GE(world.map_icons.existence_questions, icon_questions + 2 * icons)
        << "the map's icons were compared with those wanted twice";
    EXPECT_EQ(world.map_icons.live().size(), icons);

    // 14 Larkspur Rise bought: its for-sale icon gives way to the owner's.
    auto own_home_icons = [&] {
        size_t count = 0;
        for (const sim::MapIconRecord& icon : world.map_icons.live())
            count += icon.style == marrowick::kOwnHomeIconStyle ? 1 : 0;
        return count;
    };
    ASSERT_EQ(own_home_icons(), 1u);
    game.root.write("profile/marrowick-owned.tsv",
                    "# marrowick owned 1: time, key, price, name\n"
                    "1767225600\t1a2b0002\t169600\tDunmore Lane Bungalow\n"
                    "1767225700\t1a2b0001\t385000\t14 Larkspur Rise\n");
    marrowick::look_at_owned_file();
    clock.advance(std::chrono::seconds(5));
    game.game->thread.run_frames(1);
    EXPECT_EQ(own_home_icons(), 2u);
    EXPECT_EQ(world.map_icons.live().size(), icons);
}

// The same profile with the player standing inside the owned home's room (Dunmore Lane of the
// shipped tables, its interior at the lot's room point): the home state's slow step and the
// lamps ask whose home it is at their due times, each answered from the kept read of the owned
// file, and no frame's tick allocates or makes a system call of its own.
TEST(TickAll, DueTicksInsideAnOwnedHomeAllocateNothingAndCallTheSystemNever) {
    constexpr marrowick::PropertyKey kBungalow = 0x1a2b0002;
    constexpr sim::Vector3 kRoomPoint{322.0f, 1770.0f, 13.4f};  // its room row in lots.tsv
    testing_support::FakeClock clock;
    GameFixture game;
    sim::World world;
    stand_up_shipped_world(game, world);
    add_the_room_interior(game, world, kRoomPoint);
    world.player_interior_by_zones = true;
    world.entities.player().position = {kRoomPoint.x + 1, kRoomPoint.y - 1, kRoomPoint.z};
    // The player is the first protagonist with his inventory, so that the fixtures' probe finds
    // whom it asks for.
    world.inventories.inventory_of[sim::kFirstProtagonist] = 0x51a7e;
    world.entities.player().model = 0x9b22dd8f;
    FrameWatch watch(game, world);
    ASSERT_TRUE(start_the_library(game, world));

    // Past the double's bounded record of the threads it entered, every step due once, and the
    // map's icons compared once.
    run_seconds(game, clock, 3, 1400);
    clock.advance(std::chrono::seconds(5));
    game.game->thread.run_frames(1);
    bool noticed = false;
    ASSERT_TRUE(marrowick::with_home_state([&](marrowick::HomeState& state) {
        noticed = std::find(state.noticed_keys.begin(), state.noticed_keys.end(), kBungalow) !=
                  state.noticed_keys.end();
    }));
    ASSERT_TRUE(noticed) << "the home state found the player inside the owned home";

    ASSERT_TRUE(watch.watch_the_games_thread());
    constexpr int kFrames = 80;
    const FrameWatch::Counts counts = watch.run_frames(clock, kFrames);
    EXPECT_EQ(counts.allocations, 0u);
    EXPECT_EQ(counts.calls, 0u) << counts.named;
    EXPECT_GT(counts.most, counts.fewest) << "the due steps asked the game more than the others";
}

// The same profile with the goat of its farm file standing in the Bungalow's yard, made by one of
// the game's scripts and verified: its record is looked at every second (the owner, the farm
// file's watched read, the kept read of the owned file, its lot, its calm) and no frame's tick
// allocates or makes a system call of its own while its next idle action is not due.
TEST(TickAll, DueTicksWithAFarmAnimalInTheYardAllocateNothingAndCallTheSystemNever) {
    testing_support::FakeClock clock;
    GameFixture game;
    sim::World world;
    stand_up_shipped_world(game, world);
    game.root.write("profile/marrowick-farm.tsv",
                    "farm1\t00000000000000000000000000000007\t1a2b0002\t1767225600\t169600\t"
                    "cafd90900985bff8\tnative\tBilly\t317.00 1777.00 12.70\n");
    sim::GameCreation& creation = game.game->creation;
    creation.set_scripts({creation.make_thread_block(
        creation.make_program({sim::TypeRange{{sim::creation::kPetTaskType}}}))});
    world.probes.ground_z = 12.7f;
    world.entities.player().position = {317, 1770, 13.7f};
    FrameWatch watch(game, world);
    ASSERT_TRUE(start_the_library(game, world));

    auto verified = [] {
        marrowick::PetsTable& table = marrowick::pets_table();
        std::lock_guard lock(table.mutex);
        return table.records.size() == 1 && table.records[0].state == marrowick::PetState::Verified;
    };
    for (int second = 0; second < 10 && !verified(); ++second) {
        game.game->thread.run_frames(20);
        clock.advance(std::chrono::seconds(1));
    }
    ASSERT_TRUE(verified()) << "the goat was made and verified";
    {
        marrowick::PetsTable& table = marrowick::pets_table();
        std::lock_guard lock(table.mutex);
        table.records[0].next_idle = marrowick::now() + std::chrono::hours(1);
    }
    // Past the double's bounded record of the threads it entered, and every step due once.
    run_seconds(game, clock, 3, 1400);
    game.game->thread.run_frames(1);

    ASSERT_TRUE(watch.watch_the_games_thread());
    constexpr int kFrames = 240;
    const FrameWatch::Counts counts = watch.run_frames(clock, kFrames);
    EXPECT_EQ(counts.allocations, 0u);
    EXPECT_EQ(counts.calls, 0u) << counts.named;
    EXPECT_TRUE(verified()) << "the goat stayed";
    EXPECT_GT(counts.most, counts.fewest)
        << "the goat's checks asked the game more than the others";
}

// The same home, where people may stay, with the partner standing beside the player in its room
// and three peds that the game set there: one on the lot taken into the owner's group, one of the
// law left, and one in the room of a kind that is left alone. Once those are decided, each run of
// the occupants (every second) asks the game about every ped near the player again and keeps the
// taken one calm, and no frame's tick allocates or makes a system call of its own.
TEST(TickAll, DueTicksInsideAnOwnedHomeWithThePartnerAndItsPedsAllocateNothing) {
    constexpr sim::Vector3 kRoomPoint{322.0f, 1770.0f, 13.4f};
    testing_support::FakeClock clock;
    GameFixture game;
    sim::World world;
    stand_up_shipped_world(game, world);
    {
        std::ofstream lots(game.mod_folder + "/lots.tsv", std::ios::app);
        ASSERT_TRUE(lots) << "the shipped lots table is in the mod folder";
        lots << "1a2b0002\tpeople\tstay\n";
    }
    const uint32_t interior = add_the_room_interior(game, world, kRoomPoint);
    world.player_interior_by_zones = true;
    world.entities.player().position = {kRoomPoint.x + 1, kRoomPoint.y - 1, kRoomPoint.z};
    world.entities.player().relationship_group = 0x6f3e1100;
    world.inventories.inventory_of[sim::kFirstProtagonist] = 0x51a7e;
    world.entities.player().model = 0x9b22dd8f;
    auto add_ped = [&](const sim::Vector3& at, uint32_t population, uint32_t group) {
        sim::Entity ped;
        ped.model = 0x6a00000000c0ffee;
        ped.position = at;
        ped.population = population;
        ped.relationship_group = group;
        ped.ped_flag = true;
        return world.entities.add(ped).handle;
    };
    const sim::EntityHandle partner =
        add_ped({kRoomPoint.x - 1, kRoomPoint.y + 1, kRoomPoint.z}, 4, 0xabcd);
    world.entities.find(partner)->interior = interior;
    world.entities.player_group = {partner.index, partner.tag};
    const sim::EntityHandle taken = add_ped({330.0f, 1788.0f, 12.8f}, 4, 0xabcd);
    add_ped({305.0f, 1765.0f, 12.6f}, 4, 0xa49e591c);
    const sim::EntityHandle resident = add_ped({318.0f, 1772.0f, kRoomPoint.z}, 7, 0xabcd);
    world.entities.find(resident)->interior = interior;
    FrameWatch watch(game, world);
    ASSERT_TRUE(start_the_library(game, world));

    run_seconds(game, clock, 3, 1400);
    clock.advance(std::chrono::seconds(5));
    game.game->thread.run_frames(1);
    const std::vector<std::string> decided = lines_starting(game, "occupants: ");
    ASSERT_EQ(decided.size(), 2u) << testing::PrintToString(decided);
    ASSERT_EQ(world.entities.find(taken)->relationship_group, 0x6f3e1100u);

    ASSERT_TRUE(watch.watch_the_games_thread());
    const FrameWatch::Counts counts = watch.run_frames(clock, 200);
    EXPECT_EQ(counts.allocations, 0u) << counts.frames_allocating << " frames allocated";
    EXPECT_EQ(counts.calls, 0u) << counts.named;
    EXPECT_EQ(lines_starting(game, "occupants: "), decided);
    EXPECT_TRUE(world.entities.find(taken)->blocking_events);
    EXPECT_EQ(world.entities.find(partner)->relationship_group, 0xabcdu);
    EXPECT_EQ(world.entities.find(resident)->relationship_group, 0xabcdu);
}

// The partner file chooses the owned home, and the partner (the second protagonist, a ped of the
// story script) stands beside the player in its room while the player keeps walking about his
// room: twice a second the partner's tick passes its gates and asks the game whether the two
// stand there together and idle, and no frame's tick allocates or makes a system call of its own.
TEST(TickAll, DueTicksInsideTheChosenHomeWithThePartnerBesideThePlayerAllocateNothing) {
    constexpr sim::Vector3 kRoomPoint{322.0f, 1770.0f, 13.4f};
    testing_support::FakeClock clock;
    GameFixture game;
    sim::World world;
    stand_up_shipped_world(game, world);
    game.root.write("profile/marrowick-partner.tsv",
                    "# marrowick partner 1\n1a2b0002\t1767225600\t169600\n");
    const uint32_t interior = add_the_room_interior(game, world, kRoomPoint);
    world.entities.rooms.push_back({{kRoomPoint.x - 6, kRoomPoint.y - 6, kRoomPoint.z - 3},
                                    {kRoomPoint.x + 6, kRoomPoint.y + 6, kRoomPoint.z + 5},
                                    3});
    world.player_interior_by_zones = true;
    world.entities.player().position = {kRoomPoint.x + 1, kRoomPoint.y - 1, kRoomPoint.z};
    world.inventories.inventory_of[sim::kFirstProtagonist] = 0x51a7e;
    world.inventories.partner = sim::kSecondProtagonist;
    world.entities.player().model = 0x9b22dd8f;
    world.entities.player().moving = true;
    auto character = [&](uint32_t id) {
        sim::Entity entity;
        entity.type = 9;
        entity.present = false;
        entity.character_id = id;
        const sim::EntityHandle handle = world.entities.add(entity).handle;
        return std::array<uint64_t, 2>{handle.index, handle.tag};
    };
    world.entities.player().group = character(sim::kFirstProtagonist);
    sim::Entity ped;
    ped.position = {kRoomPoint.x - 1, kRoomPoint.y + 1, kRoomPoint.z};
    ped.interior = interior;
    ped.population = 8;
    ped.group = character(sim::kSecondProtagonist);
    const sim::EntityHandle partner = world.entities.add(ped).handle;
    world.entities.player_group = {partner.index, partner.tag};
    FrameWatch watch(game, world);
    ASSERT_TRUE(start_the_library(game, world));

    run_seconds(game, clock, 3, 1400);
    game.game->natives.set_recording(true);
    clock.advance(std::chrono::seconds(5));
    game.game->thread.run_frames(1);
    game.game->natives.set_recording(false);
    ASSERT_THAT(game.game->natives.calls_of(sim::native::kPedsTogether.hash), testing::SizeIs(1))
        << "the partner's tick asked about the pair";

    ASSERT_TRUE(watch.watch_the_games_thread());
    const FrameWatch::Counts counts = watch.run_frames(clock, 200);
    EXPECT_EQ(counts.allocations, 0u) << counts.frames_allocating << " frames allocated";
    EXPECT_EQ(counts.calls, 0u) << counts.named;
    EXPECT_THAT(world.entities.chair_walks, testing::IsEmpty());
}

// The owner of Ridgeview Lock-Up of the shipped tables (its receipt held, its slot in the game's
// property table in use) waits in his vehicle beside the bay at its door, the ground a metre
// below the bay: the bay is marked and painted once, and then, while the marking steps four times
// a second and looks for the player's garages at each step, no frame's tick allocates or makes a
// system call of its own, and nothing is painted or logged again.
TEST(TickAll, DueTicksBesideAnOwnedGarageAllocateNothingAndPaintItsBayOnce) {
    constexpr marrowick::PropertyKey kLockUp = 0x1a2b0003;
    const std::string bay = "marking: the spot of 1a2b0003 at -88.0 612.0 205.3: ";
    testing_support::FakeClock clock;
    GameFixture game;
    sim::World world;
    stand_up_shipped_world(game, world);
    const sim::ShippedPlace& garage = sim::shipped_place(kLockUp);
    game.game->sites.set_property_slots({sim::make_property_slot(garage.item, 0)}, 1, 8);
    world.probes.ground_z = 204.3f;
    const sim::Vector3 beside{-88.0f, 621.0f, 205.3f};  // 9 m from the bay's centre, outside it
    world.entities.player().position = beside;
    world.entities.add_player_vehicle(beside);
    FrameWatch watch(game, world);
    ASSERT_TRUE(start_the_library(game, world));
    world.inventories.add(0x51a0, {sim::make_guid(7), garage.item, 0, {}, 0, 1});

    auto bay_lines = [&] {
        std::vector<std::string> lines;
        for (const std::string& line : game.host.log_texts()) {
            if (line.starts_with(bay)) lines.push_back(line);
        }
        return lines;
    };
    // Past the double's bounded record of the threads it entered, the bay marked and painted.
    run_seconds(game, clock, 4, 1100);
    game.game->thread.run_frames(1);
    const std::vector<std::string> painted = {
        bay + "marked with 8 strokes", bay + "painted as free, the game took 8 of its 8 strokes"};
    ASSERT_EQ(bay_lines(), painted);
    ASSERT_EQ(world.decals.made.size(), 8u);

    // Twenty seconds of frames: longer than any wait of the marking's for a painting.
    ASSERT_TRUE(watch.watch_the_games_thread());
    const FrameWatch::Counts counts = watch.run_frames(clock, 400);
    EXPECT_EQ(counts.allocations, 0u) << counts.frames_allocating << " frames allocated";
    EXPECT_EQ(counts.calls, 0u) << counts.named;
    EXPECT_GT(counts.most, counts.fewest) << "the due steps asked the game more than the others";
    EXPECT_EQ(bay_lines(), painted);
    EXPECT_EQ(world.decals.made.size(), 8u) << "painted once";
    EXPECT_EQ(world.decals.live().size(), 8u);
}

// The shipped world with the player on foot at `player`, near the carport of Dunmore Lane
// Bungalow, whose bay holds his car.
sim::Entity& stand_by_the_bungalows_car(GameFixture& game, sim::World& world,
                                        const sim::Vector3& player) {
    stand_up_shipped_world(game, world);
    world.probes.ground_z = 11.6f;
    world.entities.player().position = player;
    return world.entities.add_player_vehicle({312.0f, 1780.4f, 12.6f});
}

// Beside the carport of Dunmore Lane Bungalow, which the player owns: his car stands in the
// carport's bay and a car with someone at its wheel on the lot. Once the cars tick has looked at
// both and left them, each of its runs (every second) asks the game for the owned grounds, the
// vehicles near the player and the parked ones, and finds nothing to do: those runs neither
// allocate nor call the system.
TEST(TickAll, DueTicksBesideAnOwnedCarportWithItsCarParkedAllocateNothingAndCallTheSystemNever) {
    testing_support::FakeClock clock;
    GameFixture game;
    sim::World world;
    sim::Entity& car = stand_by_the_bungalows_car(game, world, {318.0f, 1786.0f, 12.9f});
    const sim::EntityHandle driver = world.entities.add(sim::Entity{}).handle;
    world.entities.add_parked_car({305.0f, 1770.0f, 12.6f}, 0x77a0000012345678).owner_script = {
        driver.index, driver.tag};
    FrameWatch watch(game, world);
    ASSERT_TRUE(start_the_library(game, world));

    // Past the double's bounded record of the threads it entered, both cars judged and left.
    run_seconds(game, clock, 8, 1100);
    game.game->thread.run_frames(1);
    const std::vector<std::string> left = lines_starting(game, "cars: ");
    ASSERT_EQ(left.size(), 2u) << testing::PrintToString(left);

    ASSERT_TRUE(watch.watch_the_games_thread());
    const FrameWatch::Counts counts = watch.run_frames(clock, 200);
    EXPECT_EQ(counts.allocations, 0u) << counts.frames_allocating << " frames allocated";
    EXPECT_EQ(counts.calls, 0u) << counts.named;
    EXPECT_GT(counts.most, counts.fewest) << "the due steps asked the game more than the others";
    EXPECT_EQ(lines_starting(game, "cars: "), left);
    EXPECT_FALSE(world.entities.find(car.handle)->deleted);
}

// Beside the carport of Dunmore Lane Bungalow: the player got out of his car in the carport's
// bay and walked 6 m away, so the parking tick saved it there (the writer wrote the row). From
// then on each run of the parking tick (every second) finds the saved car standing in its bay
// and nothing to do: those runs neither allocate nor call the system.
TEST(TickAll, DueTicksWithTheCarSavedInItsBayAllocateNothingAndCallTheSystemNever) {
    testing_support::FakeClock clock;
    GameFixture game;
    sim::World world;
    sim::Entity& car = stand_by_the_bungalows_car(game, world, {312.0f, 1786.4f, 12.9f});
    car.model = 0x77a0000012345678;
    car.mod_items = {0x11, 0x22};
    car.owner_script = {};
    car.last_driver = world.entities.player().handle;
    FrameWatch watch(game, world);
    ASSERT_TRUE(start_the_library(game, world));

    run_seconds(game, clock, 8, 1100);
    game.game->thread.run_frames(1);
    marrowick::wait_for_writer();
    const std::vector<std::string> saved = lines_starting(game, "parking: ");
    ASSERT_EQ(std::count_if(saved.begin(), saved.end(),
                            [](const std::string& line) {
                                return line.find("(no inventory link): written in") !=
                                       std::string::npos;
                            }),
              1)
        << testing::PrintToString(saved);
    const std::string parked =
        testing_support::read_text(game.save_folder + "/marrowick-parked.tsv");
    ASSERT_NE(parked.find("\t1a2b0002\t77a0000012345678\t312.00\t1780.40\t12.60\t"),
              std::string::npos)
        << parked;

    ASSERT_TRUE(watch.watch_the_games_thread());
    const FrameWatch::Counts counts = watch.run_frames(clock, 200);
    EXPECT_EQ(counts.allocations, 0u) << counts.frames_allocating << " frames allocated";
    EXPECT_EQ(counts.calls, 0u) << counts.named;
    EXPECT_GT(counts.most, counts.fewest) << "the due steps asked the game more than the others";
    EXPECT_EQ(lines_starting(game, "parking: "), saved);
    EXPECT_FALSE(world.entities.find(car.handle)->deleted);
}

// Where the player spends his time: 14 Larkspur Rise of the shipped tables owned, with its doors,
// its lamps with their lights and switch, its three pieces, and a saved layout that moves its
// armchair, the player standing in its room. Over 300 frames in each place (in the room, with
// the editor open, with the directory open) every slow step is due many times (the home state's
// re-entry of the saved layout, the editor's camera fit and rescan, the doors' and the lamps'
// passes, the directory's checks), and no frame's tick allocates or makes a system call of its
// own.
class TickAllInTheRise : public testing::Test {
protected:
    static constexpr marrowick::PropertyKey kRise = 0x1a2b0001;
    static constexpr int kFrames = 300;

    void SetUp() override {
        testing_support::stand_up_shipped_rise(game, world, MARROWICK_SOURCE_DIR "/data", true);
        world.install_gym(*game.image, game.game->natives);
        // The armchair (built at the room point + (1.5, 0.5, -0.9), of the interior's own list)
        // moved a metre along +x and turned.
        game.root.write("profile/marrowick-layout.tsv",
                        "# marrowick layout 2\n"
                        "home\t1a2b0001\t1767225600\t1\t0\t0\n"
                        "piece\t-1193.5\t-331\t39.6\tffffffff\t0000000085a0bcc1\t-1192\t-330.5"
                        "\t38.7\t0\t0\tmove\t-1191\t-330.5\t38.7\t90\n" +
                            added_rows() + "end\n");
        world.entities.player().position = room();
        // The player is the first protagonist with his inventory, as in every game played.
        world.inventories.inventory_of[sim::kFirstProtagonist] = 0x51a7e;
        world.entities.player().model = 0x9b22dd8f;
        watch.emplace(game, world);
        game.game->creation.set_object_script();
        ASSERT_TRUE(start_the_library(game, world));
        ASSERT_TRUE(game.host.has_logged("home: 1 saved layouts in " + game.save_folder +
                                         ", home editor ready"));
        // From here on only the test moves the clock: the panels' workers wait without pushing it
        // past the steps' deadlines.
        clock.hold_time_in_sleeps(true);
        // Past the double's bounded record of the threads it entered, and every step due once.
        for (int second = 0; second < 3; ++second) {
            game.game->thread.run_frames(1400);
            clock.advance(std::chrono::seconds(1));
        }
        clock.advance(std::chrono::seconds(5));
        game.game->thread.run_frames(1);
        ASSERT_TRUE(is_in_the_saved_home()) << "the home state entered the saved layout's home";
        ASSERT_TRUE(has_logged_start("home: 1a2b0001 replay confirmed"));
    }

    // The pieces that the owner added to the saved layout, as its rows.
    virtual std::string added_rows() const { return ""; }
    virtual size_t saved_rows() const { return 1; }
    bool has_logged_start(const std::string& start) const {
        const std::vector<std::string> lines = game.host.log_texts();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.starts_with(start); });
    }
    // The home state's log lines, for a failure's message.
    std::string home_lines() const {
        std::string lines;
        for (const std::string& line : game.host.log_texts()) {
            if (line.starts_with("home: ")) lines += line + "\n";
        }
        return lines;
    }
    sim::Vector3 room() const { return sim::shipped_place(kRise).rooms.at(0); }
    // The Rise's fixtures stood up in its interior, over the floor below its room point; the
    // one of the model among them, or none.
    const sim::Entity* stand_up_fixtures_and_find(uint64_t model) {
        sim::ShippedInterior rise{kRise, room(), 0, 0};
        for (const sim::InteriorZone& zone : world.interiors) {
            if (room().x >= zone.minimum.x && room().x <= zone.maximum.x &&
                room().y >= zone.minimum.y && room().y <= zone.maximum.y) {
                rise.interior = zone.id;
            }
        }
        EXPECT_NE(rise.interior, 0u) << "the Rise's room lies in no interior";
        const std::vector<sim::EntityHandle> fixtures =
            sim::add_home_fixtures(world, game.game->interiors, rise);
        world.probes.ground_z = room().z - sim::kFloorBelowRoomPoint;
        for (const sim::EntityHandle& handle : fixtures) {
            const sim::Entity* entity = world.entities.find(handle);
            if (entity != nullptr && entity->model_hash == model) return entity;
        }
        return nullptr;
    }
    // The fixtures' log lines, for a failure's message.
    std::string fixture_lines() const {
        std::string lines;
        for (const std::string& line : game.host.log_texts()) {
            if (line.starts_with("fixtures: ")) lines += line + "\n";
        }
        return lines;
    }
    // The player noticed inside the owned home, and its visit entered with the saved layout.
    bool is_in_the_saved_home() {
        bool entered = false;
        EXPECT_TRUE(marrowick::with_home_state([&](marrowick::HomeState& state) {
            entered = std::find(state.noticed_keys.begin(), state.noticed_keys.end(), kRise) !=
                          state.noticed_keys.end() &&
                      state.visit && state.visit->key == kRise &&
                      state.layout.rows.size() == saved_rows();
        }));
        return entered;
    }
    // Frames 50 ms apart until `done` holds, at most `frames` of them.
    bool frames_until(const std::function<bool()>& done, int frames = 200) {
        for (int frame = 0; frame < frames && !done(); ++frame) {
            clock.advance(std::chrono::milliseconds(50));
            game.game->thread.run_frames(1);
        }
        return done();
    }
    void press_editor_key() {
        game.host.set_key_down('H', true);
        frames_until([] { return false; }, 2);
        game.host.set_key_down('H', false);
        frames_until([] { return false; }, 2);
    }
    // The frames of one place, counted, after a few frames that let each step settle there.
    FrameWatch::Counts count_frames() {
        frames_until([] { return false; }, 60);
        EXPECT_TRUE(watch->watch_the_games_thread());
        const FrameWatch::Counts counts = watch->run_frames(clock, kFrames);
        EXPECT_GT(counts.most, counts.fewest)
            << "the due steps asked the game more than the others";
        return counts;
    }
    // Like the host double, the clock outlives the test: the editor's and the directory's panel
    // workers may still read it until the process ends.
    testing_support::FakeClock& clock = *new testing_support::FakeClock();
    GameFixture game;
    sim::World world;
    // Made after the Rise stands, since the world's frames then follow the watch's hook.
    std::optional<FrameWatch> watch;
};

// The home state's re-entry of the saved layout rescans the room every 850 ms, and the open
// editor's rescan runs every 2 s: each reads the interior into the storage that the world keeps
// and installs nothing when the room is as before, so no frame allocates.
TEST_F(TickAllInTheRise, TicksInTheRoomAllocateNothingAndCallTheSystemNever) {
    const FrameWatch::Counts counts = count_frames();
    EXPECT_EQ(counts.allocations, 0u) << counts.frames_allocating << " frames allocated";
    EXPECT_EQ(counts.calls, 0u) << counts.named;
    EXPECT_TRUE(is_in_the_saved_home());
}

// The Rise with an exercise bike that the owner placed in its room: the gym's
// detours are in place, and its tick asks nothing while no workout runs.
class TickAllInTheRiseWithGymPieces : public TickAllInTheRise {
protected:
    std::string added_rows() const override {
        return "add\t71\t-1193.5\t-331\t39.6\t851692f791f98f22\t-1192\t-330\t39.6\t90\n";
    }
    size_t saved_rows() const override { return 2; }
};

TEST_F(TickAllInTheRiseWithGymPieces,
       TicksBesideTheStandingGymPiecesAllocateNothingAndCallTheSystemNever) {
    ASSERT_TRUE(frames_until([&] {
        for (const sim::Entity& entity : world.entities.all()) {
            if (entity.model_hash == 0x851692f791f98f22 && entity.present) return true;
        }
        return false;
    })) << home_lines();
    ASSERT_FALSE(has_logged_start("gym: placed equipment unavailable"));
    const FrameWatch::Counts counts = count_frames();
    EXPECT_EQ(counts.allocations, 0u) << counts.frames_allocating << " frames allocated";
    EXPECT_EQ(counts.calls, 0u) << counts.named;
    EXPECT_TRUE(is_in_the_saved_home());
}

// At the shower of the Rise, its prompt offered: the fixtures tick asks the game each frame
// whether the prompt was pressed, and its probe every 0.3 s finds the same shower, so that the
// prompt stays and nothing else changes.
TEST_F(TickAllInTheRise, TicksAtAFixtureWithItsPromptOfferedCallTheSystemNever) {
    // The home has its fixtures.
    const sim::Entity* shower = stand_up_fixtures_and_find(0x8ab599a425f7f1dc);
    ASSERT_NE(shower, nullptr);
    // 1.4 m from the shower along its side, facing it (as the probe's tests stand).
    const float c = std::cos(shower->heading), s = std::sin(shower->heading);
    const sim::Vector3 at{shower->position.x - 1.4f * c, shower->position.y - 1.4f * s,
                          shower->position.z + 1.0f};
    const float heading_degrees = -90.0f;
    world.entities.player().position = at;
    world.entities.player().heading = heading_degrees * 3.14159265f / 180.0f;
    world.camera.at = {at.x, at.y, at.z + 0.6f};
    world.camera.heading = heading_degrees;
    ASSERT_TRUE(frames_until([&] { return has_logged_start("fixtures: offered Take a shower "); }))
        << fixture_lines();
    ASSERT_EQ(world.prompts.live().size(), 1u);
    const size_t made = world.prompts.made.size();
    const uint32_t questions = world.prompts.press_questions;
    const FrameWatch::Counts counts = count_frames();
    // The piece scan every 850 ms and the probe every 0.3 s find the room and the shower as they
    // were, and every frame asks whether the prompt was pressed: no frame calls the system, and
    // only a few of the probe's frames allocate.
    constexpr uint64_t kProbeFrames = kFrames * 50 / 300 + 1;
    EXPECT_LE(counts.frames_allocating, kProbeFrames / 5) << counts.allocations;
    EXPECT_EQ(counts.calls, 0u) << counts.named;
    EXPECT_EQ(world.prompts.made.size(), made) << "the prompt stayed up, not offered again";
    EXPECT_EQ(world.prompts.live().size(), 1u);
    EXPECT_GE(world.prompts.press_questions - questions, static_cast<uint32_t>(kFrames));
}

// By the bed of the Rise, its prompt offered and the alarm chooser closed: the same as at the
// shower, and the chooser asks nothing of the game until the prompt is pressed.
TEST_F(TickAllInTheRise, TicksByTheBedWithItsPromptOfferedCallTheSystemNever) {
    const sim::Entity* bed = stand_up_fixtures_and_find(0x7466528906fcf17c);
    ASSERT_NE(bed, nullptr);
    // At the bed's side by its mattress, facing it.
    const float c = std::cos(bed->heading), s = std::sin(bed->heading);
    const sim::Vector3 at{bed->position.x + 1.24f * c + 1.08f * s,
                          bed->position.y + 1.24f * s - 1.08f * c, bed->position.z + 1.0f};
    const float heading_degrees = bed->heading * 180.0f / 3.14159265f + 180.0f;
    world.entities.player().position = at;
    world.entities.player().heading = heading_degrees * 3.14159265f / 180.0f;
    world.camera.at = {at.x, at.y, at.z + 0.6f};
    world.camera.heading = heading_degrees;
    ASSERT_TRUE(frames_until([&] { return has_logged_start("fixtures: offered Sleep "); }))
        << fixture_lines();
    ASSERT_EQ(world.prompts.live().size(), 1u);
    const size_t made = world.prompts.made.size();
    const FrameWatch::Counts counts = count_frames();
    constexpr uint64_t kProbeFrames = kFrames * 50 / 300 + 1;
    EXPECT_LE(counts.frames_allocating, kProbeFrames / 5) << counts.allocations;
    EXPECT_EQ(counts.calls, 0u) << counts.named;
    EXPECT_EQ(world.prompts.made.size(), made) << "the prompt stayed up, not offered again";
    EXPECT_EQ(world.prompts.live().size(), 1u);
}

TEST_F(TickAllInTheRise, TicksWithTheEditorOpenAllocateNothingAndCallTheSystemNever) {
    press_editor_key();
    ASSERT_TRUE(frames_until([&] {
        return marrowick::is_home_editor_open() && has_logged_start("home: opened 1a2b0001, ");
    })) << home_lines();
    const FrameWatch::Counts counts = count_frames();
    EXPECT_EQ(counts.allocations, 0u) << counts.frames_allocating << " frames allocated";
    EXPECT_EQ(counts.calls, 0u) << counts.named;
    EXPECT_TRUE(marrowick::is_home_editor_open()) << "the editor stayed open";
}

TEST_F(TickAllInTheRise, TicksWithTheDirectoryOpenAllocateNothingAndCallTheSystemNever) {
    world.gates.pause_menu = true;
    marrowick::select_directory();
    ASSERT_TRUE(frames_until([&] { return has_logged_start("directory: opened, "); }));
    const FrameWatch::Counts counts = count_frames();
    EXPECT_EQ(counts.allocations, 0u);
    EXPECT_EQ(counts.calls, 0u) << counts.named;
    EXPECT_FALSE(has_logged_start("directory: closed")) << "the directory stayed open";
}

TEST(TickAll, WithoutANativeTableEveryStepStillRuns) {
    GameFixture game;
    ASSERT_TRUE(marrowick::claim_host(&game.host.table()));
    ASSERT_TRUE(marrowick::hook_script_update(game.image->address(), marrowick::tick_all));
    game.game->thread.run_frames(3);
    EXPECT_TRUE(
        game.host.has_logged("language: no native table is loaded; Marrowick stays in English"));
    EXPECT_EQ(game.game->scripts.leaves(), 3u);
}

// Both payments are confirmed by the money falling, so the furniture bill, which the home tick
// drives while the player is in free roam, asks nothing while a purchase waits for its fall, and
// pays once the purchase has ended.
class TickAllPayments : public testing_support::WorldTest {
protected:
    TickAllPayments() {
        ::setenv(marrowick::pick_data_dir_variable().c_str(), game.save_folder.c_str(), 1);
        std::filesystem::create_directories(game.save_folder);
        world.follow_frames(game.game->scripts);
        world.inventories.inventory_of = {{sim::kFirstProtagonist, kPayer}};
        world.inventories.open_accounts(kPayer, 1000);
        tables.write("catalogue.tsv", "# marrowick catalogue 2\n");
        tables.write("listings.tsv",
                     "# marrowick listings 1\n1a2b0001\t5\t0\t1\t2\t3\t500\tRise\n");
        tables.write("safehouses.tsv", "# marrowick safehouses 1\n");
    }
    ~TickAllPayments() override { ::unsetenv(marrowick::pick_data_dir_variable().c_str()); }
    void SetUp() override {
        ASSERT_TRUE(marrowick::load_settings());
        ASSERT_TRUE(marrowick::load_catalogue(tables.path(), tables.path()));
        ASSERT_TRUE(marrowick::open_purchase_ledger(game.save_folder));
        marrowick::set_ledger_path(game.save_folder);
        // The home state opens the bill for the save folder; its tick pays it.
        marrowick::init_home(game.image->address(), game.mod_folder, {});
    }
    std::vector<uint32_t> amounts_asked() const {
        std::vector<uint32_t> amounts;
        for (const sim::SpendRecord& spend : world.inventories.spends)
            amounts.push_back(spend.amount);
        return amounts;
    }

    static constexpr uint64_t kPayer = 0x1100;
    testing_support::FakeClock clock;
    testing_support::TempDir tables;
};

TEST_F(TickAllPayments, TheBillWaitsWhileAPurchaseIsUnderWay) {
    world.inventories.spend_timing = {0, true};  // the game loses the purchase's request
    run([] { marrowick::tick_all(); });
    run([] {
        auto bought = marrowick::buy_listing(0x1a2b0001, {}, marrowick::ReviewAnswer::None);
        ASSERT_TRUE(bought) << bought.error();
    });
    ASSERT_TRUE(marrowick::is_purchase_under_way());
    // The game is asked to pay at the poll after the writer has the "asked to pay" line.
    marrowick::wait_for_writer();
    run([] { marrowick::poll_purchase(); });
    ASSERT_EQ(amounts_asked(), std::vector<uint32_t>{500});
    world.inventories.spend_timing = {0, false};
    marrowick::add_furniture_charge(game.save_folder, 0x1a2b0001, "Rise", 120);
    // Each tick after the writer answered what the one before handed it.
    for (int tick = 0; tick < 40 && marrowick::is_purchase_under_way(); ++tick) {
        clock.advance(std::chrono::milliseconds(200));
        marrowick::wait_for_writer();
        run([] { marrowick::tick_all(); });
        ASSERT_EQ(amounts_asked(), std::vector<uint32_t>{500}) << "tick " << tick;
    }
    for (int tick = 0; tick < 60 && amounts_asked().size() < 2; ++tick) {
        clock.advance(std::chrono::milliseconds(200));
        marrowick::wait_for_writer();
        run([] { marrowick::tick_all(); });
    }
    EXPECT_EQ(amounts_asked(), (std::vector<uint32_t>{500, 120})) << "paid once it has ended";
}

}  // namespace
