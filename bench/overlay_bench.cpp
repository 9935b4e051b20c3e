// One overlay frame of a full-screen 1920 × 1080 panel through the hand-over, against copying
// the panel's bytes once (8 MB): a steady panel costs only its draw, a repainted one (a new
// frame every overlay frame) its upload, which the host here copies.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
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

// A host whose canvases take the pixels into memory of their own and whose draws do nothing.
struct BenchHost {
    std::unordered_map<uint32_t, std::vector<uint8_t>> canvases;
    uint32_t next = 1;
};
BenchHost host;

extern "C" uint32_t bench_create(uint64_t, uint32_t width, uint32_t height) {
    host.canvases[host.next].resize(static_cast<size_t>(width) * height * 4);
    return host.next++;
}
extern "C" int32_t bench_upload(uint64_t, uint32_t handle, const uint8_t* pixels, uint64_t bytes,
                                uint32_t) {
    std::memcpy(host.canvases[handle].data(), pixels, bytes);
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

SharedPanelFrame full_screen_frame(uint32_t colour) {
    const std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight, colour);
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
            std::memcpy(copy.data(), source->rgba.data(), copy.size());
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
            std::memcpy(copy.data(), frames[0]->rgba.data(), copy.size());
            benchmark::DoNotOptimize(copy.data());
        });
    remove_panel(id);
    present_overlay_planes(frame);
}
BENCHMARK(BM_RepaintedPanelFrameVsCopy)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace marrowick
