// One step of the furniture editor's session that refits the camera, as a ratio against a bare
// loop of the same projections: the refit asks the game's world-to-screen native for the 48
// points of the rings and, since a narrow view sees only a few of them, the 18 of the grid
// round the last seen one (66 projections), and fits the 21 pairs it kept, solving the 11 by 11
// normal equations. The step's own time, shown beside the ratio, must stay far below a game frame
// (16.7 ms).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "bench_world.hpp"
#include "home/session/edit_session.hpp"
#include "natives/native_call.hpp"
#include "natives/native_table.hpp"
#include "natives/screen_point.hpp"

namespace {

constexpr uint32_t kInterior = 0x4011;

struct PlacementWorld {
    PlacementWorld() {
        bench::load_bench_natives();
        sim::World& world = bench::bench_world().world;
        world.interiors.push_back({{-40, -40, -5}, {40, 40, 20}, kInterior});
        world.entities.player().position = {0, 0, 1};
        // A narrow view from just behind the player, at the lower ring's height: it sees three
        // points of the rings, too few, and then the whole grid round the farthest of them.
        world.camera.at = {0, -1, 0.1f};
        world.camera.tan_half_fov = 0.12f;
        visit.name = "Home";
        visit.image_base = bench::bench_world().game.base();
        visit.key = 0x1a2b0001;
        visit.interior = kInterior;
    }
    marrowick::HomeVisit visit;
    marrowick::HomeWorld home;
    marrowick::HomeLayout layout;
};

void PlacementStepWithRefit(benchmark::State& state) {
    static PlacementWorld* made = new PlacementWorld();
    PlacementWorld& w = *made;
    marrowick::InScriptScope in_script;
    marrowick::EditSession session = marrowick::new_edit_session();
    // The same points as the refit projects.
    const auto rings = marrowick::camera_ring_points({0, 0, 1});
    std::vector<marrowick::Vector3> points(rings.begin(), rings.end());
    for (const marrowick::Vector3& point : marrowick::camera_grid_points({0, 7, 0.1f})) {
        points.push_back(point);
    }
    if (points.size() != marrowick::kMostCameraProjections) std::abort();
    bench::compare(
        state,
        [&] {
            session.camera_refit_due.reset();
            session.next_view_check = marrowick::now() + std::chrono::hours(1);
            auto outcome =
                marrowick::placement_step(session, w.visit, w.home, w.layout, {}, 16.0f / 9.0f);
            if (!outcome) std::abort();
            benchmark::DoNotOptimize(session.pointer.camera);
        },
        [&] {
            for (const marrowick::Vector3& point : points) {
                auto screen = marrowick::world_to_screen(point);
                if (!screen) std::abort();
                benchmark::DoNotOptimize(screen);
            }
        },
        8);
}
BENCHMARK(PlacementStepWithRefit);

}  // namespace
