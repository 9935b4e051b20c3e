// What the benchmarks share: one game double with its host double per process (the host
// double is one of a kind), claimed as the mod's host, the double's small world with its
// natives, the process's one native table, and the timing of a ratio.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "game/game.hpp"
#include "game/world/world.hpp"
#include "host/host_double.hpp"

namespace bench {

// A native of the game's registry that adds its two argument cells.
inline constexpr uint64_t kAddNative = 0x0123456789ABCDEF;

struct BenchWorld {
    BenchWorld();
    sim::Game game;
    sim::HostDouble host;
    sim::World world;  // its natives registered, their calls not recorded
};

// Made on first use: the host's image base and memory near the game are the game's, and the
// mod's host slot holds the host.
BenchWorld& bench_world();

// Writes the game's native table (the world's natives and the adding one) and loads it into the
// mod, once per process.
void load_bench_natives();

// Runs `measured` and `baseline` alternately in batches and reports their time ratio and the
// measured call's own time.
template <class Measured, class Baseline>
void compare(benchmark::State& state, Measured&& measured, Baseline&& baseline, int batch = 256) {
    using Clock = std::chrono::steady_clock;
    Clock::duration measured_time{}, baseline_time{};
    for (auto _ : state) {
        auto start = Clock::now();
        for (int i = 0; i < batch; ++i)
            measured();
        auto middle = Clock::now();
        for (int i = 0; i < batch; ++i)
            baseline();
        auto end = Clock::now();
        measured_time += middle - start;
        baseline_time += end - middle;
    }
    state.counters["ratio"] = static_cast<double>(measured_time.count()) /
                              static_cast<double>(std::max<int64_t>(baseline_time.count(), 1));
    state.counters["ns_per_call"] = benchmark::Counter(
        static_cast<double>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(measured_time).count()) /
        (static_cast<double>(state.iterations()) * batch));
}

}  // namespace bench
