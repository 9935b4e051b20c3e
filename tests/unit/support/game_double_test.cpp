// The doubles' own checks: that they see the faults they are there to see. A check that never
// fires would let every test pass.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>

#include "game/call_timing.hpp"
#include "game/code_writer.hpp"
#include "support/game_fixture.hpp"

namespace {

// Keeps a computed value from being optimised away.
void keep(uint64_t value) {
    asm volatile("" : : "r"(value) : "memory");
}

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_support::GameFixture;

// A field of the host's table as the library reads it: the 64-bit word at its offset.
uint64_t host_table_field(GameFixture& game, uint64_t offset) {
    uint64_t value;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(&game.host.table()) + offset,
                sizeof value);
    return value;
}

TEST(GameDouble, TheFrameTaskNamesTheRegistersThatACallDidNotKeep) {
    GameFixture game;
    game.expect_double_faults = true;
    sim::GameImage& image = *game.image;
    game.game->scripts.run_frame();
    EXPECT_THAT(game.game->scripts.register_faults(), IsEmpty()) << "the game's own update";

    // A routine in the CALL's way that changes RBX, R12 and XMM9 before the update runs.
    const uint64_t bad = image.alloc_stub(64);
    sim::CodeWriter code(image, bad);
    code.mov_imm64(sim::Reg::rbx, 1).mov_imm64(sim::Reg::r12, 2);
    code.movdqu_load_rip(sim::Xmm::xmm9, bad);
    code.jmp_abs(image.address(sim::kScriptUpdate));
    sim::CodeWriter(image, sim::kFrameTaskCall + 1).rel32_to(bad);
    const uint64_t result = game.game->scripts.run_frame();
    EXPECT_EQ(result, sim::ScriptEngine::update_result(2)) << "the update still ran";
    EXPECT_THAT(game.game->scripts.register_faults(), ElementsAre("r12", "rbx", "xmm9"));
}

TEST(GameDouble, AGameScriptsCallOfPlayerPedNamesAHookThatKeepsNeitherRegistersNorTheAnswer) {
    GameFixture game;
    game.expect_double_faults = true;
    sim::GameImage& image = *game.image;
    sim::GameCreation& creation = game.game->creation;
    creation.set_scripts({creation.make_thread_block(creation.make_program({}))});
    game.game->thread.run_frames(1);
    EXPECT_EQ(creation.routine_calls(), 1u);
    EXPECT_THAT(creation.faults(), IsEmpty()) << "the game's own call";

    // In the inner CALL's way: a routine that changes RBX, R13 and XMM7 and answers 5 without
    // calling the game's routine.
    const uint64_t bad = image.alloc_stub(64);
    sim::CodeWriter code(image, bad);
    code.mov_imm64(sim::Reg::rbx, 1).mov_imm64(sim::Reg::r13, 2);
    code.movdqu_load_rip(sim::Xmm::xmm7, bad).mov_imm64(sim::Reg::rax, 5).ret();
    sim::CodeWriter(image, sim::creation::kPlayerPedInnerCall).call_rel32(bad);
    game.game->thread.run_frames(1);
    EXPECT_THAT(creation.faults(),
                ElementsAre("a game script's call of PLAYER_PED_ID did not keep r13",
                            "a game script's call of PLAYER_PED_ID did not keep xmm7",
                            "the handler got 0x5 from its inner CALL, not the routine's answer 0x0",
                            "the handler's rbx did not keep its record across the inner CALL"));
}

TEST(GameDouble, TheDispatcherReadsTheCallContextAtTheGamesPositions) {
    GameFixture game;
    std::vector<uint64_t> seen;
    game.game->natives.add(0x42, "answer", 2, 1, [&](sim::NativeContext& call) {
        seen.assign(call.arguments.begin(), call.arguments.end());
        call.results[0] = 42;
    });
    // The context as the game lays it out, written byte by byte.
    uint64_t arguments[sim::call_context::kArgumentCells] = {7, 8};
    uint64_t results[sim::call_context::kResultCells] = {};
    uint8_t context[sim::call_context::kSize] = {};
    const uint64_t argument_address = reinterpret_cast<uint64_t>(arguments);
    const uint64_t result_address = reinterpret_cast<uint64_t>(results);
    const uint32_t count = 2, capacity = sim::call_context::kResultCells;
    std::memcpy(context + sim::call_context::kArguments, &argument_address, 8);
    std::memcpy(context + sim::call_context::kResults, &result_address, 8);
    std::memcpy(context + sim::call_context::kArgumentCount, &count, 4);
    std::memcpy(context + sim::call_context::kResultCapacity, &capacity, 4);
    sim::NativeRegistry::dispatch(context, 0x42);
    EXPECT_THAT(seen, ElementsAre(7u, 8u));
    EXPECT_EQ(results[0], 42u);
    EXPECT_THAT(game.game->natives.layout_errors(), IsEmpty());

    // Cells left over from an earlier call around the arguments, and a capacity of 31.
    arguments[5] = 1;
    sim::NativeRegistry::dispatch(context, 0x42);
    const uint32_t short_capacity = capacity - 1;
    std::memcpy(context + sim::call_context::kResultCapacity, &short_capacity, 4);
    sim::NativeRegistry::dispatch(context, 0x42);
    EXPECT_THAT(game.game->natives.layout_errors(),
                ElementsAre("answer: the cells around the call are not zero",
                            "answer: 2 argument cells and a result capacity of 31"));
}

// A call context as the game lays it out, over its own cells.
struct GameCall {
    explicit GameCall(uint32_t count) {
        const uint64_t argument_address = reinterpret_cast<uint64_t>(arguments);
        const uint64_t result_address = reinterpret_cast<uint64_t>(results);
        const uint32_t capacity = sim::call_context::kResultCells;
        std::memcpy(context + sim::call_context::kArguments, &argument_address, 8);
        std::memcpy(context + sim::call_context::kResults, &result_address, 8);
        std::memcpy(context + sim::call_context::kArgumentCount, &count, 4);
        std::memcpy(context + sim::call_context::kResultCapacity, &capacity, 4);
    }
    void dispatch(uint64_t hash) {
        std::fill(std::begin(results), std::end(results), 0);
        sim::NativeRegistry::dispatch(context, hash);
    }
    uint64_t arguments[sim::call_context::kArgumentCells] = {};
    uint64_t results[sim::call_context::kResultCells] = {};
    uint8_t context[sim::call_context::kSize] = {};
};

TEST(GameDouble, TheDispatcherFollowsEveryChangeOfTheNativesAfterItsFirstCalls) {
    GameFixture game;
    sim::NativeRegistry& natives = game.game->natives;
    natives.add(0x42, "answer", 0, 1, [](sim::NativeContext& call) { call.results[0] = 1; });
    GameCall call(0);
    call.dispatch(0x42);
    EXPECT_EQ(call.results[0], 1u);

    natives.set_handler(0x42, [](sim::NativeContext& call) { call.results[0] = 2; });
    call.dispatch(0x42);
    EXPECT_EQ(call.results[0], 2u) << "a replaced handler";

    natives.add(0x43, "added", 0, 1, [](sim::NativeContext& call) { call.results[0] = 3; });
    call.dispatch(0x43);
    EXPECT_EQ(call.results[0], 3u) << "a native added after the first calls";

    natives.add(0x42, "answer", 1, 1, [](sim::NativeContext& call) { call.results[0] = 4; });
    call.dispatch(0x42);
    EXPECT_EQ(call.results[0], 0u) << "the call no longer fits the native's cells";
    EXPECT_THAT(natives.layout_errors(),
                ElementsAre("answer: 0 argument cells and a result capacity of 32"));

    natives.remove(0x43);
    call.dispatch(0x43);
    EXPECT_EQ(call.results[0], 0u) << "a removed native";
}

// Under ThreadSanitizer: the dispatcher finds the handlers without the registry's lock while
// another thread changes them.
TEST(GameDouble, TheDispatcherFindsAHandlerWhileAnotherThreadReplacesIt) {
    GameFixture game;
    sim::NativeRegistry& natives = game.game->natives;
    natives.add(0x42, "answer", 0, 1, [](sim::NativeContext& call) { call.results[0] = 1; });
    std::atomic<bool> done{false};
    std::thread changer([&] {
        for (uint64_t i = 2; i < 200; ++i) {
            natives.set_handler(0x42, [i](sim::NativeContext& call) { call.results[0] = i; });
        }
        done = true;
    });
    GameCall call(0);
    uint64_t last = 0;
    bool in_order = true;
    while (!done) {
        call.dispatch(0x42);
        in_order = in_order && call.results[0] >= last;
        last = call.results[0];
    }
    changer.join();
    call.dispatch(0x42);
    EXPECT_TRUE(in_order) << "a dispatch never goes back to a handler replaced before it";
    EXPECT_EQ(call.results[0], 199u);
}

// Each kind of timed call counts its own time: PLAYER_PED_ID's handler runs two routines of the
// game's, and the second dispatches the native, whose time counts as the native's only.
// PLAYER_PED_ID as a native that works for `rounds` rounds before it answers 7.
void add_busy_player_ped(sim::NativeRegistry& natives, uint64_t rounds) {
    natives.add(sim::native::kPlayerPed, [rounds](sim::NativeContext& call) {
        uint64_t sum = 0;
        for (uint64_t i = 0; i < rounds; ++i)
            sum += i * i;
        keep(sum);
        call.results[0] = 7;
    });
}

TEST(GameDouble, ARoutineThatDispatchesANativeLeavesTheNativesTimeToTheNative) {
    GameFixture game;
    sim::NativeRegistry& natives = game.game->natives;
    // A native far longer than the routines around it: counted twice, it would make the counted
    // time longer than the whole call.
    add_busy_player_ped(natives, 1'000'000);
    natives.set_timing(true);
    const uint64_t native_calls = natives.timed_calls();
    const uint64_t native_ns = natives.timed_nanoseconds();
    const sim::CallTally routines = sim::game_routines_on_this_thread();
    const uint64_t outermost = sim::outermost_timed_calls_on_this_thread();
    GameCall call(0);
    using Handler = void(__attribute__((ms_abi))*)(uint8_t*);
    const auto start = std::chrono::steady_clock::now();
    reinterpret_cast<Handler>(game.image->address(sim::creation::kPlayerPedHandler))(call.context);
    const auto elapsed = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                   std::chrono::steady_clock::now() - start)
                                                   .count());
    EXPECT_EQ(call.results[0], 7u);
    EXPECT_THAT(game.game->creation.faults(), IsEmpty());
    const sim::CallTally after = sim::game_routines_on_this_thread();
    EXPECT_EQ(natives.timed_calls() - native_calls, 1u);
    EXPECT_EQ(after.calls - routines.calls, 2u) << "the inner routine and the handler's end";
    EXPECT_EQ(sim::outermost_timed_calls_on_this_thread() - outermost, 2u)
        << "the native ran inside a routine";
    const uint64_t counted =
        (natives.timed_nanoseconds() - native_ns) + (after.nanoseconds - routines.nanoseconds);
    EXPECT_LE(counted, elapsed);

    natives.set_timing(false);
    reinterpret_cast<Handler>(game.image->address(sim::creation::kPlayerPedHandler))(call.context);
    EXPECT_EQ(sim::game_routines_on_this_thread().calls, after.calls) << "timed with the natives";
}

// The span inside a script's context runs from the entered context to the leave routine's start
// and counts the timed calls inside it (the leave routine as far as it had run among them); a
// frame that enters no context has none, whatever an earlier one had.
TEST(GameDouble, TheContextSpanHoldsWhatRanBetweenTheEnterAndTheLeave) {
    GameFixture game;
    sim::NativeRegistry& natives = game.game->natives;
    add_busy_player_ped(natives, 200'000);
    natives.set_timing(true);
    using Enter =
        uint64_t(__attribute__((ms_abi))*)(uint64_t, uint64_t, uint8_t*, uint64_t, uint64_t);
    using Leave = uint64_t(__attribute__((ms_abi))*)(uint8_t*);
    using Handler = void(__attribute__((ms_abi))*)(uint8_t*);
    sim::ScriptEngine& scripts = game.game->scripts;
    uint8_t context[sim::script_context::kSize] = {};
    const uint64_t thread = scripts.make_thread(7, 0);
    scripts.run_frame();
    EXPECT_EQ(scripts.last_context_span(), std::nullopt) << "nothing entered yet";

    reinterpret_cast<Enter>(scripts.enter_routine())(thread, 0, context, 1, 0);
    const uint64_t native_ns = natives.timed_nanoseconds();
    GameCall call(0);
    reinterpret_cast<Handler>(game.image->address(sim::creation::kPlayerPedHandler))(call.context);
    const uint64_t inside_ns = natives.timed_nanoseconds() - native_ns;
    EXPECT_EQ(scripts.last_context_span(), std::nullopt) << "not left yet";
    reinterpret_cast<Leave>(scripts.leave_routine())(context);
    const auto span = scripts.last_context_span();
    ASSERT_TRUE(span);
    EXPECT_GE(span->timed_nanoseconds, inside_ns) << "the native's time is inside";
    EXPECT_GT(span->nanoseconds, span->timed_nanoseconds);
    EXPECT_EQ(span->outermost_calls, 3u) << "the handler's two routines and the leave";
    EXPECT_EQ(span->outermost_natives, 0u) << "the native ran inside a routine";

    scripts.run_frame();
    EXPECT_EQ(scripts.last_context_span(), std::nullopt) << "this frame entered nothing";
    natives.set_timing(false);
}

// The host's services are timed as its memory reads are, on the calling thread; a read that a
// service makes counts as a read only.
TEST(HostDouble, TimesItsServicesAndTheReadsInsideThemApart) {
    GameFixture game;
    auto field = [&](uint64_t offset) { return host_table_field(game, offset); };
    namespace t = sim::host_table;
    const uint64_t services = sim::HostDouble::service_calls_on_this_thread();
    const uint64_t service_ns = sim::HostDouble::service_nanoseconds_on_this_thread();
    const uint64_t reads = sim::HostDouble::memory_reads_on_this_thread();
    const uint64_t read_ns = sim::HostDouble::memory_read_nanoseconds_on_this_thread();
    const auto start = std::chrono::steady_clock::now();
    reinterpret_cast<bool (*)(uint8_t)>(field(t::kKeyDown))(0x41);
    uint8_t pad[sim::host_pad::kSize] = {};
    reinterpret_cast<bool (*)(uint32_t, void*)>(field(t::kGamepad))(0, pad);
    reinterpret_cast<bool (*)()>(field(t::kGameActive))();
    alignas(8) uint64_t code = 0x1111;
    const uint64_t replaced = 0x2222;
    using Patch = bool (*)(void*, uint64_t, const uint8_t*, const uint8_t*, uint64_t, uint64_t);
    EXPECT_TRUE(reinterpret_cast<Patch>(field(t::kLivePatch))(
        reinterpret_cast<void*>(field(t::kPatchUser)), reinterpret_cast<uint64_t>(&code),
        reinterpret_cast<const uint8_t*>(&code), reinterpret_cast<const uint8_t*>(&replaced), 8,
        8));
    const auto elapsed = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                   std::chrono::steady_clock::now() - start)
                                                   .count());
    EXPECT_EQ(code, replaced);
    EXPECT_EQ(sim::HostDouble::service_calls_on_this_thread() - services, 4u);
    EXPECT_EQ(sim::HostDouble::memory_reads_on_this_thread() - reads, 1u) << "the patch's check";
    EXPECT_LE((sim::HostDouble::service_nanoseconds_on_this_thread() - service_ns) +
                  (sim::HostDouble::memory_read_nanoseconds_on_this_thread() - read_ns),
              elapsed);
    uint64_t elsewhere = 1;
    std::thread([&] { elsewhere = sim::HostDouble::service_calls_on_this_thread(); }).join();
    EXPECT_EQ(elsewhere, 0u) << "another thread's count";
}

// The host's memory reader copies the game image's mapped bytes without a system call, up to the
// edges of its holes and of the mapping; bytes that touch a hole or lie past the image are left
// to the system, which refuses them, and any other memory of the process is read through it.
TEST(HostDouble, ReadsTheImagesMappedBytesWithoutASystemCallAndLeavesTheRestToTheSystem) {
    GameFixture game;
    using Read = bool (*)(uint64_t, void*, uint64_t);
    auto* read = reinterpret_cast<Read>(host_table_field(game, sim::host_table::kReadMemory));
    constexpr uint64_t kPage = 4096;
    const uint64_t data = (game.image->alloc_data(4 * kPage, kPage) + kPage - 1) & ~(kPage - 1);
    game.image->put<uint64_t>(data + kPage - 8, 0x1122334455667788);
    game.image->put<uint64_t>(data + 2 * kPage, 0x99AABBCCDDEEFF00);
    game.image->make_unreadable(data + kPage, kPage);
    struct Case {
        const char* what;
        uint64_t address;
        uint64_t length;
        std::optional<bool> answer;  // none: the system's, whatever maps the bytes beyond
        uint64_t system_calls;
    };
    const uint64_t base = game.image->address();
    const Case cases[] = {
        {"the last bytes before the hole", base + data + kPage - 8, 8, true, 0},
        {"the first bytes after the hole", base + data + 2 * kPage, 8, true, 0},
        {"a read that runs into the hole", base + data + kPage - 4, 8, false, 1},
        {"a read inside the hole", base + data + kPage + 16, 8, false, 1},
        {"a read over the whole hole", base + data, 3 * kPage, false, 1},
        {"the image's last bytes", base + sim::kImageSize - 8, 8, true, 0},
        {"a read past the image's end", base + sim::kImageSize - 4, 8, std::nullopt, 1},
    };
    for (const Case& c : cases) {
        uint64_t value = 0;
        std::vector<uint8_t> bytes(c.length);
        const uint64_t calls = sim::HostDouble::memory_read_system_calls_on_this_thread();
        const bool answered = read(c.address, bytes.data(), c.length);
        EXPECT_EQ(sim::HostDouble::memory_read_system_calls_on_this_thread() - calls,
                  c.system_calls)
            << c.what;
        if (!c.answer) continue;
        EXPECT_EQ(answered, *c.answer) << c.what;
        if (!answered) continue;
        std::memcpy(&value, bytes.data(), 8);
        const uint64_t wanted = c.address == base + data + kPage - 8 ? 0x1122334455667788
                                : c.address == base + data + 2 * kPage
                                    ? 0x99AABBCCDDEEFF00
                                    : game.image->get<uint64_t>(c.address - base);
        EXPECT_EQ(value, wanted) << c.what;
    }
    // A read longer than the copy's buffer of 256 bytes, each byte its own, lands whole and in
    // order.
    std::vector<uint8_t> pattern(700);
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<uint8_t>(i * 7 + i / 256);
    game.image->put_bytes(data + 2 * kPage + 8, pattern);
    std::vector<uint8_t> long_read(pattern.size());
    const uint64_t before = sim::HostDouble::memory_read_system_calls_on_this_thread();
    EXPECT_TRUE(read(base + data + 2 * kPage + 8, long_read.data(), long_read.size()));
    EXPECT_EQ(long_read, pattern);
    EXPECT_EQ(sim::HostDouble::memory_read_system_calls_on_this_thread(), before);
    // The program's own memory, outside every image: through the system.
    const uint64_t own = 0x5566;
    uint64_t copy = 0;
    const uint64_t calls = sim::HostDouble::memory_read_system_calls_on_this_thread();
    EXPECT_TRUE(read(reinterpret_cast<uint64_t>(&own), &copy, sizeof copy));
    EXPECT_EQ(copy, own);
    EXPECT_EQ(sim::HostDouble::memory_read_system_calls_on_this_thread() - calls, 1u);
}

// The memory read keeps the process id that it reads: a forked child reads its own memory, not
// its parent's (the kill tests read and write in children), and an unmapped address is still
// refused there.
TEST(HostDouble, AForkedChildReadsItsOwnMemory) {
    GameFixture game;
    using Read = bool (*)(uint64_t, void*, uint64_t);
    auto* read = reinterpret_cast<Read>(host_table_field(game, sim::host_table::kReadMemory));
    static volatile uint64_t value = 0x1111;
    uint64_t copy = 0;
    ASSERT_TRUE(read(reinterpret_cast<uint64_t>(&value), &copy, sizeof copy));
    ASSERT_EQ(copy, 0x1111u);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        value = 0x2222;
        uint64_t seen = 0;
        const bool ok = read(reinterpret_cast<uint64_t>(&value), &seen, sizeof seen);
        const bool refused = !read(8, &seen, 1);
        _exit(ok && refused && value == 0x2222 ? (seen == 0x2222 ? 0 : 2) : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: the parent's memory was read, 3: a read failed";
}

TEST(HostDouble, AServiceGivenAnotherFieldsUserDataDoesNothingAndSaysSo) {
    GameFixture game;
    game.expect_double_faults = true;
    const sim::HostTable& table = game.host.table();
    auto field = [&](uint64_t offset) { return host_table_field(game, offset); };
    namespace t = sim::host_table;
    const std::set<uint64_t> users{field(t::kLogUser), field(t::kInputUser), field(t::kPatchUser),
                                   field(t::kTextUser)};
    EXPECT_EQ(users.size(), 4u) << "four user-data pointers of their own";

    using Log = void (*)(void*, uint32_t, const char*, uint64_t);
    using Switch = void (*)(void*, uint8_t);
    auto* log = reinterpret_cast<Log>(field(t::kLog));
    auto* capture = reinterpret_cast<Switch>(field(t::kCaptureInput));
    auto* text_input = reinterpret_cast<Switch>(field(t::kTextInput));
    log(reinterpret_cast<void*>(field(t::kInputUser)), 2, "x", 1);
    capture(reinterpret_cast<void*>(field(t::kTextUser)), 1);
    text_input(reinterpret_cast<void*>(field(t::kPatchUser)), 1);
    log(reinterpret_cast<void*>(field(t::kLogUser)), 2, "y", 1);
    EXPECT_THAT(game.host.log_texts(), ElementsAre("y"));
    EXPECT_THAT(game.host.capture_calls(), IsEmpty());
    EXPECT_THAT(game.host.user_data_faults(),
                ElementsAre("log got the input user data, not the log one",
                            "capture got the text user data, not the input one",
                            "text input got the patch user data, not the text one"));
    (void)table;
}

}  // namespace

namespace {

// The game double is written apart from the library: it includes no header of the library
// but the host table's layout, whose offsets it checks against its own.
TEST(GameDouble, IncludesNoHeaderOfTheLibraryButTheHostTable) {
    namespace fs = std::filesystem;
    const fs::path sim = fs::path(MARROWICK_SOURCE_DIR) / "sim";
    const std::regex include("^#include \"([^\"]+)\"");
    std::vector<std::string> foreign;
    for (const auto& entry : fs::recursive_directory_iterator(sim)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream file(entry.path());
        std::string line;
        while (std::getline(file, line)) {
            std::smatch match;
            if (!std::regex_search(line, match, include)) continue;
            const std::string header = match[1];
            if (fs::exists(sim / header) || header == "lib/host_table.hpp") continue;
            foreign.push_back(fs::relative(entry.path(), sim).string() + ": " + header);
        }
    }
    EXPECT_THAT(foreign, IsEmpty());
}

}  // namespace
