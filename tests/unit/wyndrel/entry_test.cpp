// The entry's checks of the host's tables and what it leaves in the callbacks table.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <future>
#include <new>
#include <string>
#include <vector>

#include "lib/host.hpp"
#include "lib/threads.hpp"
#include "mod/start_up.hpp"
#include "support/fake_clock.hpp"
#include "support/game_fixture.hpp"
#include "wyndrel/callbacks.hpp"
#include "wyndrel/entry.hpp"

namespace {

using ::testing::ElementsAre;
using testing_support::FakeClock;
using testing_support::GameFixture;

// The entry as the library's export calls it, with the real start-up.
uint8_t enter(const marrowick::HostTable* host, marrowick::HostCallbacks* callbacks) {
    // The thread starter is left at its default here; tests that need another starter or another
    // start body call mod_entry themselves.
    return marrowick::mod_entry(host, callbacks, marrowick::run_start_thread);
}

// One row spoils the tables in one way and gives the whole log line expected for it. A plain
// function pointer is enough for spoil because the lambdas below capture nothing.
struct Refusal {
    const char* name;
    void (*spoil)(GameFixture&);
    const char* text;  // null: nothing is logged
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in place of its raw
// bytes.
void PrintTo(const Refusal& value, std::ostream* out) {
    *out << value.name;
}

class EntryRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(EntryRefusal, AnswersZeroAndTellsTheHostOnly) {
    GameFixture game;
    GetParam().spoil(game);
    // The pattern covers the 56 bytes from empty_08 on and leaves the size, which spoil may have
    // set, as it is. Because it is not zero, even a null written into a slot would show in the
    // comparison below.
    std::memset(&game.host.callbacks().empty_08, 0xAB, 56);
    const uint64_t before = game.host.callbacks().empty_08;
    const sim::HostCallbacks table_before = game.host.callbacks();

    EXPECT_EQ(enter(&game.host.table(), &game.host.callbacks()), 0);

    auto log = game.host.log();
    if (GetParam().text == nullptr) {
        EXPECT_TRUE(log.empty());
    } else {
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].text, GetParam().text);
        EXPECT_EQ(log[0].level, 2u);
    }
    // A refused entry must not keep the host claimed, or later code would find a host whose tables
    // were turned down.
    EXPECT_EQ(marrowick::current_host(), nullptr);
    EXPECT_EQ(game.host.callbacks().empty_08, before) << "the callbacks stay untouched";
    EXPECT_EQ(std::memcmp(&game.host.callbacks(), &table_before, sizeof table_before), 0)
        << "not one of the callbacks is filled in";
}

// 0xC3 opens a two-byte sequence whose second byte must lie in 0x80 to 0xBF, and 0x28 does not.
// The array has no terminating NUL, so its size is passed along with it.
const char kNonUtf8[] = {'/', 't', 'm', 'p', '/', char(0xC3), char(0x28)};
// A NUL would cut the folder short at the C library: it counts as a byte that is not UTF-8.
const char kWithNul[] = {'/', 't', 'm', 'p', '\0', '/', 'm', 'o', 'd', 's'};

// The sizes sit one below the accepted ones: 1103 against 1104 and 63 against 64. The test that
// accepts exact sizes covers the other side of both limits.
INSTANTIATE_TEST_SUITE_P(
    Tables, EntryRefusal,
    ::testing::Values(
        Refusal{"Version2", [](GameFixture& g) { g.host.table().interface_version = 2; },
                "Marrowick stopped: Wyndrel's mod interface is version 2, Marrowick's is 1"},
        Refusal{"TableOf1103", [](GameFixture& g) { g.host.table().table_size = 1103; },
                "Marrowick stopped: Wyndrel's host table has 1103 bytes, Marrowick needs 1104 "
                "(interface 1.2)"},
        Refusal{"CallbacksOf63", [](GameFixture& g) { g.host.callbacks().size = 63; },
                "Marrowick stopped: Wyndrel's callbacks table is smaller than interface 1 gives"},
        Refusal{"EmptyFolder", [](GameFixture& g) { g.host.set_mod_folder(""); },
                "Marrowick stopped: Wyndrel gave no folder for the mod"},
        Refusal{"NullFolder", [](GameFixture& g) { g.host.set_mod_folder_bytes(nullptr, 4); },
                "Marrowick stopped: Wyndrel gave no folder for the mod"},
        Refusal{"NonUtf8Folder",
                [](GameFixture& g) { g.host.set_mod_folder_bytes(kNonUtf8, sizeof kNonUtf8); },
                "Marrowick stopped: Wyndrel gave no folder for the mod"},
        Refusal{"FolderWithANul",
                [](GameFixture& g) { g.host.set_mod_folder_bytes(kWithNul, sizeof kWithNul); },
                "Marrowick stopped: Wyndrel gave no folder for the mod"},
        // Several fields wrong at once: the first check in the entry's order answers.
        Refusal{"VersionBeforeTheRest",
                [](GameFixture& g) {
                    // This case and the next two each leave out the check that answered before,
                    // which pins the whole order: version, host table size, callbacks size,
                    // folder.
                    g.host.table().interface_version = 2;
                    g.host.table().table_size = 1103;
                    g.host.callbacks().size = 63;
                    g.host.set_mod_folder("");
                },
                "Marrowick stopped: Wyndrel's mod interface is version 2, Marrowick's is 1"},
        Refusal{"TableBeforeCallbacksAndFolder",
                [](GameFixture& g) {
                    g.host.table().table_size = 1103;
                    g.host.callbacks().size = 63;
                    g.host.set_mod_folder("");
                },
                "Marrowick stopped: Wyndrel's host table has 1103 bytes, Marrowick needs 1104 "
                "(interface 1.2)"},
        Refusal{"CallbacksBeforeFolder",
                [](GameFixture& g) {
                    g.host.callbacks().size = 63;
                    g.host.set_mod_folder("");
                },
                "Marrowick stopped: Wyndrel's callbacks table is smaller than interface 1 gives"},
        Refusal{"VersionWithoutLog",
                [](GameFixture& g) {
                    // The version is wrong as in the first case, but with the log service removed
                    // the line has nowhere to go. The entry must still answer 0 without calling
                    // the service.
                    g.host.table().interface_version = 2;
                    g.host.remove(sim::Service::Log);
                },
                nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Entry, NullTablesAreRefusedSilently) {
    GameFixture game;
    EXPECT_EQ(enter(nullptr, &game.host.callbacks()), 0);
    EXPECT_EQ(enter(&game.host.table(), nullptr), 0);
    // Nothing is logged even when the callbacks table alone is null and the host table, with its
    // log, is at hand.
    EXPECT_TRUE(game.host.log().empty());
}

TEST(Entry, ExactSizesAreAcceptedAndTheCallbacksFilled) {
    // Declared before the fixture and so destroyed after it: the clock outlives the game double.
    FakeClock clock;
    GameFixture game;
    game.host.table().table_size = 1104;
    game.host.callbacks().size = 64;
    // The two empty slots are expected to read 0 below, which proves something only because they
    // hold 0xAB bytes beforehand.
    std::memset(&game.host.callbacks().empty_08, 0xAB, 56);

    ASSERT_EQ(enter(&game.host.table(), &game.host.callbacks()), 1);
    // Start-up runs on a thread of its own, so the test waits for its end before it reads on and
    // before the fixture goes away.
    ASSERT_TRUE(game.wait_for_start_up_end());

    // Each slot at the host's own offset holds its own callback.
    namespace slot = sim::host_callbacks;
    auto address = [](auto* function) { return reinterpret_cast<uint64_t>(function); };
    const std::pair<uint64_t, uint64_t> slots[] = {
        {slot::kFirstEmpty, 0},
        {slot::kOnFrameInput, address(&marrowick::on_frame_input)},
        {slot::kOnDraw, address(&marrowick::on_draw)},
        {slot::kOnKey, address(&marrowick::on_key)},
        {slot::kOnMouse, address(&marrowick::on_mouse)},
        {slot::kSecondEmpty, 0},
        {slot::kOnUnload, address(&marrowick::on_unload)}};
    // The slots are read by byte offset and not by field name, so two callbacks swapped in the
    // struct would be noticed.
    for (const auto& [offset, expected] : slots)
        EXPECT_EQ(game.host.callback_slot(offset), expected) << "slot " << offset;
    EXPECT_EQ(marrowick::current_host(), &game.host.table());
}

TEST(Entry, ASecondEntryChangesNothing) {
    FakeClock clock;
    GameFixture game;
    ASSERT_EQ(enter(&game.host.table(), &game.host.callbacks()), 1);
    ASSERT_TRUE(game.wait_for_start_up_end());
    // Counted only after start-up has ended; otherwise lines from the start thread could be taken
    // for lines of the second entry.
    const size_t lines = game.host.log().size();

    sim::HostCallbacks second{};
    second.size = 64;
    // A separate table with its own pattern shows whether the second entry writes to the table it
    // is given, even though it answers 0.
    std::memset(&second.empty_08, 0xCD, 56);
    const sim::HostCallbacks copy = second;
    EXPECT_EQ(enter(&game.host.table(), &second), 0);
    EXPECT_EQ(std::memcmp(&second, &copy, sizeof copy), 0);
    EXPECT_EQ(game.host.log().size(), lines);
}

// Thread starters that fail: with the system's text, and by throwing.
marrowick::Status refuse_the_thread(std::string, std::function<void()>) {
    // The text comes back in the entry's log line, inside the parentheses after "no thread to
    // start on".
    return marrowick::fail("Resource temporarily unavailable");
}

marrowick::Status throw_instead_of_a_thread(std::string, std::function<void()>) {
    // The exception leaves the starter in the middle of the entry, which has to catch it and
    // answer 0, since the caller is the host.
    throw std::bad_alloc();
}

// Carries the folder from the start thread to the test's thread; while it is unset, no start body
// has run.
std::promise<std::string> start_body_ran;

void note_the_start(const std::string& mod_folder) {
    start_body_ran.set_value(mod_folder);
}

// host_log holds the exact lines expected from the failed entry; an empty list means that it logs
// nothing.
struct FailedStart {
    const char* name;
    marrowick::ThreadStarter starter;
    std::vector<std::string> host_log;
};

void PrintTo(const FailedStart& value, std::ostream* out) {
    *out << value.name;
}

class EntryWithoutAThread : public ::testing::TestWithParam<FailedStart> {};

TEST_P(EntryWithoutAThread, AnswersZeroAndGivesTheSlotBack) {
    GameFixture game;
    EXPECT_EQ(marrowick::mod_entry(&game.host.table(), &game.host.callbacks(), note_the_start,
                                   GetParam().starter),
              0);
    // Both starters fail after the host was claimed, so the entry has to undo the claim itself.
    // The callbacks it had already filled in are left as they are.
    EXPECT_EQ(marrowick::current_host(), nullptr);
    EXPECT_EQ(game.host.log_texts(), GetParam().host_log);
    for (const auto& record : game.host.log())
        EXPECT_EQ(record.level, 2u);
    EXPECT_EQ(game.host.callbacks().on_key, &marrowick::on_key) << "the callbacks stay filled";

    // The slot is free again: the next entry takes it and starts its thread.
    auto ran = start_body_ran.get_future();
    // A wait of zero seconds only polls: anything but ready means that note_the_start has not been
    // called.
    EXPECT_NE(ran.wait_for(std::chrono::seconds(0)), std::future_status::ready)
        << "the failed entry ran nothing";
    // No starter is passed this time, so the default one is used, with the same tables as the
    // failed entry.
    ASSERT_EQ(marrowick::mod_entry(&game.host.table(), &game.host.callbacks(), note_the_start), 1);
    EXPECT_EQ(marrowick::current_host(), &game.host.table());
    // The limit turns a start that never runs into a failed test where a plain get would wait
    // forever.
    ASSERT_EQ(ran.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(ran.get(), game.mod_folder);
}

INSTANTIATE_TEST_SUITE_P(
    Starters, EntryWithoutAThread,
    ::testing::Values(FailedStart{"ThreadRefused",
                                  refuse_the_thread,
                                  {"Marrowick stopped: no thread to start on (Resource temporarily "
                                   "unavailable)"}},
                      FailedStart{"ExceptionAfterTheClaim", throw_instead_of_a_thread, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The program's own thread starter, counted.
std::atomic<int> threads_started{0};

// Passes the work on to the real starter, so start-up runs as usual while the count tells how many
// threads were asked for.
marrowick::Status count_and_start(std::string name, std::function<void()> body) {
    ++threads_started;
    return marrowick::start_named_thread(std::move(name), std::move(body));
}

// Start-up again would find its one-time cells filled and stop while the first run goes on.
TEST(Entry, AnEntryAfterAnUnloadGoesOnWithoutASecondStartUp) {
    FakeClock clock;
    GameFixture game;
    auto& callbacks = game.host.callbacks();
    ASSERT_EQ(marrowick::mod_entry(&game.host.table(), &callbacks, marrowick::run_start_thread,
                                   count_and_start),
              1);
    ASSERT_TRUE(game.wait_for_start_up_end());
    // Taken once start-up has ended, so the lines that follow belong to the unload and the entry
    // after it.
    const std::vector<std::string> first_run = game.host.log_texts();
    marrowick::on_unload(nullptr);

    // The slots are overwritten so that the checks below prove that the second entry fills the
    // table again and does not merely find the old values.
    std::memset(&callbacks.empty_08, 0xAB, 56);
    EXPECT_EQ(marrowick::mod_entry(&game.host.table(), &callbacks, marrowick::run_start_thread,
                                   count_and_start),
              1);
    EXPECT_EQ(threads_started.load(), 1) << "no second start thread";
    EXPECT_EQ(marrowick::current_host(), &game.host.table());
    EXPECT_EQ(callbacks.on_key, &marrowick::on_key);
    EXPECT_EQ(callbacks.empty_08, 0u);
    std::vector<std::string> lines = game.host.log_texts();
    ASSERT_GE(lines.size(), first_run.size());
    // Drops the first run's lines from the front. The assertion before it matters: with fewer
    // lines than first_run has, the erase would go past the end.
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(first_run.size()));
    EXPECT_THAT(lines, ElementsAre("wyndrel: entered again after an unload: Marrowick goes on as "
                                   "it started"));

    // While it holds the slot, another entry changes nothing, as before the unload.
    EXPECT_EQ(marrowick::mod_entry(&game.host.table(), &callbacks, marrowick::run_start_thread,
                                   count_and_start),
              0);
    EXPECT_EQ(threads_started.load(), 1);
}

TEST(Entry, TheStartThreadRunsStartUpWithTheModFolder) {
    FakeClock clock;
    GameFixture game;
    ASSERT_EQ(enter(&game.host.table(), &game.host.callbacks()), 1);
    ASSERT_TRUE(game.wait_for_start_up_end());
    // The log file in the mod folder shows both that the folder reached the start thread and that
    // start-up worked with it.
    EXPECT_TRUE(std::filesystem::exists(game.mod_folder + "/marrowick.log"));
}

}  // namespace
