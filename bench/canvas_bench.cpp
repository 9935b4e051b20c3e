// The painters' costs, each as a ratio to a baseline measured in the same run:
// - a translucent rounded rectangle over a whole 3840 × 2160 canvas (33 MB, more than the
//   last-level cache) against memset of the same bytes;
// - a 40-character line of text with a cold glyph cache against a warm one;
// - decoding a 1920 × 1080 PNG and JPEG into a picture against the decoder alone.
#include <benchmark/benchmark.h>
#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "canvas/soft/canvas.hpp"
#include "canvas/soft/glyph_cache.hpp"
#include "canvas/soft/picture.hpp"
#include "canvas/soft/shapes.hpp"
#include "language/text_drawing.hpp"
#include "measure.hpp"

namespace marrowick {
namespace {

void BM_TranslucentRoundedRectVsMemset(benchmark::State& state) {
    Canvas canvas = *make_canvas(3840, 2160);
    std::vector<uint32_t> other(canvas.pixels.size());  // memset's own 33 MB
    measure_against(
        state, "memset",
        [&] {
            fill_rounded_rect(canvas, {0, 0, 3840, 2160}, 0x80FFF2D8, 24);
            benchmark::DoNotOptimize(canvas.pixels.data());
            benchmark::ClobberMemory();
        },
        [&] {
            std::memset(other.data(), 0x5A, other.size() * sizeof(uint32_t));
            benchmark::DoNotOptimize(other.data());
            benchmark::ClobberMemory();
        });
}
BENCHMARK(BM_TranslucentRoundedRectVsMemset)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_TextColdVsWarmGlyphCache(benchmark::State& state) {
    const std::string line = "Vinewood Hills, 4 rooms - $1,250,000 now";  // 40 characters
    Canvas canvas = *make_canvas(640, 40);
    const TextStyle style{0xFFFFFFFF, TextAlign::Left, false};
    auto draw = [&] {
        Status drawn = draw_text(canvas, {0, 0, 640, 40}, line, false, 22, style);
        if (!drawn) state.SkipWithError(drawn.error().c_str());
        benchmark::DoNotOptimize(canvas.pixels.data());
    };
    draw();  // loads the fonts
    measure_against(
        state, "warm",
        [&] {
            this_thread_glyph_cache().clear();
            draw();
        },
        draw);
}
BENCHMARK(BM_TextColdVsWarmGlyphCache)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A 1920 × 1080 picture with smooth shading and some noise, as photographs have.
std::vector<uint8_t> sample_rgb() {
    std::vector<uint8_t> rgb(1920 * 1080 * 3);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(-6, 6);
    size_t i = 0;
    for (int y = 0; y < 1080; ++y) {
        for (int x = 0; x < 1920; ++x) {
            for (int c = 0; c < 3; ++c) {
                const int v = (x * (c + 1) / 15 + y * (3 - c) / 9) % 256 + noise(random);
                rgb[i++] = static_cast<uint8_t>(std::clamp(v, 0, 255));
            }
        }
    }
    return rgb;
}

std::span<const uint8_t> bytes_of(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

void BM_DecodePngVsDecoder(benchmark::State& state) {
    const std::vector<uint8_t> rgb = sample_rgb();
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 1920;
    image.height = 1080;
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = rgb.size() * 2;
    std::string file(size, '\0');
    if (!png_image_write_to_memory(&image, file.data(), &size, 0, rgb.data(), 0, nullptr)) {
        state.SkipWithError("no PNG");
        return;
    }
    file.resize(size);
    std::vector<uint8_t> out(1920 * 1080 * 4);
    measure_against(
        state, "libpng",
        [&] {
            auto picture = decode_picture_bytes("bench.png", bytes_of(file), 1920, 1080);
            if (!picture) state.SkipWithError(picture.error().c_str());
            benchmark::DoNotOptimize(picture);
        },
        [&] {
            png_image raw{};
            raw.version = PNG_IMAGE_VERSION;
            png_image_begin_read_from_memory(&raw, file.data(), file.size());
            raw.format = PNG_FORMAT_RGBA;
            png_image_finish_read(&raw, nullptr, out.data(), 0, nullptr);
            benchmark::DoNotOptimize(out.data());
        });
    state.counters["file_kb"] = static_cast<double>(file.size()) / 1024.0;
}
BENCHMARK(BM_DecodePngVsDecoder)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DecodeJpegVsDecoder(benchmark::State& state) {
    const std::vector<uint8_t> rgb = sample_rgb();
    tjhandle compressor = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long jpeg_size = 0;
    const int made = tjCompress2(compressor, rgb.data(), 1920, 0, 1080, TJPF_RGB, &jpeg, &jpeg_size,
                                 TJSAMP_420, 85, 0);
    tjDestroy(compressor);
    if (made != 0) {
        state.SkipWithError("no JPEG");
        return;
    }
    const std::string file(reinterpret_cast<const char*>(jpeg), jpeg_size);
    tjFree(jpeg);
    std::vector<uint8_t> out(1920 * 1080 * 3);
    tjhandle decompressor = tjInitDecompress();
    measure_against(
        state, "turbojpeg",
        [&] {
            auto picture = decode_picture_bytes("bench.jpg", bytes_of(file), 1920, 1080);
            if (!picture) state.SkipWithError(picture.error().c_str());
            benchmark::DoNotOptimize(picture);
        },
        [&] {
            tjDecompress2(decompressor, reinterpret_cast<const unsigned char*>(file.data()),
                          file.size(), out.data(), 1920, 0, 1080, TJPF_RGB, 0);
            benchmark::DoNotOptimize(out.data());
        });
    tjDestroy(decompressor);
    state.counters["file_kb"] = static_cast<double>(file.size()) / 1024.0;
}
BENCHMARK(BM_DecodeJpegVsDecoder)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace marrowick
