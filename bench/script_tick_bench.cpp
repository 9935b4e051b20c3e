// The cost of the road into the game, each as a ratio against a plain indirect call of the
// same C++ handler measured in the same run: one native call through its handler stub, and
// one game frame through the hooked script update with an empty tick.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "game/game.hpp"
#include "host/host_double.hpp"
#include "lib/host.hpp"
#include "natives/native_call.hpp"
#include "natives/native_table.hpp"
#include "wyndrel/script_hook.hpp"

namespace {

constexpr uint64_t kHash = 0x0123456789ABCDEF;

struct World {
    World() {
        game.natives.set_recording(false);
        game.natives.add(kHash, "add", 2, 1, [](sim::NativeContext& call) {
            call.results[0] = call.arguments[0] + call.arguments[1];
        });
        std::string folder =
            (std::filesystem::temp_directory_path() / "marrowick-bench-XXXXXX").string();
        if (mkdtemp(folder.data()) == nullptr) std::abort();
        game.natives.write_table(folder);
        host.set_near_region(game.image.near_region(), game.image.near_region_size());
        host.set_image_base(game.base());
        marrowick::claim_host(&host.table());
        if (!marrowick::load_native_table(folder, game.base())) std::abort();
        if (!marrowick::hook_script_update(game.base(), [] {})) std::abort();
        std::filesystem::remove_all(folder);
    }
    sim::Game game;
    sim::HostDouble host;
};

World& world() {
    static World* made = new World();
    return *made;
}

// Runs `measured` and `baseline` alternately in batches and reports their time ratio.
template <class Measured, class Baseline>
void compare(benchmark::State& state, Measured&& measured, Baseline&& baseline) {
    using Clock = std::chrono::steady_clock;
    constexpr int kBatch = 256;
    Clock::duration measured_time{}, baseline_time{};
    for (auto _ : state) {
        auto start = Clock::now();
        for (int i = 0; i < kBatch; ++i)
            measured();
        auto middle = Clock::now();
        for (int i = 0; i < kBatch; ++i)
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
        (static_cast<double>(state.iterations()) * kBatch));
}

void NativeCallThroughStub(benchmark::State& state) {
    World& w = world();
    marrowick::InScriptScope in_script;
    std::array<uint64_t, 2> arguments{1, 2};
    std::array<uint64_t, 1> results{};
    std::array<uint64_t, 64> argument_area{1, 2};
    std::array<uint64_t, 32> result_area{};
    marrowick::NativeCall call{argument_area.data(), result_area.data(), 2, 32};
    auto* volatile dispatch = &sim::NativeRegistry::dispatch;
    (void)w;
    compare(
        state, [&] { benchmark::DoNotOptimize(marrowick::call_native(kHash, arguments, results)); },
        [&] {
            dispatch(reinterpret_cast<const uint8_t*>(&call), kHash);
            benchmark::DoNotOptimize(result_area[0]);
        });
}
BENCHMARK(NativeCallThroughStub);

void GameFrameThroughDetour(benchmark::State& state) {
    World& w = world();
    auto* volatile update = sim::ScriptEngine::update_handler();
    compare(
        state, [&] { benchmark::DoNotOptimize(w.game.scripts.run_frame()); },
        [&] { benchmark::DoNotOptimize(update(0x11, 0x2222, 0x3333, 0x4444)); });
}
BENCHMARK(GameFrameThroughDetour);

}  // namespace
