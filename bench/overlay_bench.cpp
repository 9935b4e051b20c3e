// One overlay frame of a full-screen 1920 × 1080 panel through the hand-over, against copying
// the panel's bytes once (8 MB): a steady panel costs only its draw, a repainted one (a new
// frame every overlay frame) its upload, which the host here copies; and a panel in four tiles
// repainted with a change inside one of them, which uploads that tile alone (the counter
// `uploads_per_repaint`).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "measure.hpp"
#include "wyndrel/planes/overlay_frame.hpp"
#include "wyndrel/planes/overlay_planes.hpp"
#include "wyndrel/planes/panel_frame.hpp"
#include "wyndrel/planes/panel_registry.hpp"

namespace marrowick {
namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

// A host whose canvases take the pixels into memory of their own and whose draws do nothing;
// it refuses canvases above its side limit, and counts the uploads.
struct BenchHost {
    std::unordered_map<uint32_t, std::vector<uint8_t>> canvases;
    uint32_t next = 1;
    uint32_t side_limit = 0xFFFFFFFF;
    uint64_t uploads = 0;
};
BenchHost host;

extern "C" uint32_t bench_create(uint64_t, uint32_t width, uint32_t height) {
    if (width > host.side_limit || height > host.side_limit) return 0;
    host.canvases[host.next].resize(static_cast<size_t>(width) * height * 4);
    return host.next++;
}
extern "C" int32_t bench_upload(uint64_t, uint32_t handle, const uint8_t* pixels, uint64_t bytes,
                                uint32_t) {
    std::memcpy(host.canvases[handle].data(), pixels, bytes);
    ++host.uploads;
    return 1;
}
extern "C" int32_t bench_draw(uint64_t, uint32_t, float, float, float, float, float, float, float,
                              float) {
    return 1;
}
extern "C" void bench_release(uint64_t, uint32_t handle) {
    host.canvases.erase(handle);
}

OverlayFrame bench_frame() {
    OverlayFrame frame{};
    frame.width = kWidth;
    frame.height = kHeight;
    frame.create_canvas = bench_create;
    frame.upload_canvas = bench_upload;
    frame.draw_canvas = bench_draw;
    frame.release_canvas = bench_release;
    return frame;
}

SharedPanelFrame full_screen_frame(uint32_t colour, std::optional<size_t> changed = {}) {
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight, colour);
    if (changed) pixels[*changed] = 0xFF00FF00;
    return std::make_shared<const PanelFrame>(make_panel_frame(0, 0, kWidth, kHeight, pixels));
}

void BM_SteadyPanelFrameVsCopy(benchmark::State& state) {
    const OverlayFrame frame = bench_frame();
    const uint64_t id = new_panel_id();
    set_panel(id, full_screen_frame(0xF2211629), 255);
    present_overlay_planes(frame);  // the canvas is made and filled once
    std::vector<uint8_t> copy(static_cast<size_t>(kWidth) * kHeight * 4);
    const SharedPanelFrame source = full_screen_frame(0xFF000000);
    measure_against(
        state, "copy", [&] { present_overlay_planes(frame); },
        [&] {
            std::memcpy(copy.data(), source->blocks[0]->data(), copy.size());
            benchmark::DoNotOptimize(copy.data());
        });
    remove_panel(id);
    present_overlay_planes(frame);
}
// Wall time, not the subject's alone: a frame of draws is so short that measuring until it adds
// up to the minimum time would copy gigabytes for the baseline.
BENCHMARK(BM_SteadyPanelFrameVsCopy)->Unit(benchmark::kMicrosecond);

void BM_RepaintedPanelFrameVsCopy(benchmark::State& state) {
    const OverlayFrame frame = bench_frame();
    const uint64_t id = new_panel_id();
    // Two frames taking turns: each overlay frame finds a new serial and uploads.
    const SharedPanelFrame frames[2] = {full_screen_frame(0xF2211629),
                                        full_screen_frame(0xFF2A3542)};
    set_panel(id, frames[0], 255);
    present_overlay_planes(frame);
    std::vector<uint8_t> copy(static_cast<size_t>(kWidth) * kHeight * 4);
    int turn = 0;
    measure_against(
        state, "copy",
        [&] {
            set_panel(id, frames[++turn % 2], 255);
            present_overlay_planes(frame);
        },
        [&] {
            std::memcpy(copy.data(), frames[0]->blocks[0]->data(), copy.size());
            benchmark::DoNotOptimize(copy.data());
        });
    remove_panel(id);
    present_overlay_planes(frame);
}
BENCHMARK(BM_RepaintedPanelFrameVsCopy)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Last of the overlay's benchmarks: the host's refusal lowers the tile side for the rest of the
// run. Two frames take turns that differ in one pixel of the top right tile of four.
void BM_RepaintOfOneTileVsCopy(benchmark::State& state) {
    const OverlayFrame frame = bench_frame();
    host.side_limit = 1000;
    const uint64_t id = new_panel_id();
    const SharedPanelFrame frames[2] = {full_screen_frame(0xF2211629),
                                        full_screen_frame(0xF2211629, size_t{100} * kWidth + 1500)};
    set_panel(id, frames[0], 255);
    present_overlay_planes(frame);
    std::vector<uint8_t> copy(static_cast<size_t>(kWidth) * kHeight * 4);
    int turn = 0;
    const uint64_t uploads_before = host.uploads;
    measure_against(
        state, "copy",
        [&] {
            set_panel(id, frames[++turn % 2], 255);
            present_overlay_planes(frame);
        },
        [&] {
            std::memcpy(copy.data(), frames[0]->blocks[0]->data(), copy.size());
            benchmark::DoNotOptimize(copy.data());
        });
    state.counters["uploads_per_repaint"] =
        turn > 0 ? static_cast<double>(host.uploads - uploads_before) / turn : 0;
    state.counters["tiles"] = static_cast<double>(host.canvases.size());
    remove_panel(id);
    present_overlay_planes(frame);
    host.side_limit = 0xFFFFFFFF;
}
BENCHMARK(BM_RepaintOfOneTileVsCopy)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace marrowick
