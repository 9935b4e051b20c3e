// The cost of the road into the game, each as a ratio against a plain indirect call of the
// same C++ handler measured in the same run: one native call through its handler stub, and
// one game frame through the hooked script update with an empty tick.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>

#include "bench_world.hpp"
#include "natives/native_call.hpp"
#include "natives/native_table.hpp"
#include "wyndrel/script_hook.hpp"

namespace {

constexpr uint64_t kHash = bench::kAddNative;

struct World {
    World() {
        bench::load_bench_natives();
        if (!marrowick::hook_script_update(game.base(), [] {})) std::abort();
    }
    sim::Game& game = bench::bench_world().game;
};

World& world() {
    static World* made = new World();
    return *made;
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
    bench::compare(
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
    bench::compare(
        state, [&] { benchmark::DoNotOptimize(w.game.scripts.run_frame()); },
        [&] { benchmark::DoNotOptimize(update(0x11, 0x2222, 0x3333, 0x4444)); });
}
BENCHMARK(GameFrameThroughDetour);

}  // namespace
