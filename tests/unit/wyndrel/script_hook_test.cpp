// The script-update hook: its checks of the game's code, and the detour that runs one tick per
// script update inside a game script's context.
//
// Sections:
//   1. One tick per script update inside a script context
//   2. Nested calls and the game's thread
//   3. The checks of the game's code
//   4. The mission flag
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "lib/host.hpp"
#include "natives/native_table.hpp"
#include "support/game_fixture.hpp"
#include "wyndrel/script_hook.hpp"

namespace {

using marrowick::hook_script_update;
using ::testing::ElementsAre;
using testing_support::GameFixture;

// Nothing in this file sets these counters back to zero, while the tests compare them with exact
// totals, so a test must start with fresh statics, as it does in a process of its own. They are
// atomic because the tick runs on the game's thread and the test reads them from another.
std::atomic<int> ticks{0};
std::atomic<int> ticks_in_script{0};
// The number of the tick that throws, counted from 1; zero lets all ticks pass.
std::atomic<int> throw_on_tick{0};
std::thread::id tick_thread;

// ---- 1. One tick per script update inside a script context -------------------------------------

void test_tick() {
    // The count goes up before the throw, so the failing tick is part of the total: with
    // throw_on_tick at 3, ticks stops at 3 and not at 2.
    ++ticks;
    if (marrowick::in_script_flag()) ++ticks_in_script;
    tick_thread = std::this_thread::get_id();
    if (throw_on_tick != 0 && ticks == throw_on_tick) throw std::runtime_error("a step failed");
}

// The hook is not installed by SetUp but by each test, so that a test can first change the game's
// threads, its flags or the bytes of its code.
class ScriptHook : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(marrowick::claim_host(&game.host.table())); }
    void install() { ASSERT_TRUE(hook_script_update(game.image->address(), test_tick)); }
    sim::ScriptEngine& scripts() { return game.game->scripts; }
    // The tests read the counters right after this call, so they rely on the frames being finished
    // when it returns.
    void frames(uint64_t count) { game.game->thread.run_frames(count); }
    std::vector<std::string> lines() const { return game.host.log_texts(); }
    // Folds success and failure into one string, so that a test can compare either with a text. It
    // is a real attempt: on "hooked" the detour is in place afterwards.
    std::string hook_error() {
        auto hooked = hook_script_update(game.image->address(), test_tick);
        return hooked ? "hooked" : hooked.error();
    }
    GameFixture game;
};

TEST_F(ScriptHook, EachFrameRunsTheUpdateThenOneTickInTheScriptContext) {
    install();
    frames(100);
    EXPECT_EQ(scripts().updates(), 100u);
    EXPECT_EQ(ticks, 100);
    EXPECT_EQ(ticks_in_script, 100) << "natives may be called inside the tick";
    EXPECT_FALSE(marrowick::in_script_flag());
    EXPECT_EQ(scripts().leaves(), 100u);
    EXPECT_EQ(game.game->thread.last_result(), sim::ScriptEngine::update_result(100))
        << "the update's result reaches the frame task unchanged";
    EXPECT_EQ(scripts().frame_task_result(), sim::ScriptEngine::update_result(100));
    auto updates = scripts().update_calls();
    // The simulated caller raises the second argument by one per frame, starting from 0x2222, so
    // the hundredth call carries 0x2222 + 99. A detour that passed on stale arguments would fail
    // here.
    EXPECT_EQ(updates.back().second, 0x2222u + 99);
    EXPECT_EQ(updates.back().third, 0x3333u);
    EXPECT_EQ(updates.back().fourth, 0x4444u);
    auto enters = scripts().enter_calls();
    // The indexing below needs at least one recorded call, so an empty list ends the test here.
    ASSERT_FALSE(enters.empty());
    EXPECT_EQ(enters[0].second, 0u);
    EXPECT_EQ(enters[0].fourth, 1u);
    EXPECT_EQ(enters[0].fifth, 0u) << "the fifth argument on the stack";
    // A hundred ticks leave a single line, because the choice of thread is logged when it changes
    // and not on each tick.
    EXPECT_THAT(lines(), ElementsAre("script tick: running as game script 7"));
}

TEST_F(ScriptHook, ASecondHookAnswersThatSomethingElseHookedIt) {
    install();
    const uint64_t base = game.image->address();
    // A near call is five bytes: the opcode, then a signed 32-bit displacement counted from the
    // next instruction. A call at 0x1000 with displacement 0x20 therefore goes to 0x1025. Reading
    // it back gives the address that the first hook put there.
    const uint64_t patched =
        base + sim::kFrameTaskCall + 5 + game.image->get<int32_t>(sim::kFrameTaskCall + 1);
    EXPECT_EQ(hook_error(),
              fmt::format("the call goes to {:#x}, not {:#x}: something else hooked it", patched,
                          base + sim::kScriptUpdate));
    // The refused second attempt must leave the first redirection working and must not add a
    // second tick to the frame.
    frames(3);
    EXPECT_EQ(ticks, 3) << "still one tick a frame";
}

TEST_F(ScriptHook, TheLowestUsableIdIsChosenAndLoggedWhenItChanges) {
    const uint64_t nine = scripts().make_thread(9);
    const uint64_t four = scripts().make_thread(4);
    const uint64_t other_four = scripts().make_thread(4);
    // The second argument of make_thread is the thread's state. Ids 1, 2 and 3 are lower than 4
    // but have states 4 to 7, which rule them out, as do the null entry, the unreadable address
    // and the id 0. That leaves 9, 4 and 4, and the first 4 wins.
    scripts().set_threads({nine, 0, four, other_four, scripts().unreadable_address(),
                           scripts().make_thread(0), scripts().make_thread(2, 5),
                           scripts().make_thread(1, 4), scripts().make_thread(3, 6),
                           scripts().make_thread(3, 7)});
    install();
    frames(5);
    EXPECT_EQ(scripts().enter_calls().back().thread, four) << "the earlier of equal ids";
    EXPECT_EQ(ticks, 5);
    // Gone: the next scan chooses the other thread of id 4 and says so, since it is another.
    scripts().set_thread_id(four, 0);
    frames(2);
    EXPECT_EQ(scripts().enter_calls().back().thread, other_four);
    // State 5 makes the thread unusable although its id stays, so the choice moves up to id 9.
    scripts().set_thread_state(other_four, 5);
    frames(2);
    EXPECT_EQ(scripts().enter_calls().back().thread, nine);
    EXPECT_THAT(lines(), ElementsAre("script tick: running as game script 4",
                                     "script tick: running as game script 4",
                                     "script tick: running as game script 9"));
    // 5 + 2 + 2 frames: a change of thread costs no tick.
    EXPECT_EQ(ticks, 9);
}

TEST_F(ScriptHook, ALookupThatAnswersAnotherThreadMeansNoTick) {
    // The game's lookup finds the first thread of an id; here that one is not usable, so the
    // usable thread of the same id is not the one the game answers.
    const uint64_t first = scripts().make_thread(4, 5);
    // The scan picks the second thread, the one usable entry, but looking up id 4 gives the first.
    // Entering with that one would use a thread that the scan had refused, so the tick is dropped.
    scripts().set_threads({first, scripts().make_thread(4), scripts().make_thread(9, 6)});
    install();
    frames(3);
    EXPECT_EQ(ticks, 0);
    // One lookup for each of the three frames.
    EXPECT_EQ(scripts().lookups(), 3u) << "no other thread is tried";
    EXPECT_TRUE(lines().empty());
}

TEST_F(ScriptHook, OnlyTheFirst1024ThreadsAreScanned) {
    std::vector<uint64_t> threads;
    // The ids fall from 10000 to 5001, so each further thread scanned would lower the answer. The
    // 1024th has i = 1023 and id 8977; a limit one lower would log 8978, one higher 8976.
    for (uint32_t i = 0; i < 5000; ++i)
        threads.push_back(scripts().make_thread(10000 - i));
    scripts().set_threads(threads);
    install();
    frames(1);
    EXPECT_THAT(lines(), ElementsAre("script tick: running as game script 8977"));
}

TEST_F(ScriptHook, NoUsableThreadMeansNoTick) {
    // Two different ways to have no candidate: here the list has entries but none is usable, and
    // further down the list itself is empty.
    scripts().set_threads({scripts().make_thread(0), scripts().make_thread(5, 5), 0});
    install();
    frames(3);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(scripts().updates(), 3u);
    scripts().set_threads({});
    frames(1);
    EXPECT_EQ(ticks, 0);
    EXPECT_TRUE(lines().empty());
}

// The tick depends on what the enter left behind, not on its having been called. With no context
// filled there is nothing to leave either, so both steps are skipped.
TEST_F(ScriptHook, AnEnterThatLeavesTheContextEmptyRunsNoTickAndNoLeave) {
    scripts().set_enter_fills_context(false);
    install();
    frames(4);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(scripts().leaves(), 0u);
    // The enter is tried again on each of the four frames; one failure does not switch the detour
    // off.
    EXPECT_EQ(scripts().enter_calls().size(), 4u);
    EXPECT_EQ(game.game->thread.last_result(), sim::ScriptEngine::update_result(4));
}

// The tick and the leave hang on separate conditions: the context is filled, so the tick runs, but
// the cleared flag holds back the leave.
TEST_F(ScriptHook, TheLeaveIsSkippedWhenTheGameClearedItsFlag) {
    scripts().set_enter_clears_leave_flag(true);
    install();
    frames(2);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(scripts().leaves(), 0u);
}

TEST_F(ScriptHook, APanicStopsTheTickForGoodButNotTheGame) {
    throw_on_tick = 3;
    install();
    frames(10);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(scripts().updates(), 10u);
    // Frames 1 to 3 enter and leave, the third one although its tick threw. The other seven frames
    // run just the game's update.
    EXPECT_EQ(scripts().leaves(), 3u) << "the leave still runs after the panic";
    EXPECT_EQ(game.game->thread.last_result(), sim::ScriptEngine::update_result(10));
    auto all = lines();
    // The log also holds other lines, so this counts the one text: it must appear once, not on
    // each of the later frames.
    EXPECT_EQ(std::count(all.begin(), all.end(),
                         "script tick: our tick panicked: the tick stops from now on"),
              1);
}

// A tick that uses every register that the Linux convention lets a function change but the
// game's convention has the callee keep: the detour must keep them for the game.
void clobbering_tick() {
    ++ticks;
    // The clobber list makes the compiler save and restore RBX and R12 to R15 in this function,
    // since the Linux convention has the callee keep them. RSI, RDI and XMM6 to XMM15 it may leave
    // changed, so these reach the detour with foreign values, and the detour has to restore them.
    // The pcmpeqd of a register with itself sets all its bits.
    asm volatile(
        "mov $0x5151, %%rsi\n\tmov $0x5252, %%rdi\n\tmov $0x5353, %%rbx\n\t"
        "mov $0x5454, %%r12\n\tmov $0x5555, %%r13\n\tmov $0x5656, %%r14\n\t"
        "mov $0x5757, %%r15\n\t"
        "pcmpeqd %%xmm6, %%xmm6\n\tpcmpeqd %%xmm7, %%xmm7\n\tpcmpeqd %%xmm8, %%xmm8\n\t"
        "pcmpeqd %%xmm9, %%xmm9\n\tpcmpeqd %%xmm10, %%xmm10\n\tpcmpeqd %%xmm11, %%xmm11\n\t"
        "pcmpeqd %%xmm12, %%xmm12\n\tpcmpeqd %%xmm13, %%xmm13\n\t"
        "pcmpeqd %%xmm14, %%xmm14\n\tpcmpeqd %%xmm15, %%xmm15"
        :
        :
        : "rsi", "rdi", "rbx", "r12", "r13", "r14", "r15", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10",
          "xmm11", "xmm12", "xmm13", "xmm14", "xmm15");
}

TEST_F(ScriptHook, TheGamesCalleeSavedRegistersSurviveTheDetourAndTheTick) {
    ASSERT_TRUE(hook_script_update(game.image->address(), clobbering_tick));
    frames(3);
    EXPECT_EQ(ticks, 3);
    EXPECT_THAT(scripts().register_faults(), ::testing::IsEmpty())
        << "RBX, RBP, RSI, RDI, R12-R15 and XMM6-XMM15 across the frame task's CALL";
}

// Armed for one nested call. The tick takes it down with exchange before it runs the frame task,
// so even a detour that wrongly ticked inside the nested call would not recurse without end; it
// would show as a higher tick count.
std::atomic<bool> nest_in_tick{false};

// ---- 2. Nested calls and the game's thread -----------------------------------------------------

void nesting_tick() {
    ++ticks;
    // The game running its frame task again while our tick runs: only its update runs.
    if (nest_in_tick.exchange(false)) sim::ScriptEngine::current()->run_frame();
}

TEST_F(ScriptHook, ANestedCallRunsNoTick) {
    ASSERT_TRUE(hook_script_update(game.image->address(), nesting_tick));
    for (int i = 0; i < 3; ++i) {
        nest_in_tick = true;
        frames(1);
    }
    // Each of the three frames runs the update twice, once from the game's thread and once nested
    // inside the tick, which gives 6 updates for 3 ticks.
    EXPECT_EQ(scripts().updates(), 6u);
    EXPECT_EQ(ticks, 3);
}

// The redirection stays after an unload; the game's update still runs, and nothing of ours:
// no lookup, no script context, no tick.
TEST_F(ScriptHook, AfterUnloadTheDetourOnlyRunsTheGamesUpdate) {
    install();
    frames(2);
    // Taken before the release, so that the comparison at the end shows any enter made after it.
    const size_t entered = scripts().enter_calls().size();
    marrowick::release_host();
    frames(3);
    EXPECT_EQ(scripts().updates(), 5u);
    EXPECT_EQ(game.game->thread.last_result(), sim::ScriptEngine::update_result(5))
        << "the update's result still reaches the frame task";
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(scripts().enter_calls().size(), entered);
}

TEST_F(ScriptHook, TheTickRunsOnTheGamesThread) {
    install();
    std::thread::id game_thread;
    // The id is taken by code run on the game's thread itself, and must be set before the
    // comparison below.
    game.game->thread.run_on_thread([&] { game_thread = std::this_thread::get_id(); });
    frames(1);
    EXPECT_EQ(tick_thread, game_thread);
}

// ---- 3. The checks of the game's code ----------------------------------------------------------

struct CodeChange {
    // Also the suffix of the test's name, so it has to be unique in the table and made of letters,
    // digits and underscores.
    const char* name;
    uint64_t offset;  // from the image base, or from the routine named below
    int routine;      // 0 image, 1 enter, 2 leave, 3 lookup
    const char* error;
};

// GoogleTest finds this by argument-dependent lookup. Without it a parameter would be printed as
// raw bytes, pointers included.
void PrintTo(const CodeChange& change, std::ostream* out) {
    *out << change.name;
}

class ScriptHookCheck : public ScriptHook, public ::testing::WithParamInterface<CodeChange> {};

TEST_P(ScriptHookCheck, RefusesTheCodeThatDiffers) {
    const CodeChange& change = GetParam();
    uint64_t address = game.image->address(change.offset);
    // The offsets of these three routines count from where the simulated engine placed them, so
    // the address computed from the image base is replaced.
    if (change.routine == 1) address = scripts().enter_routine() + change.offset;
    if (change.routine == 2) address = scripts().leave_routine() + change.offset;
    if (change.routine == 3) address = scripts().lookup_routine() + change.offset;
    *reinterpret_cast<uint8_t*>(address) ^= 0xFF;
    EXPECT_EQ(hook_error(), change.error);
    // A refusal must come before anything is written: the host was not asked for a single patch.
    EXPECT_TRUE(game.host.patch_calls().empty());
    // Mended, a retry runs every check again and succeeds.
    *reinterpret_cast<uint8_t*>(address) ^= 0xFF;
    EXPECT_EQ(hook_error(), "hooked");
    frames(1);
    EXPECT_EQ(ticks, 1);
}

// The message tells which routine differs, not which byte: the eight rows that damage the update
// share one text, and the enter and the leave share another. An offset such as + 1 or + 6 changes
// a byte inside an instruction rather than its first.
INSTANTIATE_TEST_SUITE_P(
    Code, ScriptHookCheck,
    ::testing::Values(
        CodeChange{"UpdateStart", sim::kScriptUpdate, 0, "the script update does not match"},
        CodeChange{"UpdateCompare", sim::kScriptUpdate + 0x20, 0,
                   "the script update does not match"},
        CodeChange{"ThreadArrayLoad", sim::kThreadArrayLoad + 1, 0,
                   "the script update does not match"},
        CodeChange{"ThreadCountLoad", sim::kThreadCountLoad + 1, 0,
                   "the script update does not match"},
        CodeChange{"IdCompare", sim::kThreadIdCompare + 6, 0, "the script update does not match"},
        CodeChange{"StateLoad", sim::kThreadStateLoad + 1, 0, "the script update does not match"},
        CodeChange{"EnterCall", sim::kEnterCall, 0, "the script update does not match"},
        CodeChange{"LeaveCall", sim::kLeaveCall, 0, "the script update does not match"},
        CodeChange{"FrameTask", sim::kFrameTaskSite + 5, 0, "the frame task does not match"},
        CodeChange{"Enter", 12, 1, "the script update's enter and leave are not the ones known"},
        CodeChange{"Leave", 31, 2, "the script update's enter and leave are not the ones known"},
        CodeChange{"Lookup", 20, 3, "the script thread lookup is not the one known"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- 4. The mission flag -----------------------------------------------------------------------

TEST_F(ScriptHook, MissionFlag) {
    const uint64_t base = game.image->address();
    EXPECT_EQ(marrowick::find_mission_flag(base), base + sim::kMissionFlag);
}

// The rows below rely on this layout: the compare at 0 with its displacement at 2, the short jump
// at 6, the store at 8 with its displacement at 10, and the return at 14.
constexpr uint64_t kFlagRoutine = sim::kMissionFlagRoutine;

struct FlagChange {
    const char* name;
    // Counts from the image base and is used when what is 0; the other two kinds leave it at 0.
    uint64_t offset;
    int what;  // 0 flip a byte, 1 move the compared address, 2 move the stored address
    // A function and not a text, because some messages contain an absolute address, which is known
    // once the image is loaded.
    std::string (*error)(uint64_t base);
};

void PrintTo(const FlagChange& change, std::ostream* out) {
    *out << change.name;
}

class MissionFlagSite : public ScriptHook, public ::testing::WithParamInterface<FlagChange> {};

TEST_P(MissionFlagSite, Mismatch) {
    const FlagChange& change = GetParam();
    if (change.what == 0) *game.image->at(change.offset) ^= 0xFF;
    // One more in the displacement moves the compared address by one byte while the store still
    // goes to the old one. Both instructions stay well formed, so it is their disagreement that
    // must be noticed.
    if (change.what == 1)
        game.image->put<int32_t>(kFlagRoutine + 2, game.image->get<int32_t>(kFlagRoutine + 2) + 1);
    if (change.what == 2)
        game.image->put<int32_t>(kFlagRoutine + 10,
                                 game.image->get<int32_t>(kFlagRoutine + 10) + 1);
    const uint64_t base = game.image->address();
    auto flag = marrowick::find_mission_flag(base);
    ASSERT_FALSE(flag);
    EXPECT_EQ(flag.error(), change.error(base));
}

// The parameter goes unused; it is there to fit the signature of FlagChange::error.
std::string unrecognised(uint64_t) {
    return "unrecognised mission flag site";
}

// Damage to the opcode of the call, the compare or the store names the address of that
// instruction. A well-formed instruction that leads elsewhere, or a wrong jump or return, gives
// the general text.
INSTANTIATE_TEST_SUITE_P(
    Sites, MissionFlagSite,
    ::testing::Values(FlagChange{"NotACall", sim::kMissionFlagCall, 0,
                                 [](uint64_t base) {
                                     return fmt::format(
                                         "the code at {:#x} is not the instruction this build has",
                                         base + sim::kMissionFlagCall);
                                 }},
                      FlagChange{"CallsElsewhere", sim::kMissionFlagCall + 1, 0, unrecognised},
                      FlagChange{"NoShortJump", kFlagRoutine + 6, 0, unrecognised},
                      FlagChange{"NoReturn", kFlagRoutine + 14, 0, unrecognised},
                      FlagChange{"NoCompare", kFlagRoutine, 0,
                                 [](uint64_t base) {
                                     return fmt::format(
                                         "the code at {:#x} is not the instruction this build has",
                                         base + kFlagRoutine);
                                 }},
                      FlagChange{"OtherFlag", 0, 1, unrecognised},
                      FlagChange{"NoStore", kFlagRoutine + 9, 0,
                                 [](uint64_t base) {
                                     // The changed byte is at + 9, but the message names + 8,
                                     // where the store begins.
                                     return fmt::format(
                                         "the code at {:#x} is not the instruction this build has",
                                         base + kFlagRoutine + 8);
                                 }},
                      FlagChange{"StoresElsewhere", 0, 2, unrecognised}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
