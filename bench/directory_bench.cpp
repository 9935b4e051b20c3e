// The directory's panel against copying its 1920 × 1080 frame once (8 MB):
// - a steady frame: a pass of the panel thread and an overlay frame while nothing changed, which
//   paint nothing and upload nothing (the counters `paints_per_pass` and `uploads_per_pass`);
// - a hover change: the pointer moving between the sort and the filter control every pass, at
//   1920 × 1080 and at 3840 × 2160 (against copying a frame of that size, 33 MB), which paints
//   the two controls again, converts them and uploads the one or two blocks of the panel that
//   hold them (`paints_per_change`, `uploads_per_change`, `uploaded_mb_per_change`);
// - a full repaint of the Listings page over its kept backdrop, and one that paints the
//   backdrop afresh too, at 1920 by 1080 and at 3840 by 2160 (against a copy of that frame);
// - the stretch of a shipped backdrop's picture over the frame at both sizes, against a copy of
//   the frame and against the float rule it gives bit for bit.
// The panel runs against the host double with the system's fonts and the shipped pictures.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench_world.hpp"
#include "directory/directory_panel.hpp"
#include "directory/directory_window.hpp"
#include "directory/paint/directory_painting.hpp"
#include "lib/clock.hpp"
#include "measure.hpp"
#include "panel_art/directory_art.hpp"
#include "wyndrel/planes/overlay_frame.hpp"
#include "wyndrel/planes/overlay_planes.hpp"
#include "wyndrel/planes/panel_registry.hpp"

namespace marrowick {
namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

// An overlay whose canvases keep their pixels and whose draws do nothing; it counts uploads.
struct PanelHost {
    std::unordered_map<uint32_t, std::vector<uint8_t>> canvases;
    uint32_t next = 1;
    uint64_t uploads = 0;
    uint64_t uploaded_bytes = 0;
};
PanelHost panel_host;

extern "C" uint32_t directory_bench_create(uint64_t, uint32_t width, uint32_t height) {
    panel_host.canvases[panel_host.next].resize(static_cast<size_t>(width) * height * 4);
    return panel_host.next++;
}
extern "C" int32_t directory_bench_upload(uint64_t, uint32_t handle, const uint8_t* pixels,
                                          uint64_t bytes, uint32_t) {
    std::memcpy(panel_host.canvases[handle].data(), pixels, bytes);
    ++panel_host.uploads;
    panel_host.uploaded_bytes += bytes;
    return 1;
}
extern "C" int32_t directory_bench_draw(uint64_t, uint32_t, float, float, float, float, float,
                                        float, float, float) {
    return 1;
}
extern "C" void directory_bench_release(uint64_t, uint32_t handle) {
    panel_host.canvases.erase(handle);
}

OverlayFrame overlay_frame(int32_t width, int32_t height) {
    OverlayFrame frame{};
    frame.width = static_cast<float>(width);
    frame.height = static_cast<float>(height);
    frame.create_canvas = directory_bench_create;
    frame.upload_canvas = directory_bench_upload;
    frame.draw_canvas = directory_bench_draw;
    frame.release_canvas = directory_bench_release;
    return frame;
}

DirectoryListing home(uint32_t key, const char* name, uint32_t price) {
    DirectoryListing listing;
    listing.key = key;
    listing.name = name;
    listing.price = price;
    listing.title = "Hillside house";
    return listing;
}

DirectoryRecordsHandle bench_records() {
    DirectoryRecords records;
    records.ownership_unavailable = false;
    records.funds = DirectoryFunds{1, 412750, 0};
    records.listings = {home(0x1a2b0001, "14 Larkspur Rise", 385000),
                        home(0x1a2b0006, "Apartment 5C, Marlow Tower", 640000),
                        home(0xe0010001, "Cliffside Cottage", 298000),
                        home(0xe0010002, "Old Mill House", 176500)};
    return std::make_shared<const DirectoryRecords>(std::move(records));
}

DirectoryView bench_view() {
    DirectoryView view;
    view.page = DirectoryPage::Listings;
    view.visible = {0, 1, 2, 3};
    view.gamepad = false;
    view.focus = DirectoryAction{action::kListingCard, 0, 0, 1};
    return view;
}

DirectoryArt shipped_art() {
    return DirectoryArt("", std::string(MARROWICK_SOURCE_DIR) + "/data/properties");
}

// The frame serial of the panel in the registry; 0 while it has none.
uint64_t shown_serial(uint64_t id) {
    std::vector<RegisteredPanel> panels;
    copy_registered_panels(panels);
    for (const RegisteredPanel& panel : panels) {
        if (panel.id == id && panel.frame) return panel.frame->serial;
    }
    return 0;
}

// The panel thread's passes on the benchmark's thread, each followed by an overlay frame.
class PanelRun {
public:
    explicit PanelRun(int32_t width = kWidth, int32_t height = kHeight)
        : frame_(overlay_frame(width, height)) {
        bench::BenchWorld& world = bench::bench_world();
        world.host.set_game_active(true);
        world.host.set_screen_size(width, height);
        present_overlay_planes(frame_);  // the overlay's size
        world.host.set_pointer(std::nullopt);
        window_ = make_window_shared(bench_records(), bench_view());
        panel_ = std::make_unique<DirectoryPanel>(PanelStart{shipped_art(), false}, window_);
        ok_ = static_cast<bool>(panel_->begin());
    }
    ~PanelRun() {
        panel_->take_off_panels();
        panel_->end({});
        present_overlay_planes(frame_);
        bench::bench_world().host.set_pointer(std::nullopt);
    }

    bool ok() const { return ok_; }
    uint64_t serial() const { return shown_serial(panel_->panel_id()); }

    // One pass and one overlay frame; false when the pass failed or ended the panel.
    bool pass() {
        {
            std::lock_guard lock(window_->mutex);
            window_->heartbeat = now();
            window_->queue.clear();
        }
        Result<std::optional<Duration>> next = panel_->round();
        present_overlay_planes(frame_);
        return next && next->has_value();
    }

private:
    std::shared_ptr<WindowShared> window_;
    std::unique_ptr<DirectoryPanel> panel_;
    OverlayFrame frame_;
    bool ok_ = false;
};

std::vector<uint8_t>& copy_target() {
    static std::vector<uint8_t> bytes(static_cast<size_t>(kWidth) * kHeight * 4);
    return bytes;
}

void copy_frame_bytes(const std::vector<uint8_t>& from) {
    std::memcpy(copy_target().data(), from.data(), copy_target().size());
    benchmark::DoNotOptimize(copy_target().data());
}

void BM_SteadyDirectoryPassVsCopy(benchmark::State& state) {
    PanelRun run;
    if (!run.ok() || !run.pass() || !run.pass()) {
        state.SkipWithError("the panel did not start");
        return;
    }
    const std::vector<uint8_t> source(copy_target().size(), 0x5A);
    const uint64_t serial = run.serial();
    const uint64_t uploads = panel_host.uploads;
    uint64_t passes = 0;
    measure_against(
        state, "copy",
        [&] {
            if (!run.pass()) state.SkipWithError("a pass failed");
            ++passes;
        },
        [&] { copy_frame_bytes(source); });
    state.counters["paints_per_pass"] =
        passes > 0 ? static_cast<double>(run.serial() != serial) / static_cast<double>(passes) : 0;
    state.counters["uploads_per_pass"] =
        passes > 0 ? static_cast<double>(panel_host.uploads - uploads) / static_cast<double>(passes)
                   : 0;
}
BENCHMARK(BM_SteadyDirectoryPassVsCopy)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Argument: the screen's height (1080 or 2160), at 16:9.
void BM_HoverChangeVsCopy(benchmark::State& state) {
    const auto height = static_cast<int32_t>(state.range(0));
    const int32_t width = height * 16 / 9;
    const float scale = static_cast<float>(height) / static_cast<float>(kHeight);
    PanelRun run(width, height);
    if (!run.ok() || !run.pass()) {
        state.SkipWithError("the panel did not start");
        return;
    }
    // The middles of the sort and the filter controls.
    const std::pair<float, float> places[2] = {{1418 * scale, 251 * scale},
                                               {1699 * scale, 251 * scale}};
    bench::BenchWorld& world = bench::bench_world();
    std::vector<uint8_t> source(static_cast<size_t>(width) * height * 4, 0x5A);
    std::vector<uint8_t> target(source.size());
    uint64_t changes = 0;
    uint64_t paints = 0;
    const uint64_t uploads = panel_host.uploads;
    const uint64_t bytes = panel_host.uploaded_bytes;
    measure_against(
        state, "copy",
        [&] {
            world.host.set_pointer(places[changes % 2]);
            const uint64_t serial = run.serial();
            if (!run.pass()) state.SkipWithError("a pass failed");
            paints += run.serial() != serial;
            ++changes;
        },
        [&] {
            std::memcpy(target.data(), source.data(), target.size());
            benchmark::DoNotOptimize(target.data());
        });
    const double n = changes > 0 ? static_cast<double>(changes) : 1.0;
    state.counters["paints_per_change"] = static_cast<double>(paints) / n;
    state.counters["uploads_per_change"] = static_cast<double>(panel_host.uploads - uploads) / n;
    state.counters["uploaded_mb_per_change"] =
        static_cast<double>(panel_host.uploaded_bytes - bytes) / n / 1e6;
}
BENCHMARK(BM_HoverChangeVsCopy)
    ->Arg(1080)
    ->Arg(2160)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A copy of a frame of the given size, the baseline of the repaints and the stretch.
struct FrameCopy {
    explicit FrameCopy(int32_t width, int32_t height)
        : from(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0x5A),
          to(from.size()) {}
    void operator()() {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::DoNotOptimize(to.data());
    }
    std::vector<uint8_t> from;
    std::vector<uint8_t> to;
};

// The frame's width for its height (the argument), 16:9.
int32_t width_for(int64_t height) {
    return static_cast<int32_t>(height * 16 / 9);
}

template <bool kKeepBackdrop>
void BM_FullDirectoryRepaintVsCopy(benchmark::State& state) {
    const int32_t height = static_cast<int32_t>(state.range(0));
    const int32_t width = width_for(height);
    const DirectoryRecordsHandle records = bench_records();
    const DirectoryView view = bench_view();
    DirectoryArt art = shipped_art();
    if (!paint_directory(*records, view, {}, width, height, art)) {
        state.SkipWithError("the frame did not paint");
        return;
    }
    FrameCopy copy(width, height);
    measure_against(
        state, "copy",
        [&] {
            if (!kKeepBackdrop) art = shipped_art();
            Result<PaintedDirectory> painted =
                paint_directory(*records, view, {}, width, height, art);
            benchmark::DoNotOptimize(painted);
        },
        copy);
}
BENCHMARK(BM_FullDirectoryRepaintVsCopy<true>)
    ->Name("BM_FullDirectoryRepaintOverKeptBackdropVsCopy")
    ->Arg(1080)
    ->Arg(2160)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullDirectoryRepaintVsCopy<false>)
    ->Name("BM_FullDirectoryRepaintWithNewBackdropVsCopy")
    ->Arg(1080)
    ->Arg(2160)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The first listing's backdrop picture, decoded as the backdrop decodes it.
std::optional<Picture> shipped_backdrop_picture() {
    auto picture = decode_picture(
        std::string(MARROWICK_SOURCE_DIR) + "/data/properties/" + listing_backdrop_file(0x1a2b0001),
        1920, 1080);
    if (!picture) return std::nullopt;
    return std::move(*picture);
}

template <bool kAgainstFloatRule>
void BM_BackdropStretch(benchmark::State& state) {
    const int32_t height = static_cast<int32_t>(state.range(0));
    const std::optional<Picture> picture = shipped_backdrop_picture();
    Result<Canvas> canvas = make_canvas(width_for(height), height);
    if (!picture || !canvas) {
        state.SkipWithError("no picture to stretch");
        return;
    }
    Canvas rule_canvas = *canvas;
    FrameCopy copy(canvas->width, canvas->height);
    auto stretch = [&] {
        cover_with_picture(*canvas, *picture);
        benchmark::DoNotOptimize(canvas->pixels.data());
    };
    if (kAgainstFloatRule) {
        measure_against(state, "float_rule", stretch, [&] {
            cover_with_picture_by_float_rule(rule_canvas, *picture);
            benchmark::DoNotOptimize(rule_canvas.pixels.data());
        });
    } else {
        measure_against(state, "copy", stretch, copy);
    }
}
BENCHMARK(BM_BackdropStretch<false>)
    ->Name("BM_BackdropStretchVsCopy")
    ->Arg(1080)
    ->Arg(2160)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackdropStretch<true>)
    ->Name("BM_BackdropStretchVsFloatRule")
    ->Arg(1080)
    ->Arg(2160)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace marrowick
