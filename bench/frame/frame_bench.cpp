// The game frame on the shipped data: the library started over data/ in the game double, the
// player standing at the sign of 14 Larkspur Rise, its prop standing and its purchase prompt up,
// and the tick run in frames paced as the game paces them (one each 16.7 ms). Each frame's road,
// from the end of the bench's hook in the game's script update (after the hook's own reads of the
// counts) to the return of the game's frame task (the detour, the tick with every wired step, the
// leave; not the double's check of the frame's registers after it), is measured on the script
// thread:
//   - IdleFrames: the allocations of the library on every frame, the natives, the game's own
//     routines and the host's services that a tick calls, the host's memory reads, its mutex
//     locks, the frames that
//     compared the map's icons with those wanted (due every 5 s), and the library's own share
//     of a frame: the road less the time inside the game's code and the host's that the doubles
//     time (game/call_timing.hpp: the natives' dispatch, the game's routines that the library
//     calls outside it, such as PLAYER_PED_ID's inner routine and the sign props' entity
//     routine, the script machinery's enter, leave and lookup, and the host's memory reads and
//     other services, each from its C++ entry to its return), and the same less the timing's own
//     cost (for each timed call that no other timed call was under way around, what an empty
//     timed call costs outside the time it counts, measured in the run). The share still holds what
//     the doubles do not time: the game's machine code on the way into and out of their C++ (a
//     native's stub, PLAYER_PED_ID's handler, a routine's prologue and its undoing), the rest of
//     the game's script update after its hook marked the road's start, and the lock counter's check
//     in each lock. The same share is given for the tick's part of the road: the span inside the
//     game script's context, from where the game's enter routine had entered it to where its
//     leave routine starts (`tick_all` and the few lines of the detour around it), less the
//     doubles' timed time in it and their timing's cost in the same way. The road's share holds
//     besides the detour's choice of the script thread and its calls of the enter and leave
//     routines. The locks are the script thread's pthread_mutex_lock calls on the road, the
//     doubles' own among them (the host's key and pad services take the host's lock);
//   - RiseRoomFrames and RiseEditorFrames: 14 Larkspur Rise owned (as bought at a fixed time) with
//     its saved layout, which moves its armchair, the player standing in its room, and the same
//     figures as IdleFrames: in the room, where the home state's re-entry of the layout rescans
//     the room every 850 ms, and with the editor open, whose rescan runs every 2 s and whose
//     camera is fitted every 120 ms; `tick_own_less_timing_ns_median` is the library's share of
//     an idle tick there. Afterwards the Rise is no longer owned and the player is back at its
//     sign;
//   - PurchaseFrames: a press of the prompt and the frames until the home is owned, with the
//     longest frame road of the purchase (its longest stall of the script thread) against the
//     longest idle one;
//   - SaleFrames: the same home sold from the editor's settings page, with the longest frame
//     road of the sale from its confirmation to its end against the longest idle one;
//   - SaleScan/N: the sale step's scan over N listings with N signs, a few of them near the
//     player, and its time per listing against that of 100 listings;
//   - IdleSyscalls: the shipped tables back, the player at another home's sign with its prop
//     standing and its prompt up, the map's icons compared once since the purchase before, and
//     the system calls of the library on every frame (the host's memory reads' system calls, the
//     host's own, and the world's reads and writes of the library's places, which the game makes
//     without the system, are told apart). Last, since from then
//     on every system call of the script thread takes a round trip to the counter's supervisor,
//     which would lengthen the frames the others time.
// Its own program, since its start-up loads the one native table of the process.
//
//     marrowick-frame-bench [--paced_seconds=5] [benchmark flags]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "buy/purchase.hpp"
#include "catalogue/catalogue.hpp"
#include "game/call_timing.hpp"
#include "game/game.hpp"
#include "game/world/mod_memory.hpp"
#include "game/world/shipped_homes.hpp"
#include "game/world/world.hpp"
#include "home/paint/editor_views.hpp"
#include "home/paint/home_worker.hpp"
#include "host/host_double.hpp"
#include "lib/activity_board.hpp"
#include "lib/host.hpp"
#include "mod/start_up.hpp"
#include "natives/game_calls.hpp"
#include "natives/native_call.hpp"
#include "natives/native_table.hpp"
#include "owned/owned_keys.hpp"
#include "props/sign_props.hpp"
#include "sale/sale_tick.hpp"
#include "sale/signs_table.hpp"
#include "support/allocation_counter.hpp"
#include "support/editor_worker_double.hpp"
#include "support/lock_counter.hpp"
#include "support/syscall_counter.hpp"
#include "support/temp_dir.hpp"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kHome = 0x1a2b0001;  // 14 Larkspur Rise, its sign in data/signs.tsv
// The Rise owned as bought at this time, and its saved layout of that ownership: the armchair
// (built at the room point + (1.5, 0.5, -0.9), of the interior's own list) moved a metre along +x
// and turned.
constexpr const char* kRiseOwned =
    "# marrowick owned 1: time, key, price, name\n"
    "1767225600\t1a2b0001\t385000\t14 Larkspur Rise\n";
constexpr const char* kNoneOwned = "# marrowick owned 1: time, key, price, name\n";
constexpr const char* kRiseLayout =
    "# marrowick layout 2\n"
    "home\t1a2b0001\t1767225600\t1\t0\t0\n"
    "piece\t-1193.5\t-331\t39.6\tffffffff\t0000000085a0bcc1\t-1192\t-330.5"
    "\t38.7\t0\t0\tmove\t-1191\t-330.5\t38.7\t90\n"
    "end\n";
constexpr uint64_t kPayer = 0x51a0;
constexpr int64_t kChecking = 1500000;
constexpr auto kFrame = std::chrono::microseconds(16667);

double paced_seconds = 5.0;

// What one frame's road cost on the script thread.
struct FrameCost {
    // The library's: the counted ones less the host's reads' and the world's reads and writes of
    // the library's places (a native's answers, which the game fills without the system).
    uint64_t syscalls = 0;
    uint64_t allocations = 0;
    uint64_t natives = 0;
    uint64_t reads = 0;           // the host's memory reads
    uint64_t routines = 0;        // the game's routines called outside the natives' dispatch
    uint64_t services = 0;        // the host's services other than the reads
    uint64_t timed_calls = 0;     // the timed calls that no other one was under way around
    uint64_t outer_natives = 0;   // of those, the natives
    uint64_t locks = 0;           // pthread_mutex_lock calls
    bool compared_icons = false;  // the map's icons were compared with those wanted
    double road_ns = 0;           // from the end of the game's script update to the frame's end
    double own_ns = 0;            // the road less the time of the doubles' timed calls
    // The tick's part of the road: the span inside the game script's context, where the tick
    // runs, its own time and its timed calls as the road's.
    double tick_ns = 0;
    double tick_own_ns = 0;
    uint64_t tick_timed_calls = 0;
    uint64_t tick_outer_natives = 0;
    std::vector<long> numbers;  // the counted calls (the host's among them)
};

struct FrameWorld {
    FrameWorld();
    FrameCost run_frame();
    // Frames until the sign's prop stands and its prompt is up.
    void wait_for_prompt_at(const marrowick::SaleSign& sign);
    void check(bool ok, const std::string& what) const;

    testing_support::TempDir root;
    std::string mod_folder;
    std::string save_folder;
    sim::Game game;
    sim::World world;
    sim::HostDouble host;
    testing_support::SyscallCounter syscalls;

    // Marked at the end of the game's script update, on the script thread.
    Clock::time_point update_end;
    uint64_t syscalls_at_update_end = 0;
    uint64_t allocations_at_update_end = 0;
    uint64_t reads_at_update_end = 0;
    uint64_t read_calls_at_update_end = 0;
    uint64_t world_calls_at_update_end = 0;
    uint64_t read_ns_at_update_end = 0;
    uint64_t natives_at_update_end = 0;
    uint64_t native_ns_at_update_end = 0;
    sim::CallTally routines_at_update_end;
    uint64_t services_at_update_end = 0;
    uint64_t service_ns_at_update_end = 0;
    uint64_t timed_calls_at_update_end = 0;
    uint64_t outer_natives_at_update_end = 0;
    uint64_t locks_at_update_end = 0;
};

void FrameWorld::check(bool ok, const std::string& what) const {
    if (ok) return;
    std::fprintf(stderr, "frame bench: %s\n", what.c_str());
    for (const std::string& line : host.log_texts())
        std::fprintf(stderr, "  log: %s\n", line.c_str());
    std::abort();
}

FrameWorld::FrameWorld() : mod_folder(root.mkdir("mods")), save_folder(root.path() + "/profile") {
    std::filesystem::copy(MARROWICK_SOURCE_DIR "/data", mod_folder,
                          std::filesystem::copy_options::recursive);
    host.set_mod_folder(mod_folder);
    host.set_save_folder(save_folder);
    host.set_near_region(game.image.near_region(), game.image.near_region_size());
    host.set_image_base(game.image.address());
    host.set_thread_block_source(&sim::GameCreation::calling_thread_block);
    world.install(game.natives);
    world.install_sign_drawables(game.image, game.props);
    // The shipped homes' interiors with their furniture, lamps and doors, and the Rise's saved
    // layout, which the layout store reads at start-up.
    world.models.add_furniture();
    world.install_lamp_lights(game.image, game.props, game.lights);
    sim::add_shipped_doors(world, game.doors);
    sim::add_shipped_interiors(world, game.interiors, true);
    root.write("profile/marrowick-layout.tsv", kRiseLayout);
    // One of the game's scripts, in whose context the sign objects are made.
    game.creation.set_object_script();
    world.inventories.inventory_of = {{sim::kFirstProtagonist, kPayer}};
    world.inventories.open_accounts(kPayer, kChecking);
    world.inventories.spend_timing = {5, false};
    world.inventories.add_timing = {5, false};
    game.scripts.on_update([this] {
        world.next_frame();
        syscalls_at_update_end = syscalls.count();
        allocations_at_update_end = testing_support::thread_allocations();
        reads_at_update_end = sim::HostDouble::memory_reads_on_this_thread();
        read_calls_at_update_end = sim::HostDouble::memory_read_system_calls_on_this_thread();
        world_calls_at_update_end = sim::mod_memory_system_calls_on_this_thread();
        read_ns_at_update_end = sim::HostDouble::memory_read_nanoseconds_on_this_thread();
        natives_at_update_end = game.natives.timed_calls();
        native_ns_at_update_end = game.natives.timed_nanoseconds();
        routines_at_update_end = sim::game_routines_on_this_thread();
        services_at_update_end = sim::HostDouble::service_calls_on_this_thread();
        service_ns_at_update_end = sim::HostDouble::service_nanoseconds_on_this_thread();
        timed_calls_at_update_end = sim::outermost_timed_calls_on_this_thread();
        outer_natives_at_update_end = sim::outermost_natives_on_this_thread();
        locks_at_update_end = testing_support::thread_mutex_locks();
        testing_support::count_thread_mutex_locks(true);
        // The road starts after the counts above: their reads are the bench's, not the frame's.
        update_end = Clock::now();
    });
    game.natives.write_table(mod_folder);
    game.natives.set_recording(false);  // the double's records would allocate on every call
    world.drawables.recording = false;
    game.natives.set_timing(true);
    check(marrowick::claim_host(&host.table()), "the host slot is taken");
    // The editor's worker is the bench's: a window that the sale's actions are queued into.
    marrowick::replace_home_worker_start(testing_support::start_worker_double);
    marrowick::start_up(mod_folder);
    check(host.has_logged("script tick installed: runs after the game's script update"),
          "start-up did not install the tick");

    // The player at the home's sign: the props tick stands its object, and the prompt goes up.
    const marrowick::SaleSign sign{kHome, -1203.5f, -331.25f, 37.6f, 215.5f};
    const marrowick::Vector3 front = marrowick::sign_front_point(sign);
    world.entities.player().position = {front.x + 1, front.y, front.z - 0.9f};
    wait_for_prompt_at(sign);

    // A second of frames first: every step has been due once. Then frames past the double's
    // bounded record of the script threads it entered, whose growth would count as the script
    // thread's allocations.
    for (int i = 0; i < 60; ++i)
        (void)run_frame();
    game.thread.run_frames(4200);
}

void FrameWorld::wait_for_prompt_at(const marrowick::SaleSign& sign) {
    // This sign's prompt, which stands at its front: another sign's may still be up.
    const marrowick::Vector3 front = marrowick::sign_front_point(sign);
    const auto prompt_up = [&] {
        for (const sim::Prompt& prompt : world.prompts.live()) {
            const float dx = prompt.at.x - front.x, dy = prompt.at.y - front.y,
                        dz = prompt.at.z - front.z;
            if (dx * dx + dy * dy + dz * dz < 0.25f) return true;
        }
        return false;
    };
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
    while (!(marrowick::is_sign_prop_shown(sign) && prompt_up()) && Clock::now() < deadline) {
        marrowick::mark_properties_changed();
        game.thread.run_frames(1);
        std::this_thread::sleep_for(kFrame);
    }
    check(marrowick::is_sign_prop_shown(sign), "the sign's prop does not stand");
    check(prompt_up(), "no prompt at the sign");
}

FrameCost FrameWorld::run_frame() {
    FrameCost cost;
    const uint64_t icon_questions = world.map_icons.existence_questions;
    game.thread.run_on_thread([&] {
        syscalls.reset();
        syscalls.start();
        game.scripts.run_frame();
        // The road ends where the frame task returned, before the double checks its registers.
        const Clock::time_point end = game.scripts.last_frame_task_end();
        testing_support::count_thread_mutex_locks(false);
        syscalls.stop();
        const uint64_t reads = sim::HostDouble::memory_reads_on_this_thread() - reads_at_update_end;
        const uint64_t counted = syscalls.count() - syscalls_at_update_end;
        const uint64_t hosts =
            sim::HostDouble::memory_read_system_calls_on_this_thread() - read_calls_at_update_end +
            (sim::mod_memory_system_calls_on_this_thread() - world_calls_at_update_end);
        cost.syscalls = counted > hosts ? counted - hosts : 0;
        cost.allocations = testing_support::thread_allocations() - allocations_at_update_end;
        cost.natives = game.natives.timed_calls() - natives_at_update_end;
        cost.reads = reads;
        const sim::CallTally routines = sim::game_routines_on_this_thread();
        cost.routines = routines.calls - routines_at_update_end.calls;
        cost.services = sim::HostDouble::service_calls_on_this_thread() - services_at_update_end;
        cost.timed_calls = sim::outermost_timed_calls_on_this_thread() - timed_calls_at_update_end;
        cost.outer_natives = sim::outermost_natives_on_this_thread() - outer_natives_at_update_end;
        cost.locks = testing_support::thread_mutex_locks() - locks_at_update_end;
        cost.compared_icons = world.map_icons.existence_questions != icon_questions;
        cost.road_ns = std::chrono::duration<double, std::nano>(end - update_end).count();
        // Each kind counts its calls' own time: a native that a routine dispatches counts as the
        // native's only.
        const uint64_t others =
            (game.natives.timed_nanoseconds() - native_ns_at_update_end) +
            (sim::HostDouble::memory_read_nanoseconds_on_this_thread() - read_ns_at_update_end) +
            (routines.nanoseconds - routines_at_update_end.nanoseconds) +
            (sim::HostDouble::service_nanoseconds_on_this_thread() - service_ns_at_update_end);
        cost.own_ns = cost.road_ns - static_cast<double>(others);
        if (const auto span = game.scripts.last_context_span()) {
            cost.tick_ns = static_cast<double>(span->nanoseconds);
            cost.tick_own_ns = cost.tick_ns - static_cast<double>(span->timed_nanoseconds);
            cost.tick_timed_calls = span->outermost_calls;
            cost.tick_outer_natives = span->outermost_natives;
        }
        if (cost.syscalls > 0) {
            const std::vector<long> numbers = syscalls.numbers();
            cost.numbers.assign(
                numbers.begin() +
                    std::min<ptrdiff_t>(static_cast<ptrdiff_t>(numbers.size()),
                                        static_cast<ptrdiff_t>(syscalls_at_update_end)),
                numbers.end());
        }
    });
    return cost;
}

FrameWorld& frame_world() {
    static auto* made = new FrameWorld();
    return *made;
}

// Runs paced frames for the duration or until `done`; answers each frame's cost.
template <class Done>
std::vector<FrameCost> run_paced(FrameWorld& w, double seconds, Done done) {
    std::vector<FrameCost> costs;
    const Clock::time_point start = Clock::now();
    Clock::time_point next = start;
    while (Clock::now() - start < std::chrono::duration<double>(seconds) && !done()) {
        std::this_thread::sleep_until(next);
        next += kFrame;
        costs.push_back(w.run_frame());
    }
    return costs;
}

std::string names_of(const std::vector<long>& numbers) {
    std::string text;
    for (long number : numbers) {
        if (!text.empty()) text += ' ';
        text += testing_support::syscall_name(number);
    }
    return text;
}

double longest_road(const std::vector<FrameCost>& costs) {
    double longest = 0;
    for (const FrameCost& cost : costs)
        longest = std::max(longest, cost.road_ns);
    return longest;
}

// What a timed call adds to the road outside the time it counts: the doubles time each call
// with two reads of the time-stamp counter, and of a call that no other timed call was under
// way around, the bookkeeping around the reads and about one read fall outside the counted time,
// into the library's share (a timed call inside another falls inside the outer one's time).
// Measured as empty timed calls: their wall time less the time they counted.
double timer_outside_ns() {
    static const double cost = [] {
        double best = 1e9;
        for (int round = 0; round < 5; ++round) {
            constexpr int kCalls = 100000;
            uint64_t counted = 0;
            const Clock::time_point start = Clock::now();
            for (int i = 0; i < kCalls; ++i) {
                sim::CallTimer timer;
                counted += timer.stop();
            }
            const double total =
                std::chrono::duration<double, std::nano>(Clock::now() - start).count();
            best = std::min(best, (total - static_cast<double>(counted)) / kCalls);
        }
        return std::max(best, 0.0);
    }();
    return cost;
}

// What a native adds to the road outside the time it counts: the game's machine code on its way
// (its stub and the dispatcher's prologue and epilogue in the game's calling convention) and the
// timing's bookkeeping. Measured as calls of an empty native through its stub, made as the
// library makes them: their wall time less the time the dispatcher counted.
double native_outside_ns(FrameWorld& w) {
    static const double cost = [&] {
        constexpr uint64_t kEmpty = 0xBE7C400000000001ull;
        w.game.natives.add(kEmpty, "BENCH_EMPTY_NATIVE", 0, 1, [](sim::NativeContext&) {});
        const uint64_t address = w.game.image.address() + w.game.natives.handler_offset(kEmpty);
        double best = 1e9;
        w.game.thread.run_on_thread([&] {
            static uint64_t arguments[marrowick::kArgumentArea] = {};
            static uint64_t results[marrowick::kResultArea] = {};
            for (int round = 0; round < 5; ++round) {
                constexpr int kCalls = 20000;
                const uint64_t counted_before = w.game.natives.timed_nanoseconds();
                const Clock::time_point start = Clock::now();
                for (int i = 0; i < kCalls; ++i) {
                    marrowick::NativeCall call{arguments, results, 0, marrowick::kResultArea};
                    marrowick::call_native_handler(address, &call);
                }
                const double total =
                    std::chrono::duration<double, std::nano>(Clock::now() - start).count();
                const auto counted =
                    static_cast<double>(w.game.natives.timed_nanoseconds() - counted_before);
                best = std::min(best, (total - counted) / kCalls);
            }
        });
        return std::max(best, timer_outside_ns());
    }();
    return cost;
}

double median_of(std::vector<double> values) {
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + static_cast<ptrdiff_t>(values.size() / 2),
                     values.end());
    return values[values.size() / 2];
}

// An own time less what its timed calls add outside the time they count.
double less_timing(double own_ns, uint64_t timed_calls, uint64_t outer_natives) {
    return own_ns - static_cast<double>(timed_calls) * timer_outside_ns() -
           static_cast<double>(outer_natives) *
               (native_outside_ns(frame_world()) - timer_outside_ns());
}

// The figures of a run of idle frames. Times are the median frame's (a paced frame on a loaded
// machine is often preempted or starts with cold caches: the mean shows those) and the mean.
void report_idle(benchmark::State& state, const std::vector<FrameCost>& costs, bool syscalls) {
    uint64_t calls = 0, allocations = 0, natives = 0, frames_with_either = 0, comparisons = 0;
    uint64_t routines = 0, services = 0, locks = 0, reads = 0;
    double own = 0, road = 0;
    std::vector<double> owns, roads, untimed, tick_untimed, ticks;
    std::vector<long> first_calls;
    for (const FrameCost& cost : costs) {
        calls += cost.syscalls;
        allocations += cost.allocations;
        natives += cost.natives;
        routines += cost.routines;
        services += cost.services;
        locks += cost.locks;
        reads += cost.reads;
        comparisons += cost.compared_icons ? 1 : 0;
        own += cost.own_ns;
        road += cost.road_ns;
        owns.push_back(cost.own_ns);
        untimed.push_back(less_timing(cost.own_ns, cost.timed_calls, cost.outer_natives));
        tick_untimed.push_back(
            less_timing(cost.tick_own_ns, cost.tick_timed_calls, cost.tick_outer_natives));
        ticks.push_back(cost.tick_ns);
        roads.push_back(cost.road_ns);
        if ((syscalls ? cost.syscalls : cost.allocations) > 0 && frames_with_either++ == 0) {
            first_calls = cost.numbers;
        }
    }
    const auto frames = static_cast<double>(costs.size());
    state.SetIterationTime(road / 1e9);
    state.counters["frames"] = frames;
    state.counters["natives_per_tick"] = static_cast<double>(natives) / frames;
    state.counters["routines_per_tick"] = static_cast<double>(routines) / frames;
    state.counters["services_per_tick"] = static_cast<double>(services) / frames;
    state.counters["locks_per_tick"] = static_cast<double>(locks) / frames;
    state.counters["reads_per_tick"] = static_cast<double>(reads) / frames;
    state.counters["icon_comparisons"] = static_cast<double>(comparisons);
    if (syscalls) {
        // The purchase's notice is still shown through these frames: its allocations are no
        // idle tick's, and only the system calls are counted here.
        state.counters["syscalls"] = static_cast<double>(calls);
        if (!first_calls.empty()) state.SetLabel("first calls: " + names_of(first_calls));
        return;
    }
    state.counters["allocations"] = static_cast<double>(allocations);
    state.counters["frames_with_either"] = static_cast<double>(frames_with_either);
    state.counters["own_ns_median"] = median_of(owns);
    state.counters["own_ns_mean"] = own / frames;
    state.counters["own_less_timing_ns_median"] = median_of(untimed);
    state.counters["tick_own_less_timing_ns_median"] = median_of(tick_untimed);
    state.counters["tick_ns_median"] = median_of(ticks);
    state.counters["timer_outside_ns"] = timer_outside_ns();
    state.counters["native_outside_ns"] = native_outside_ns(frame_world());
    state.counters["road_ns_median"] = median_of(roads);
    state.counters["road_ns_mean"] = road / frames;
}

void IdleFrames(benchmark::State& state) {
    FrameWorld& w = frame_world();
    for (auto _ : state)
        report_idle(state, run_paced(w, paced_seconds, [] { return false; }), false);
}
BENCHMARK(IdleFrames)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same frames one after the other with warm caches: the road's own cost without the
// machine's share.
void IdleFramesBackToBack(benchmark::State& state) {
    FrameWorld& w = frame_world();
    for (auto _ : state) {
        std::vector<FrameCost> costs;
        for (int i = 0; i < 3000; ++i)
            costs.push_back(w.run_frame());
        report_idle(state, costs, false);
    }
}
BENCHMARK(IdleFramesBackToBack)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Paced frames until `done` holds, at most for the seconds given.
template <class Done>
bool paced_until(FrameWorld& w, double seconds, Done done) {
    (void)run_paced(w, seconds, done);
    return done();
}

void press_editor_key(FrameWorld& w) {
    w.host.set_key_down('H', true);
    (void)run_paced(w, 0.1, [] { return false; });
    w.host.set_key_down('H', false);
    (void)run_paced(w, 0.1, [] { return false; });
}

// The Rise owned (or no longer), as the owned keys' watcher reads the file again.
void own_rise(FrameWorld& w, bool owned) {
    w.root.write("profile/marrowick-owned.tsv", owned ? kRiseOwned : kNoneOwned);
    w.check(paced_until(w, 10.0,
                        [&] {
                            auto held = marrowick::is_key_owned(kHome);
                            return held && *held == owned;
                        }),
            owned ? "the Rise did not become owned" : "the Rise stayed owned");
}

void RiseRoomFrames(benchmark::State& state) {
    FrameWorld& w = frame_world();
    own_rise(w, true);
    const sim::Vector3 room = sim::shipped_place(kHome).rooms.at(0);
    w.world.entities.player().position = room;
    // The home state enters the saved layout at its next slow step; then every step is due once.
    w.check(paced_until(w, 10.0,
                        [&] {
                            for (const std::string& line : w.host.log_texts()) {
                                if (line.starts_with("home: 1a2b0001 replay confirmed")) {
                                    return true;
                                }
                            }
                            return false;
                        }),
            "the home state did not enter the Rise's saved layout");
    (void)run_paced(w, 3.0, [] { return false; });
    for (auto _ : state)
        report_idle(state, run_paced(w, paced_seconds, [] { return false; }), false);
}
BENCHMARK(RiseRoomFrames)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The frames of the place one after the other with warm caches, as IdleFramesBackToBack.
std::vector<FrameCost> run_back_to_back(FrameWorld& w) {
    std::vector<FrameCost> costs;
    for (int i = 0; i < 3000; ++i)
        costs.push_back(w.run_frame());
    return costs;
}

void RiseRoomFramesBackToBack(benchmark::State& state) {
    FrameWorld& w = frame_world();
    for (auto _ : state)
        report_idle(state, run_back_to_back(w), false);
}
BENCHMARK(RiseRoomFramesBackToBack)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void RiseEditorFrames(benchmark::State& state) {
    FrameWorld& w = frame_world();
    press_editor_key(w);
    w.check(paced_until(w, 5.0, [] { return marrowick::is_home_editor_open(); }),
            "the editor did not open in the Rise's room");
    (void)run_paced(w, 3.0, [] { return false; });
    for (auto _ : state)
        report_idle(state, run_paced(w, paced_seconds, [] { return false; }), false);
}
BENCHMARK(RiseEditorFrames)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void RiseEditorFramesBackToBack(benchmark::State& state) {
    FrameWorld& w = frame_world();
    for (auto _ : state)
        report_idle(state, run_back_to_back(w), false);
    w.check(marrowick::is_home_editor_open(), "the editor did not stay open");
    // The editor closed, the Rise no longer owned and the player back at its sign, for the
    // purchase.
    press_editor_key(w);
    w.check(paced_until(w, 5.0, [] { return !marrowick::is_home_editor_open(); }),
            "the editor did not close");
    own_rise(w, false);
    const marrowick::SaleSign sign{kHome, -1203.5f, -331.25f, 37.6f, 215.5f};
    const marrowick::Vector3 front = marrowick::sign_front_point(sign);
    w.world.entities.player().position = {front.x + 1, front.y, front.z - 0.9f};
    w.wait_for_prompt_at(sign);
    (void)run_paced(w, 1.0, [] { return false; });
}
BENCHMARK(RiseEditorFramesBackToBack)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void PurchaseFrames(benchmark::State& state) {
    FrameWorld& w = frame_world();
    for (auto _ : state) {
        const std::vector<FrameCost> idle = run_paced(w, 1.0, [] { return false; });
        w.check(!w.world.prompts.live().empty(), "no prompt to press");
        w.check(w.world.prompts.press(w.world.prompts.live().front().handle), "no press");
        bool started = false;
        const std::vector<FrameCost> costs = run_paced(w, 30.0, [&] {
            if (marrowick::is_purchase_under_way()) started = true;
            return started && !marrowick::is_purchase_under_way();
        });
        auto owned = marrowick::is_key_owned(kHome);
        w.check(owned && *owned, "the home was not bought");
        const double longest = longest_road(costs);
        state.SetIterationTime(longest / 1e9);
        state.counters["frames"] = static_cast<double>(costs.size());
        state.counters["longest_stall_ms"] = longest / 1e6;
        state.counters["idle_longest_ms"] = longest_road(idle) / 1e6;
        state.counters["ratio"] = longest / std::max(longest_road(idle), 1.0);
    }
}
BENCHMARK(PurchaseFrames)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The home bought above sold from the editor's settings page: the editor opened on its lot and
// its frames run first, then the sale's confirmation and the frames until the sale has ended,
// and a few after it, with the longest frame road of the sale (its longest stall of the script
// thread) against the longest idle one.
void SaleFrames(benchmark::State& state) {
    FrameWorld& w = frame_world();
    for (auto _ : state) {
        // The entrance of 14 Larkspur Rise, inside its lot outline.
        w.world.entities.player().position = {-1196.80f, -337.90f, 38.40f};
        (void)run_paced(w, 1.0, [] { return false; });
        w.host.set_key_down('H', true);
        (void)run_paced(w, 0.1, [] { return false; });
        w.host.set_key_down('H', false);
        (void)run_paced(w, 1.0, [] { return false; });
        w.check(marrowick::is_home_editor_open(), "the editor did not open on the lot");
        const std::vector<FrameCost> idle = run_paced(w, 1.0, [] { return false; });
        namespace action = marrowick::editor_action;
        w.check(testing_support::queue_editor_actions(
                    {marrowick::EditorAction{action::kToggleSettings},
                     marrowick::EditorAction{action::kOpenConfirmation, 1},
                     marrowick::EditorAction{action::kConfirm, 1}}),
                "no editor window to queue the sale in");
        bool started = false;
        std::vector<FrameCost> costs = run_paced(w, 30.0, [&] {
            if (marrowick::is_home_sale_under_way()) started = true;
            return started && !marrowick::is_home_sale_under_way();
        });
        w.check(started, "the sale did not start");
        for (const FrameCost& cost : run_paced(w, 0.5, [] { return false; }))
            costs.push_back(cost);
        auto owned = marrowick::is_key_owned(kHome);
        w.check(owned && !*owned, "the home was not sold");
        w.check(!marrowick::is_home_editor_open(), "the editor stayed open");
        const double longest = longest_road(costs);
        state.SetIterationTime(longest / 1e9);
        state.counters["frames"] = static_cast<double>(costs.size());
        state.counters["longest_stall_ms"] = longest / 1e6;
        state.counters["idle_longest_ms"] = longest_road(idle) / 1e6;
        state.counters["ratio"] = longest / std::max(longest_road(idle), 1.0);
    }
}
BENCHMARK(SaleFrames)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// N listed homes with N signs on a grid 40 m apart, 100 to a row, the player at the first.
double scan_time_per_listing(FrameWorld& w, int listings) {
    std::vector<marrowick::Property> rows;
    std::string signs = "# marrowick signs 1\n";
    for (int i = 0; i < listings; ++i) {
        const auto key = static_cast<uint32_t>(0x30000000 + i);
        const float x = 1000.0f + 40.0f * static_cast<float>(i % 100);
        const float y = 2000.0f + 40.0f * static_cast<float>(i / 100);
        rows.push_back({fmt::format("Home {}", i), 100000, marrowick::PropertySource::Home, 0, key,
                        0, x, y, 30});
        signs += fmt::format("{:08x}\t{}\t{}\t30\t90\n", key, x, y + 1);
    }
    marrowick::install_property_table(std::move(rows));
    const std::string tables = w.root.mkdir(fmt::format("signs-{}", listings));
    w.root.write(fmt::format("signs-{}/signs.tsv", listings), signs);
    w.check(marrowick::load_signs_table(tables).has_value(), "the signs did not load");
    w.world.entities.player().position = {1000, 2000, 30};
    constexpr int kScans = 20;
    double total_ns = 0;
    w.game.thread.run_on_thread([&] {
        marrowick::InScriptScope in_script;
        marrowick::mark_properties_changed();
        marrowick::sale_tick();  // the prompts of the new table's near signs
        for (int scan = 0; scan < kScans; ++scan) {
            marrowick::mark_properties_changed();
            const Clock::time_point start = Clock::now();
            marrowick::sale_tick();
            total_ns += std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        }
    });
    return total_ns / kScans / listings;
}

void SaleScan(benchmark::State& state) {
    FrameWorld& w = frame_world();
    const auto listings = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const double baseline = scan_time_per_listing(w, 100);
        const double per_listing = scan_time_per_listing(w, listings);
        state.SetIterationTime(per_listing * listings / 1e9);
        state.counters["scan_ms"] = per_listing * listings / 1e6;
        state.counters["ns_per_listing"] = per_listing;
        state.counters["ratio"] = per_listing / baseline;
    }
}
BENCHMARK(SaleScan)->Arg(100)->Arg(1000)->Arg(3000)->Iterations(1)->UseManualTime()->Unit(
    benchmark::kMillisecond);

void IdleSyscalls(benchmark::State& state) {
    FrameWorld& w = frame_world();
    // The shipped tables again, and the player at the sign of Dunmore Lane Bungalow, beside its
    // entrance (signs.tsv holds no row for it), its prop standing.
    w.check(marrowick::load_catalogue(w.mod_folder, w.mod_folder).has_value(),
            "the catalogue did not load");
    w.check(marrowick::load_signs_table(w.mod_folder).has_value(), "the signs did not load");
    std::optional<marrowick::SaleSign> sign;
    for (const marrowick::Property& row : marrowick::copy_property_table()) {
        if (row.key == 0x1a2b0002) sign = marrowick::sale_sign_position(row);
    }
    w.check(sign.has_value(), "no sign of Dunmore Lane Bungalow");
    const marrowick::Vector3 front = marrowick::sign_front_point(*sign);
    w.world.entities.player().position = {front.x + 1, front.y, front.z};
    w.wait_for_prompt_at(*sign);
    for (int i = 0; i < 60; ++i)
        (void)w.run_frame();
    // Until the map's icons have been compared with those wanted (every 5 s) since the benches
    // before, whose purchase changed them: then the window's frames change nothing there.
    const uint64_t questions = w.world.map_icons.existence_questions;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(12);
    while (w.world.map_icons.existence_questions == questions && Clock::now() < deadline) {
        (void)w.run_frame();
        std::this_thread::sleep_for(kFrame);
    }
    w.check(w.world.map_icons.existence_questions != questions,
            "the map's icons were not compared");
    bool watched = false;
    w.game.thread.run_on_thread([&] { watched = w.syscalls.watch_calling_thread(); });
    w.check(watched, "the script thread's system calls cannot be counted: " + w.syscalls.failure());
    for (auto _ : state)
        report_idle(state, run_paced(w, paced_seconds, [] { return false; }), true);
}
BENCHMARK(IdleSyscalls)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        constexpr std::string_view kPaced = "--paced_seconds=";
        if (std::string_view(argv[i]).starts_with(kPaced)) {
            paced_seconds = std::atof(argv[i] + kPaced.size());
            continue;
        }
        rest.push_back(argv[i]);
    }
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The library's threads and the game's patched code stay with the process.
    std::fflush(stdout);
    std::_Exit(0);
}
