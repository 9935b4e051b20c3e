// The editor's panels against copying the pixels they cover once:
// - a steady frame: a frame of the worker while nothing changed, which paints nothing and hands
//   nothing over (the counters `paints_per_frame` and `handed_per_frame`), against a copy of the
//   three panels' pixels;
// - a full repaint of the three panels (title, toolbar, shelf over the shipped designs'
//   pictures) at 1920 by 1080, against a copy of their pixels.
// The worker runs against the host double with the system's fonts.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_world.hpp"
#include "home/browser/design_catalogue.hpp"
#include "home/paint/home_worker.hpp"
#include "lib/clock.hpp"
#include "measure.hpp"
#include "wyndrel/planes/panel_registry.hpp"

namespace marrowick {
namespace {

// The host double's screen, `panel_rect` and `paint_home_editor` are all given this one pair, so
// the bytes copied match the panels' rectangles at the size painted.
constexpr uint32_t kWidth = 1920;
constexpr uint32_t kHeight = 1080;

// The designs must be loaded before the catalogue is read. The shelf gets at most seven rows,
// while its total counts the whole catalogue, as on a shelf showing one page of many.
SessionView bench_views() {
    load_designs(std::string(MARROWICK_SOURCE_DIR) + "/data");
    ShelfState shelf;
    for (const Design& design : design_catalogue().designs) {
        if (shelf.rows.size() == 7) break;
        ShelfRow row;
        row.label = design.label;
        row.category = design.category;
        // `front()` requires that the design has at least one variant.
        row.model = design.variants.front();
        row.variants = static_cast<uint32_t>(design.variants.size());
        shelf.rows.push_back(row);
    }
    shelf.total = static_cast<uint32_t>(design_catalogue().designs.size());
    SessionView views;
    views.first = TitleView{"14 Larkspur Rise"};
    views.second = ToolbarView{1250, 0, true, false, false, true};
    views.third = ShelfView{"", std::make_shared<const ShelfState>(std::move(shelf))};
    return views;
}

// The bytes of the three panels' pictures, as straight RGBA.
size_t panels_bytes(const SessionView& views) {
    size_t bytes = 0;
    // The list holds pointers to the three members, so the first star below undoes the pointer and
    // the second opens the member, which must hold a view.
    for (const auto* view : {&views.first, &views.second, &views.third}) {
        const PanelRect rect = panel_rect(**view, kWidth, kHeight);
        // Both sides are widened before multiplying; a 400 by 100 panel adds 160,000 bytes.
        bytes += static_cast<size_t>(rect.width) * static_cast<size_t>(rect.height) * 4;
    }
    return bytes;
}

// The length is the target's, so the source must be at least as long. `DoNotOptimize` keeps the
// compiler from dropping a copy that nobody reads.
void copy_bytes(std::vector<uint8_t>& to, const std::vector<uint8_t>& from) {
    std::memcpy(to.data(), from.data(), to.size());
    benchmark::DoNotOptimize(to.data());
}

// Sums the frame serials of the registered panels with one of these ids; a panel without a frame
// adds nothing. The caller compares two sums to see whether a new frame was handed over between
// them.
uint64_t handed_serials(const std::array<uint64_t, 3>& ids) {
    std::vector<RegisteredPanel> panels;
    copy_registered_panels(panels);
    uint64_t sum = 0;
    for (const RegisteredPanel& panel : panels) {
        for (const uint64_t id : ids)
            if (panel.id == id && panel.frame) sum += panel.frame->serial;
    }
    return sum;
}

void BM_SteadyEditorFrameVsCopy(benchmark::State& state) {
    bench::BenchWorld& world = bench::bench_world();
    world.host.set_game_active(true);
    world.host.set_screen_size(kWidth, kHeight);
    world.host.set_pointer(std::pair{960.0f, 400.0f});
    const SessionView views = bench_views();
    auto window = make_editor_window(now());
    post_editor_views(*window, views);
    EditorOverlay overlay(window, "");
    auto frame = [&] {
        {
            // The lock covers only the window's fields and is released before `round()` runs.
            std::lock_guard lock(window->mutex);
            window->last_poll = now();
            window->actions.clear();
        }
        auto next = overlay.round();
        return next && next->has_value();
    };
    // This first frame runs before the counts below are taken, so what it paints and hands over is
    // not charged to the steady frames.
    if (!overlay.begin() || !frame()) {
        state.SkipWithError("the worker did not start");
        return;
    }
    std::vector<uint8_t> source(panels_bytes(views), 0x5A);
    std::vector<uint8_t> target(source.size());
    const auto painted = overlay.paint_counts();
    const uint64_t serials = handed_serials(overlay.panel_ids());
    uint64_t frames = 0;
    measure_against(
        state, "copy",
        [&] {
            if (!frame()) state.SkipWithError("a frame failed");
            ++frames;
        },
        [&] { copy_bytes(target, source); });
    uint64_t paints = 0;
    for (size_t i = 0; i < 3; ++i)
        paints += overlay.paint_counts()[i] - painted[i];
    // With no frame run, dividing by 1 avoids a division by zero.
    const double n = frames > 0 ? static_cast<double>(frames) : 1;
    state.counters["paints_per_frame"] = static_cast<double>(paints) / n;
    // The comparison yields 0 or 1, so this shows that something was handed over, not how often:
    // after 1000 frames any change reads 0.001.
    state.counters["handed_per_frame"] =
        static_cast<double>(handed_serials(overlay.panel_ids()) != serials) / n;
    overlay.take_off_panels();
    overlay.end({});
    // The world is held by reference and outlives this function, so the pointer set above is
    // cleared again.
    world.host.set_pointer(std::nullopt);
}
BENCHMARK(BM_SteadyEditorFrameVsCopy)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_FullEditorRepaintVsCopy(benchmark::State& state) {
    const SessionView views = bench_views();
    std::vector<uint8_t> source(panels_bytes(views), 0x5A);
    std::vector<uint8_t> target(source.size());
    bool failed = false;
    measure_against(
        state, "copy",
        [&] {
            for (const auto* view : {&views.first, &views.second, &views.third}) {
                Result<EditorPicture> picture =
                    paint_home_editor(**view, std::nullopt, kWidth, kHeight, "");
                // Failures are gathered here and reported once after the measurement.
                failed |= !picture;
                benchmark::DoNotOptimize(picture);
            }
        },
        [&] { copy_bytes(target, source); });
    if (failed) state.SkipWithError("a panel did not paint");
}
BENCHMARK(BM_FullEditorRepaintVsCopy)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace marrowick
