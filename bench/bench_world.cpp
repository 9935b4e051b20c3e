/*
 * Builds one process-wide world on first use and, on request, hands its natives to the mod through
 * a table written to a temporary folder.
 */
#include "bench_world.hpp"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "lib/host.hpp"
#include "natives/native_table.hpp"

namespace bench {

BenchWorld::BenchWorld() {
    host.set_near_region(game.image.near_region(), game.image.near_region_size());
    host.set_image_base(game.base());
    marrowick::claim_host(&host.table());
    game.natives.set_recording(false);
    world.install(game.natives);
    game.natives.add(kAddNative, "add", 2, 1, [](sim::NativeContext& call) {
        call.results[0] = call.arguments[0] + call.arguments[1];
    });
}

BenchWorld& bench_world() {
    // Never deleted, so its destructor does not run at exit, when other statics may already be
    // gone.
    static BenchWorld* made = new BenchWorld();
    return *made;
}

void load_bench_natives() {
    static const bool loaded = [] {
        sim::Game& game = bench_world().game;
        std::string folder =
            (std::filesystem::temp_directory_path() / "marrowick-bench-XXXXXX").string();
        // mkdtemp overwrites the six trailing X's in place, so the path must be a mutable string.
        if (mkdtemp(folder.data()) == nullptr) std::abort();
        game.natives.write_table(folder);
        const bool ok = static_cast<bool>(marrowick::load_native_table(folder, game.base()));
        // Removed before the result is checked, because abort would skip the cleanup.
        std::filesystem::remove_all(folder);
        return ok;
    }();
    if (!loaded) std::abort();
}

}  // namespace bench
