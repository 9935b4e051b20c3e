// Pictures decoded straight into the canvas against the reference conversion (RGBA samples,
// float premultiply, per-pixel scaling), word for word; and PNG samples read as stored.
#include <gtest/gtest.h>
#include <png.h>
#include <turbojpeg.h>

#include <random>
#include <string>
#include <vector>

#include "canvas/soft/picture.hpp"
#include "canvas/soft/reference/picture.hpp"
#include "support/canvas_images.hpp"

namespace marrowick {
namespace {

// The span views the string's own bytes, so the string has to outlive it; a temporary may be
// passed only within the same full expression.
std::span<const uint8_t> bytes_of(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// A PNG written with libpng's full API: any colour type and depth, interlaced or not, with a
// gAMA chunk when `gamma` is above 0 and a tRNS chunk when given.
struct PngSpec {
    // The defaults describe one gray pixel of 8 bits. The two forms of transparency exclude each
    // other in use: alphas go with a palette, a transparent colour with gray or RGB samples.
    int width = 1, height = 1, colour_type = PNG_COLOR_TYPE_GRAY, depth = 8;
    bool interlaced = false;
    double gamma = 0;
    std::vector<png_color> palette;
    std::vector<uint8_t> transparency;  // palette alphas
    std::optional<png_color_16> transparent_colour;
};
// Palette and transparency stay empty here; a test that needs them sets them on the returned
// value.
PngSpec spec_of(int width, int height, int colour_type, int depth, bool interlaced = false,
                double gamma = 0) {
    PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.colour_type = colour_type;
    spec.depth = depth;
    spec.interlaced = interlaced;
    spec.gamma = gamma;
    return spec;
}

// Expects the rows packed as the PNG stores them, top to bottom, each exactly as long as libpng
// computes for the width, colour type and depth. The vector must hold height times that many
// bytes.
std::string write_png(const PngSpec& spec, const std::vector<uint8_t>& rows) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng hands its output over in pieces; the first callback appends each to `out`, reached
    // through the io pointer. The flush callback is empty because a string has nothing to flush.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep d, size_t n) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(d), n);
        },
        [](png_structp) {});
    // The header fields go in first, since libpng checks the palette and the transparency against
    // the colour type and depth set here.
    png_set_IHDR(png, info, spec.width, spec.height, spec.depth, spec.colour_type,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (spec.gamma > 0) png_set_gAMA(png, info, spec.gamma);
    if (!spec.palette.empty()) {
        png_set_PLTE(png, info, spec.palette.data(), static_cast<int>(spec.palette.size()));
    }
    // One call serves both forms. With palette alphas it passes their array and count; without
    // them it passes null and 0, and the single colour counts.
    if (!spec.transparency.empty() || spec.transparent_colour) {
        png_color_16 colour = spec.transparent_colour.value_or(png_color_16{});
        png_set_tRNS(png, info, spec.transparency.empty() ? nullptr : spec.transparency.data(),
                     static_cast<int>(spec.transparency.size()), &colour);
    }
    png_write_info(png, info);
    // The row length comes from libpng, so depths below 8 bits work too: 13 pixels of 1 bit take 2
    // bytes.
    const size_t row_bytes = png_get_rowbytes(png, info);
    std::vector<png_bytep> pointers;
    for (int r = 0; r < spec.height; ++r)
        pointers.push_back(const_cast<png_bytep>(rows.data()) + r * row_bytes);
    // For an interlaced file this call makes all the passes itself, so the rows hold the plain,
    // whole picture in that case as well.
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Two failures count as a match if their texts are equal. A caller that means to compare pixels
// must therefore make sure that its file is valid. A failed ASSERT leaves this helper only, and
// the caller goes on with its next box.
void expect_same_pictures(const std::string& file, int box_w, int box_h, const std::string& what) {
    auto fast = decode_picture_bytes("p", bytes_of(file), box_w, box_h);
    auto reference = reference::decode_picture_bytes("p", bytes_of(file), box_w, box_h);
    ASSERT_EQ(fast.has_value(), reference.has_value()) << what;
    if (!fast) {
        EXPECT_EQ(fast.error(), reference.error()) << what;
        return;
    }
    // The sizes are compared before the pixels because the pixel vector has no shape: 2 by 8 and 4
    // by 4 are both 16 words.
    ASSERT_EQ(fast->width, reference->width) << what;
    ASSERT_EQ(fast->height, reference->height) << what;
    ASSERT_EQ(fast->canvas.pixels, reference->canvas.pixels) << what;
}

// Boxes that keep the size, reduce it (evenly and not), enlarge it, or do one of each per axis.
std::vector<std::pair<int, int>> boxes_for(int w, int h) {
    // For a 13 by 9 picture these are 13x9, 7x5, 5x9, 26x18, 19x15, 1x1, 14x9 and 52x5. The + 1
    // after a division keeps a side of 1 from becoming 0.
    return {{w, h},         {w / 2 + 1, h / 2 + 1}, {w / 3 + 1, h},
            {w * 2, h * 2}, {w * 3 / 2, h * 5 / 3}, {1, 1},
            {w + 1, h},     {w * 4, h / 2 + 1}};
}

TEST(PictureExactnessTest, RgbaPngsMatchTheReferenceAtEveryScale) {
    // The fixed seed gives the same pictures on each run, so a failure can be repeated.
    std::mt19937 random(3);
    for (int round = 0; round < 24; ++round) {
        const int w = 1 + static_cast<int>(random() % 70), h = 1 + static_cast<int>(random() % 50);
        std::vector<uint8_t> rgba;
        for (int i = 0; i < w * h; ++i) {
            // A quarter of the pixels are opaque and a quarter clear. Plain random alphas would
            // hit either end just once in 256 pixels, and the ends are the special cases of
            // premultiplying.
            const uint32_t pick = random() % 4;
            const auto a = static_cast<uint8_t>(pick == 0 ? 255 : pick == 1 ? 0 : random());
            rgba.insert(rgba.end(), {static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
                                     static_cast<uint8_t>(random()), a});
        }
        const std::string file = canvas_test::encode_rgba_png(rgba, w, h);
        for (auto [bw, bh] : boxes_for(w, h)) {
            expect_same_pictures(file, bw, bh, fmt::format("{}x{} into {}x{}", w, h, bw, bh));
        }
    }
}

TEST(PictureExactnessTest, JpegsMatchTheReferenceAtEveryScale) {
    std::mt19937 random(9);
    struct Case {
        int pixel_format, subsampling;
    };
    for (Case c :
         {Case{TJPF_RGB, TJSAMP_444}, Case{TJPF_RGB, TJSAMP_420}, Case{TJPF_RGB, TJSAMP_422},
          Case{TJPF_GRAY, TJSAMP_GRAY}, Case{TJPF_CMYK, TJSAMP_444}}) {
        // Widths run from 37 to 76 and heights from 21 to 50, so a picture can end in a partly
        // filled JPEG block.
        const int w = 37 + static_cast<int>(random() % 40),
                  h = 21 + static_cast<int>(random() % 30);
        std::vector<uint8_t> samples;
        const int channels = tjPixelSize[c.pixel_format];
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Each channel climbs with its own slope, and the noise of 0 to 8 is mixed in by
                // XOR after the remainder. With x = 10, y = 2, k = 1 and noise 3, the sample is 50
                // ^ 3 = 49. The result stays within a byte.
                for (int k = 0; k < channels; ++k)
                    samples.push_back(
                        static_cast<uint8_t>((x * (k + 3) + y * 5) % 256 ^ (random() % 9)));
            }
        }
        const std::string file =
            canvas_test::encode_jpeg(samples, w, h, c.pixel_format, c.subsampling);
        // An empty file would make both decoders fail alike, which expect_same_pictures accepts,
        // so the encoding is checked here.
        ASSERT_FALSE(file.empty());
        for (auto [bw, bh] : boxes_for(w, h)) {
            expect_same_pictures(
                file, bw, bh,
                fmt::format("format {} {}x{} into {}x{}", c.pixel_format, w, h, bw, bh));
        }
    }
}

TEST(PictureExactnessTest, PngColourTypesDepthsAndInterlacingMatchTheReference) {
    std::mt19937 random(17);
    auto noise = [&](size_t n) {
        std::vector<uint8_t> v(n);
        for (uint8_t& b : v)
            b = static_cast<uint8_t>(random());
        return v;
    };
    // The odd width leaves unused bits at the end of packed rows: 13 pixels take 2 bytes at 1 bit
    // and 7 bytes at 4 bits.
    const int w = 13, h = 9;
    struct Case {
        const char* name;
        PngSpec spec;
        // Has to equal the row length that write_png gets from libpng for this spec, because the
        // noise is made to this size.
        size_t row_bytes;
    };
    PngSpec palette = spec_of(w, h, PNG_COLOR_TYPE_PALETTE, 8);
    // All 256 entries are filled, so any noise byte is a valid index. Entry 100, for example, is
    // (100, 155, 44), as 300 wraps to 44.
    for (int i = 0; i < 256; ++i)
        palette.palette.push_back(
            {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 3)});
    PngSpec palette_alpha = palette;
    // Alphas for 200 of the 256 entries; PNG treats the entries beyond the list as opaque, so both
    // kinds occur.
    palette_alpha.transparency = noise(200);
    PngSpec gray_key = spec_of(w, h, PNG_COLOR_TYPE_GRAY, 8);
    gray_key.transparent_colour = png_color_16{0, 0, 0, 0, 77};
    PngSpec interlaced = spec_of(w, h, PNG_COLOR_TYPE_RGB_ALPHA, 8, true);
    const Case cases[] = {
        {"gray 1 bit", spec_of(w, h, PNG_COLOR_TYPE_GRAY, 1), 2},
        {"gray 4 bits", spec_of(w, h, PNG_COLOR_TYPE_GRAY, 4), 7},
        {"gray 16 bits", spec_of(w, h, PNG_COLOR_TYPE_GRAY, 16), w * 2},
        {"gray with a transparent value", gray_key, w},
        {"gray and alpha 16 bits", spec_of(w, h, PNG_COLOR_TYPE_GRAY_ALPHA, 16), w * 4},
        {"rgb 16 bits", spec_of(w, h, PNG_COLOR_TYPE_RGB, 16), w * 6},
        {"rgba 16 bits", spec_of(w, h, PNG_COLOR_TYPE_RGB_ALPHA, 16), w * 8},
        {"palette", palette, w},
        {"palette with alphas", palette_alpha, w},
        {"interlaced rgba", interlaced, w * 4},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> rows = noise(c.row_bytes * h);
        // The noise may not contain the value 77, so two pixels are set to it: index 5 is (5, 0)
        // and index 40 = 3 * 13 + 1 is (1, 3).
        if (c.spec.transparent_colour) rows[5] = rows[40] = 77;
        const std::string file = write_png(c.spec, rows);
        for (auto [bw, bh] : boxes_for(w, h))
            expect_same_pictures(file, bw, bh, fmt::format("{} into {}x{}", c.name, bw, bh));
    }
}

TEST(PictureExactnessTest, PngSamplesAreReadAsStoredWhateverTheGammaChunk) {
    // Gray 128 in a file that declares linear light (gAMA 1.0), 8 and 16 bits, and gray 128 with
    // the usual gamma: the stored sample is the pixel.
    struct Case {
        int depth;
        double gamma;
        std::vector<uint8_t> rows;
    };
    // If gAMA 1.0 were applied, linear 128 would turn into about 188 in sRGB instead of 0x80. The
    // 16-bit sample 0x8080 is exactly 128 * 257, so reducing it to 8 bits leaves no rounding
    // question.
    for (const Case& c : {Case{8, 1.0, {128}}, Case{16, 1.0, {0x80, 0x80}}, Case{8, 1 / 2.2, {128}},
                          Case{8, 0.8, {128}}}) {
        const std::string file =
            write_png(spec_of(1, 1, PNG_COLOR_TYPE_GRAY, c.depth, false, c.gamma), c.rows);
        auto picture = decode_picture_bytes("gray.png", bytes_of(file), 1, 1);
        ASSERT_TRUE(picture) << picture.error();
        EXPECT_EQ(picture->canvas.pixels, std::vector<uint32_t>{0xFF808080u})
            << c.depth << " bits, gamma " << c.gamma;
    }
}

}  // namespace
}  // namespace marrowick
