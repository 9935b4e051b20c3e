// The painters' costs, each as a ratio to a baseline measured in the same run:
// - rounded rectangles over a whole 3840 × 2160 canvas (33 MB, more than the last-level cache),
//   translucent and opaque, and the bare fill kernels of each instruction set, against memset of
//   the same bytes;
// - a warm 40-character line of text in one colour and in forty colours in turn against a memcpy
//   of the same glyph cells, a cold one against a warm one, one whose text changes every time
//   against a repeated one, and one in a colour never used before against a warm one;
// - a 200-character line cut with "…", against the cut that shapes every candidate afresh;
// - decoding a 1920 × 1080 PNG (opaque RGB, and RGBA with varying alpha) and JPEG into a
//   picture against the decoder alone writing the same pixels into a buffer of its own;
// - the same picture scaled into 960 × 540 and 2880 × 1620, against the per-pixel reference.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstring>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "canvas/soft/canvas.hpp"
#include "canvas/soft/font_set.hpp"
#include "canvas/soft/glyph_blend.hpp"
#include "canvas/soft/glyph_cache.hpp"
#include "canvas/soft/picture.hpp"
#include "canvas/soft/pixel_kernels.hpp"
#include "canvas/soft/reference/painting.hpp"
#include "canvas/soft/reference/picture.hpp"
#include "canvas/soft/shapes.hpp"
#include "language/reference/text_drawing.hpp"
#include "language/text_drawing.hpp"
#include "language/ui_language.hpp"
#include "measure.hpp"

namespace marrowick {
namespace {

template <class Fill = void (*)(Canvas&, const Rect&, uint32_t, float)>
void fill_against_memset(benchmark::State& state, uint32_t colour,
                         Fill fill = &marrowick::fill_rounded_rect) {
    Canvas canvas = *make_canvas(3840, 2160);
    std::vector<uint32_t> other(canvas.pixels.size());  // memset's own 33 MB
    measure_against(
        state, "memset",
        [&] {
            fill(canvas, {0, 0, 3840, 2160}, colour, 24);
            benchmark::DoNotOptimize(canvas.pixels.data());
            benchmark::ClobberMemory();
        },
        [&] {
            std::memset(other.data(), 0x5A, other.size() * sizeof(uint32_t));
            benchmark::DoNotOptimize(other.data());
            benchmark::ClobberMemory();
        });
}

void BM_TranslucentRoundedRectVsMemset(benchmark::State& state) {
    fill_against_memset(state, 0x80FFF2D8);
}
BENCHMARK(BM_TranslucentRoundedRectVsMemset)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OpaqueRoundedRectVsMemset(benchmark::State& state) {
    fill_against_memset(state, 0xFF2A3542);
}
BENCHMARK(BM_OpaqueRoundedRectVsMemset)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same translucent rectangle through the reference painting, for the distance covered.
void BM_ReferenceTranslucentRoundedRectVsMemset(benchmark::State& state) {
    fill_against_memset(state, 0x80FFF2D8, &reference::fill_rounded_rect);
}
BENCHMARK(BM_ReferenceTranslucentRoundedRectVsMemset)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The translucent kernel alone over the whole canvas; argument 0 is SSE2, 1 AVX2.
void BM_FillKernelVsMemset(benchmark::State& state) {
    const PaintKernels* kernels = state.range(0) == 0 ? &sse2_kernels() : avx2_kernels();
    if (kernels == nullptr) {
        state.SkipWithError("this processor has no AVX2");
        return;
    }
    state.SetLabel(kernels->name);
    std::vector<uint32_t> pixels(3840 * 2160, 0xFF102030u);
    std::vector<uint32_t> other(pixels.size());
    const FillKernel kernel = make_fill_kernel(0x80FFF2D8);
    measure_against(
        state, "memset",
        [&] {
            kernels->fill_run(pixels.data(), pixels.size(), kernel);
            benchmark::DoNotOptimize(pixels.data());
            benchmark::ClobberMemory();
        },
        [&] {
            std::memset(other.data(), 0x5A, other.size() * sizeof(uint32_t));
            benchmark::DoNotOptimize(other.data());
            benchmark::ClobberMemory();
        });
}
BENCHMARK(BM_FillKernelVsMemset)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

const std::string kLine = "Hollyfen Hills, 4 rooms - $1,250,000 now";  // 40 characters

void draw_line(benchmark::State& state, Canvas& canvas, const std::string& text = kLine,
               uint32_t colour = 0xFFFFFFFF) {
    Status drawn = draw_text(canvas, {0, 0, 640, 40}, text, 22, {colour, TextAlign::Left, false});
    if (!drawn) state.SkipWithError(drawn.error().c_str());
    benchmark::DoNotOptimize(canvas.pixels.data());
}

// The colour of a turn among `colours`: white alone, or colours that are all unalike, opaque and
// translucent.
uint32_t turn_colour(size_t turn, size_t colours) {
    if (colours == 1) return 0xFFFFFFFF;
    const auto k = static_cast<uint32_t>(turn % colours);
    return (k % 2 == 0 ? 0xFF000000u : 0xC8000000u) | ((k + 1) * 0x2F1B07u & 0xFFFFFFu);
}

// Argument: the number of colours the line is drawn in, in turn.
void BM_WarmTextVsMemcpyOfItsGlyphCells(benchmark::State& state) {
    const auto colours = static_cast<size_t>(state.range(0));
    Canvas canvas = *make_canvas(640, 40);
    // Loads the fonts, fits the line, fills the glyph cache and uses every colour once.
    for (size_t turn = 0; turn < colours; ++turn)
        draw_line(state, canvas, kLine, turn_colour(turn, colours));
    // The glyph cells the line covers, copied row by row as 32-bit pixels.
    auto fitted = fit_text(kLine, 640, false, false, 22);
    if (!fitted) {
        state.SkipWithError(fitted.error().c_str());
        return;
    }
    std::vector<std::pair<size_t, size_t>> rows;  // offset and length in words
    size_t cells = 0;
    for (const PlacedGlyph& g : fitted->shaped.glyphs) {
        const RasterGlyph& glyph = this_thread_glyph_cache().glyph(*g.font, g.glyph, fitted->size);
        const size_t x = static_cast<size_t>(std::clamp<int64_t>(std::lround(g.x) + 4, 0, 600));
        for (int32_t r = 0; r < glyph.height && r < 40; ++r)
            rows.emplace_back(static_cast<size_t>(r) * 640 + x, static_cast<size_t>(glyph.width));
        cells += static_cast<size_t>(glyph.width) * static_cast<size_t>(glyph.height);
    }
    std::vector<uint32_t> from(640 * 40, 0x11223344u), to(640 * 40);
    size_t turn = 0;
    const Measured measured = measure_against(
        state, "memcpy", [&] { draw_line(state, canvas, kLine, turn_colour(turn++, colours)); },
        [&] {
            for (auto [offset, length] : rows) {
                const size_t n = std::min(length, from.size() - offset);
                std::memcpy(to.data() + offset, from.data() + offset, n * sizeof(uint32_t));
            }
            benchmark::DoNotOptimize(to.data());
            benchmark::ClobberMemory();
        });
    state.counters["glyph_cells"] = static_cast<double>(cells);
    state.counters["ns_per_line"] = measured.subject * 1e9;
    state.counters["blends_made"] = static_cast<double>(glyph_blends_made());
}
BENCHMARK(BM_WarmTextVsMemcpyOfItsGlyphCells)
    ->Arg(1)
    ->Arg(40)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_TextColdVsWarmGlyphCache(benchmark::State& state) {
    Canvas canvas = *make_canvas(640, 40);
    draw_line(state, canvas);
    measure_against(
        state, "warm",
        [&] {
            this_thread_glyph_cache().clear();
            draw_line(state, canvas);
        },
        [&] { draw_line(state, canvas); });
}
BENCHMARK(BM_TextColdVsWarmGlyphCache)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A 40-character line whose text differs from every one drawn before it (its price counts up, as
// a timer's or a total's would), against the same line drawn again: the changed line is shaped
// and fitted afresh each time, its glyphs already kept.
void BM_ChangedTextVsRepeatedLine(benchmark::State& state) {
    // More texts than the fits a painter keeps, so that none is found kept when it comes round.
    std::vector<std::string> texts(8192);
    for (size_t i = 0; i < texts.size(); ++i)
        texts[i] = fmt::format("Hollyfen Hills, 4 rooms - $1,{:03},{:03} now", i / 1000, i % 1000);
    Canvas canvas = *make_canvas(640, 40);
    draw_line(state, canvas);
    for (char digit = '0'; digit <= '9'; ++digit)
        draw_line(state, canvas, std::string(40, digit));
    size_t turn = 0;
    const Measured measured = measure_against(
        state, "repeated", [&] { draw_line(state, canvas, texts[turn++ % texts.size()]); },
        [&] { draw_line(state, canvas); });
    state.counters["ns_per_line"] = measured.subject * 1e9;
}
BENCHMARK(BM_ChangedTextVsRepeatedLine)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The line in a colour that no painter has drawn in before, against the warm line: the first use
// of a colour makes its blend, which every painter then shares.
void BM_FirstUseOfAColourVsWarmLine(benchmark::State& state) {
    Canvas canvas = *make_canvas(640, 40);
    draw_line(state, canvas);
    uint32_t fresh = 0;
    measure_against(
        state, "warm",
        [&] { draw_line(state, canvas, kLine, 0xFF000000u | (++fresh * 0x9E3779u & 0xFFFFFFu)); },
        [&] { draw_line(state, canvas); });
}
BENCHMARK(BM_FirstUseOfAColourVsWarmLine)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A 200-character line fitted into a box that holds about a third of it.
void BM_Cut200CharactersVsReshapingEveryCandidate(benchmark::State& state) {
    std::string line;
    while (line.size() < 200)
        line += "Hollyfen Hills, 4 rooms - $1,250,000 now ";
    line.resize(200);
    const float box = *measure_text(line, false, false, 22) / 3.0f;
    measure_against(
        state, "reference",
        [&] {
            auto fitted = fit_text(line, box, false, false, 22);
            benchmark::DoNotOptimize(fitted);
        },
        [&] {
            auto fitted = reference::fit_text(line, box, false, false, 22);
            benchmark::DoNotOptimize(fitted);
        });
}
BENCHMARK(BM_Cut200CharactersVsReshapingEveryCandidate)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// A 1920 × 1080 picture with smooth shading and some noise, as photographs have; with
// `alpha`, an alpha that varies across it as well.
std::vector<uint8_t> sample_pixels(int channels) {
    std::vector<uint8_t> out(static_cast<size_t>(1920) * 1080 * channels);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(-6, 6);
    size_t i = 0;
    for (int y = 0; y < 1080; ++y) {
        for (int x = 0; x < 1920; ++x) {
            for (int c = 0; c < 3; ++c) {
                const int v = (x * (c + 1) / 15 + y * (3 - c) / 9) % 256 + noise(random);
                out[i++] = static_cast<uint8_t>(std::clamp(v, 0, 255));
            }
            if (channels == 4) out[i++] = static_cast<uint8_t>((x / 8 + y / 4) % 256);
        }
    }
    return out;
}

std::span<const uint8_t> bytes_of(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

std::string encode_png(const std::vector<uint8_t>& samples, uint32_t format) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 1920;
    image.height = 1080;
    image.format = format;
    png_alloc_size_t size = samples.size() * 2;
    std::string file(size, '\0');
    if (!png_image_write_to_memory(&image, file.data(), &size, 0, samples.data(), 0, nullptr)) {
        return {};
    }
    file.resize(size);
    return file;
}

// libpng alone: the same transforms, rows into a buffer of its own.
struct Reader {
    std::span<const uint8_t> bytes;
    size_t at = 0;
};
bool libpng_alone(const std::string& file, std::vector<uint8_t>& out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Reader reader{bytes_of(file)};
    std::vector<png_bytep> rows(1080);
    for (size_t r = 0; r < rows.size(); ++r)
        rows[r] = out.data() + r * 1920 * 4;
    bool ok = false;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &reader, [](png_structp p, png_bytep d, size_t n) {
            auto* r = static_cast<Reader*>(png_get_io_ptr(p));
            std::memcpy(d, r->bytes.data() + r->at, n);
            r->at += n;
        });
        png_read_info(png, info);
        png_set_expand(png);
        png_set_scale_16(png);
        png_set_gray_to_rgb(png);
        if ((png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) == 0) {
            png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        }
        png_set_bgr(png);
        png_read_update_info(png, info);
        png_read_image(png, rows.data());
        ok = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return ok;
}

void png_against_libpng(benchmark::State& state, int channels) {
    const std::string file =
        encode_png(sample_pixels(channels), channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB);
    if (file.empty()) {
        state.SkipWithError("no PNG");
        return;
    }
    std::vector<uint8_t> out(static_cast<size_t>(1920) * 1080 * 4);
    measure_against(
        state, "libpng",
        [&] {
            auto picture = decode_picture_bytes("bench.png", bytes_of(file), 1920, 1080);
            if (!picture) state.SkipWithError(picture.error().c_str());
            benchmark::DoNotOptimize(picture);
        },
        [&] {
            if (!libpng_alone(file, out)) state.SkipWithError("libpng failed");
            benchmark::DoNotOptimize(out.data());
        });
    state.counters["file_kb"] = static_cast<double>(file.size()) / 1024.0;
}

void BM_DecodeOpaquePngVsLibpng(benchmark::State& state) {
    png_against_libpng(state, 3);
}
BENCHMARK(BM_DecodeOpaquePngVsLibpng)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DecodeTranslucentPngVsLibpng(benchmark::State& state) {
    png_against_libpng(state, 4);
}
BENCHMARK(BM_DecodeTranslucentPngVsLibpng)->UseManualTime()->Unit(benchmark::kMillisecond);

std::string sample_jpeg() {
    const std::vector<uint8_t> rgb = sample_pixels(3);
    tjhandle compressor = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long jpeg_size = 0;
    const int made = tjCompress2(compressor, rgb.data(), 1920, 0, 1080, TJPF_RGB, &jpeg, &jpeg_size,
                                 TJSAMP_420, 85, 0);
    tjDestroy(compressor);
    if (made != 0) return {};
    std::string file(reinterpret_cast<const char*>(jpeg), jpeg_size);
    tjFree(jpeg);
    return file;
}

void BM_DecodeJpegVsTurboJpeg(benchmark::State& state) {
    const std::string file = sample_jpeg();
    if (file.empty()) {
        state.SkipWithError("no JPEG");
        return;
    }
    std::vector<uint8_t> out(static_cast<size_t>(1920) * 1080 * 4);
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
                          file.size(), out.data(), 1920, 0, 1080, TJPF_BGRA, 0);
            benchmark::DoNotOptimize(out.data());
        });
    tjDestroy(decompressor);
    state.counters["file_kb"] = static_cast<double>(file.size()) / 1024.0;
}
BENCHMARK(BM_DecodeJpegVsTurboJpeg)->UseManualTime()->Unit(benchmark::kMillisecond);

// The JPEG scaled into 960 × 540 (argument 0) or 2880 × 1620 (argument 1).
void BM_ScaledPictureVsReference(benchmark::State& state) {
    const std::string file = sample_jpeg();
    const int w = state.range(0) == 0 ? 960 : 2880;
    const int h = state.range(0) == 0 ? 540 : 1620;
    measure_against(
        state, "reference",
        [&] {
            auto picture = decode_picture_bytes("bench.jpg", bytes_of(file), w, h);
            if (!picture) state.SkipWithError(picture.error().c_str());
            benchmark::DoNotOptimize(picture);
        },
        [&] {
            auto picture = reference::decode_picture_bytes("bench.jpg", bytes_of(file), w, h);
            benchmark::DoNotOptimize(picture);
        });
}
BENCHMARK(BM_ScaledPictureVsReference)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace marrowick
