//
// Sections:
//   1. Test pictures
//   2. Sizes and scaling
//   3. PNG and JPEG forms
//   4. Failures and refusals
//   5. The bilinear sample
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "canvas/soft/picture.hpp"
#include "canvas/soft/picture_codecs.hpp"
#include "lib/files.hpp"
#include "support/allocation_counter.hpp"
#include "support/bad_files.hpp"
#include "support/canvas_images.hpp"
#include "support/temp_dir.hpp"

namespace marrowick {
namespace {

using canvas_test::encode_jpeg;
using canvas_test::encode_png;
using canvas_test::encode_rgba_png;

// ---- 1. Test pictures --------------------------------------------------------------------------

std::span<const uint8_t> bytes_of(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Gives all pictures decoded from memory the same path, which is why the errors expected from it
// begin with "picture art.png: ".
Result<Picture> decode(const std::string& file, int w, int h) {
    return decode_picture_bytes("art.png", bytes_of(file), w, h);
}

// An opaque picture whose pixel (x, y) has the colour (x, y, x + y).
std::vector<uint8_t> gradient(int w, int h) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The casts keep the low eight bits, so larger sums wrap: at (200, 100) the blue value
            // is 300 - 256 = 44.
            rgba.insert(rgba.end(), {uint8_t(x), uint8_t(y), uint8_t(x + y), 255});
        }
    }
    return rgba;
}

// ---- 2. Sizes and scaling ----------------------------------------------------------------------

TEST(PictureTest, FitSizes) {
    struct Case {
        int w, h, box_w, box_h, want_w, want_h;
    };
    // The smaller of the two ratios scales both sides: 100 by 50 in 40 by 40 uses 0.4 and gives 40
    // by 20, and 10 by 10 in 100 by 50 grows by 5. A side that would vanish is kept at 1, as with
    // 300 by 7 in 30 by 30, where the height would be 0.7. Empty and negative boxes end at 1 by 1.
    const Case cases[] = {
        {100, 50, 40, 40, 40, 20}, {10, 10, 100, 50, 50, 50}, {100, 50, 1, 1, 1, 1},
        {7, 300, 1, 1, 1, 1},      {37, 91, 37, 91, 37, 91},  {300, 7, 30, 30, 30, 1},
        {10, 10, 0, 0, 1, 1},      {10, 10, -5, 20, 1, 1},
    };
    for (const Case& c : cases) {
        auto picture = decode(encode_rgba_png(gradient(c.w, c.h), c.w, c.h), c.box_w, c.box_h);
        ASSERT_TRUE(picture) << picture.error();
        EXPECT_EQ(picture->width, c.want_w)
            << c.w << "x" << c.h << " in " << c.box_w << "x" << c.box_h;
        EXPECT_EQ(picture->height, c.want_h)
            << c.w << "x" << c.h << " in " << c.box_w << "x" << c.box_h;
        // The size is held twice, in the picture and in its canvas, and the two must agree. No
        // mask may be set, or later drawing into this canvas would be limited.
        EXPECT_EQ(picture->canvas.width, picture->width);
        EXPECT_EQ(picture->canvas.height, picture->height);
        EXPECT_FALSE(picture->canvas.mask);
    }
}

TEST(PictureTest, UnscaledPixelsComeOutExactly) {
    const std::vector<uint8_t> rgba = {
        10,  20,  30, 255, 255, 255, 255, 255, 0, 0, 0, 0,    // opaque, white, transparent
        200, 100, 50, 128, 9,   99,  199, 0,   0, 0, 0, 255,  // translucent, clear colour, black
    };
    auto picture = decode(encode_rgba_png(rgba, 3, 2), 3, 2);
    ASSERT_TRUE(picture) << picture.error();
    // Each word is alpha, red, green, blue from the top byte down, with the colours premultiplied.
    // For (200, 100, 50) at alpha 128, 200 * 128 / 255 is 100.4, stored as 0x64, and the others
    // become 0x32 and 0x19. At alpha 0 the colour disappears, so (9, 99, 199, 0) gives 0.
    const std::vector<uint32_t> expected = {0xFF0A141E, 0xFFFFFFFF, 0, 0x80643219, 0, 0xFF000000};
    EXPECT_EQ(picture->canvas.pixels, expected);
}

TEST(PictureTest, ReducingAveragesAndEnlargingIsBilinear) {
    // Gray steps 0, 40, 80, 120 in a row, twice: halved, each pair is averaged.
    std::vector<uint8_t> steps;
    for (int y = 0; y < 2; ++y) {
        for (uint8_t g : {0, 40, 80, 120})
            steps.insert(steps.end(), {g, g, g, 255});
    }
    auto halved = decode(encode_rgba_png(steps, 4, 2), 2, 1);
    ASSERT_TRUE(halved) << halved.error();
    // The pairs average to (0 + 40) / 2 = 20 = 0x14 and (80 + 120) / 2 = 100 = 0x64.
    EXPECT_EQ(halved->canvas.pixels, (std::vector<uint32_t>{0xFF141414, 0xFF646464}));

    // Black and white side by side, doubled: (0, 0.25, 0.75, 1) of the way across.
    const std::vector<uint8_t> pair = {0, 0, 0, 255, 255, 255, 255, 255};
    auto doubled = decode(encode_rgba_png(pair, 2, 1), 4, 2);
    ASSERT_TRUE(doubled) << doubled.error();
    // The four output centres fall at -0.25, 0.25, 0.75 and 1.25 between the two source pixels,
    // and the outer ones are clamped to the edge. The inner ones give 63.75 and 191.25, rounded to
    // 0x40 and 0xBF.
    const std::vector<uint32_t> row = {0xFF000000, 0xFF404040, 0xFFBFBFBF, 0xFFFFFFFF};
    // With a single source row there is nothing to blend vertically, so the two output rows are
    // equal.
    std::vector<uint32_t> both = row;
    both.insert(both.end(), row.begin(), row.end());
    EXPECT_EQ(doubled->canvas.pixels, both);

    // A uniform picture stays uniform whatever the scale.
    std::vector<uint8_t> flat;
    for (int i = 0; i < 100 * 50; ++i)
        flat.insert(flat.end(), {200, 100, 50, 255});
    // The boxes reduce by 2.5, reduce by an uneven ratio and enlarge by 2.5. If the weights of a
    // pixel did not add up to one, the flat colour would drift.
    for (auto [w, h] : {std::pair{40, 40}, {33, 77}, {250, 250}}) {
        auto scaled = decode(encode_rgba_png(flat, 100, 50), w, h);
        ASSERT_TRUE(scaled) << scaled.error();
        for (uint32_t p : scaled->canvas.pixels)
            ASSERT_EQ(p, 0xFFC86432u) << w << "x" << h;
    }
}

// ---- 3. PNG and JPEG forms ---------------------------------------------------------------------

TEST(PictureTest, PngColourTypesAreExpanded) {
    struct Case {
        const char* name;
        std::string file;
        std::vector<uint32_t> expected;
    };
    // Index 0 is opaque red. Index 1 is blue with alpha 0, which premultiplies to the word 0, so
    // the palette case expects its last two pixels to be 0.
    const std::vector<uint8_t> colormap = {255, 0, 0, 255, 0, 0, 255, 0};  // RGBA entries
    const Case cases[] = {
        {"gray",
         encode_png({0, 128, 255}, 3, 1, PNG_FORMAT_GRAY),
         {0xFF000000, 0xFF808080, 0xFFFFFFFF}},
        {"gray with alpha", encode_png({255, 255, 90, 0}, 2, 1, PNG_FORMAT_GA), {0xFFFFFFFF, 0}},
        {"rgb",
         encode_png({1, 2, 3, 250, 251, 252}, 2, 1, PNG_FORMAT_RGB),
         {0xFF010203, 0xFFFAFBFC}},
        {"palette with transparency",
         encode_png({0, 1, 1}, 3, 1, PNG_FORMAT_RGBA_COLORMAP, colormap, 2),
         {0xFFFF0000, 0, 0}},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.file.empty()) << c.name;
        // The box is 3 by 1 for pictures 2 wide as well. They are not widened, because the height
        // already fills the box and holds the scale at 1.
        auto picture = decode(c.file, 3, 1);
        ASSERT_TRUE(picture) << c.name << ": " << picture.error();
        EXPECT_EQ(picture->canvas.pixels, c.expected) << c.name;
    }
    // 16-bit samples are reduced (black and white survive any reading of them).
    png_uint_16 wide[] = {0, 0, 0, 65535, 65535, 65535};
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 2;
    image.height = 1;
    image.format = PNG_FORMAT_LINEAR_RGB;
    // Goes in as the capacity of the buffer and comes back as the number of bytes written; the
    // string is then cut to that length.
    png_alloc_size_t size = 1 << 16;
    std::string file(size, '\0');
    // The 0 after the size asks libpng not to convert to 8 bits, so the file really holds 16-bit
    // samples. The later 0 is the row stride and means packed rows.
    ASSERT_TRUE(png_image_write_to_memory(&image, file.data(), &size, 0, wide, 0, nullptr));
    file.resize(size);
    auto picture = decode(file, 2, 1);
    ASSERT_TRUE(picture) << picture.error();
    EXPECT_EQ(picture->canvas.pixels, (std::vector<uint32_t>{0xFF000000, 0xFFFFFFFF}));
}

TEST(PictureTest, JpegGrayColourAndCmyk) {
    // A flat colour survives quality 100 to within a step or two.
    auto near = [](uint32_t got, uint32_t want) {
        for (int shift : {0, 8, 16, 24}) {
            int a = (got >> shift) & 0xFF, b = (want >> shift) & 0xFF;
            if (std::abs(a - b) > 3) return false;
        }
        return true;
    };
    std::vector<uint8_t> gray(16 * 16, 90);
    std::vector<uint8_t> rgb;
    std::vector<uint8_t> cmyk;
    for (int i = 0; i < 16 * 16; ++i) {
        rgb.insert(rgb.end(), {200, 60, 20});
        // Stored inverted, as Adobe writes CMYK: red is no cyan ink (255), full magenta and
        // yellow (0) and no black (255).
        cmyk.insert(cmyk.end(), {255, 0, 0, 255});
    }
    struct Case {
        const char* name;
        std::string file;
        uint32_t expected;
    };
    // The expected words are the input colours in hex: 90 is 0x5A, and (200, 60, 20) is 0xC83C14.
    // Halving the colour resolution in the 4:2:0 case changes nothing visible, because the colour
    // is flat.
    const Case cases[] = {
        {"gray", encode_jpeg(gray, 16, 16, TJPF_GRAY, TJSAMP_GRAY), 0xFF5A5A5A},
        {"rgb", encode_jpeg(rgb, 16, 16, TJPF_RGB), 0xFFC83C14},
        {"rgb 4:2:0", encode_jpeg(rgb, 16, 16, TJPF_RGB, TJSAMP_420), 0xFFC83C14},
        {"cmyk", encode_jpeg(cmyk, 16, 16, TJPF_CMYK), 0xFFFF0000},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.file.empty()) << c.name;
        auto picture = decode_picture_bytes("photo.jpg", bytes_of(c.file), 16, 16);
        ASSERT_TRUE(picture) << c.name << ": " << picture.error();
        ASSERT_EQ(picture->width, 16);
        for (uint32_t p : picture->canvas.pixels) {
            ASSERT_TRUE(near(p, c.expected)) << c.name << ": " << std::hex << p;
        }
    }
}

// ---- 4. Failures and refusals ------------------------------------------------------------------

TEST(PictureTest, FailuresNameThePath) {
    testing_support::TempDir dir;
    const std::string png = encode_rgba_png(gradient(8, 8), 8, 8);
    const std::string jpeg = encode_jpeg(std::vector<uint8_t>(64 * 3, 100), 8, 8, TJPF_RGB);
    // A huge size in the frame header.
    std::string huge_jpeg = jpeg;
    // Looks for the baseline frame header, marker FF C0. After the marker come two length bytes
    // and one for the precision, which puts the height at offsets 5 and 6 and the width at 7 and
    // 8, high byte first. 0xEA60 is 60000. The loop bound keeps offset 8 inside the string.
    for (size_t i = 0; i + 8 < huge_jpeg.size(); ++i) {
        if (uint8_t(huge_jpeg[i]) == 0xFF && uint8_t(huge_jpeg[i + 1]) == 0xC0) {
            huge_jpeg[i + 5] = char(0xEA);  // height 60000
            huge_jpeg[i + 6] = char(0x60);
            huge_jpeg[i + 7] = char(0xEA);  // width 60000
            huge_jpeg[i + 8] = char(0x60);
            break;
        }
    }
    struct Case {
        const char* name;
        std::string bytes;
        std::string error;  // empty: any text starting "picture p: "
    };
    // The first three inputs match neither format's opening bytes, and the message says so. The
    // cut files leave their error empty because the exact wording is not pinned for them.
    const Case cases[] = {
        {"gif", "GIF89a\x01\x00\x01\x00", "picture p: not a PNG or JPEG picture"},
        {"empty", "", "picture p: not a PNG or JPEG picture"},
        {"one byte of a JPEG", "\xFF", "picture p: not a PNG or JPEG picture"},
        {"PNG signature alone", "\x89PNG", ""},
        {"cut PNG", png.substr(0, png.size() / 2), ""},
        {"cut JPEG header", jpeg.substr(0, 20), ""},
        {"huge JPEG", huge_jpeg, "picture p: 60000 by 60000 pixels is too large"},
    };
    for (const Case& c : cases) {
        auto picture = decode_picture_bytes("p", bytes_of(c.bytes), 8, 8);
        ASSERT_FALSE(picture) << c.name;
        if (c.error.empty()) {
            // Besides the prefix, some text has to follow it, so an error without a reason fails
            // here.
            EXPECT_TRUE(picture.error().starts_with("picture p: "))
                << c.name << ": " << picture.error();
            EXPECT_GT(picture.error().size(), std::string("picture p: ").size()) << c.name;
        } else {
            EXPECT_EQ(picture.error(), c.error) << c.name;
        }
    }
    // From a file: a read failure gives the system's text; the path leads every text.
    auto missing = decode_picture(dir.file("none.png"), 8, 8);
    ASSERT_FALSE(missing);
    // This text is the system's wording for a file that does not exist, placed behind the path
    // just like the decoder's own messages.
    EXPECT_EQ(missing.error(), "picture " + dir.file("none.png") + ": No such file or directory");
    auto gif = decode_picture(dir.write("a.gif", "GIF89a...."), 8, 8);
    ASSERT_FALSE(gif);
    EXPECT_EQ(gif.error(), "picture " + dir.file("a.gif") + ": not a PNG or JPEG picture");
    EXPECT_EQ(format_picture_error("x/y.png", "broken"), "picture x/y.png: broken");
}

TEST(PictureTest, BadFilesInPlaceOfThePicture) {
    testing_support::TempDir dir;
    const std::string path = dir.file("art.png");
    const std::string not_regular = "picture " + path + " is not a regular file";
    const std::string not_a_picture = "picture " + path + ": not a PNG or JPEG picture";
    // The texts fall into three groups: refusals by kind or size, which follow the path without a
    // colon; the system's own text for a folder; and the decoder's answer for files that can be
    // read but hold no picture, whether empty or filled with NUL bytes.
    const testing_support::BadFileAnswer answers[] = {
        {testing_support::BadFile::Fifo, not_regular},
        {testing_support::BadFile::Folder, "picture " + path + ": Is a directory"},
        {testing_support::BadFile::Device, not_regular},
        {testing_support::BadFile::Oversized, "picture " + path + " is larger than 256 MiB"},
        {testing_support::BadFile::Empty, not_a_picture},
        {testing_support::BadFile::NulFilled, not_a_picture},
    };
    // Turns either outcome into one text for the comparison. "decoded" equals none of the expected
    // answers, so an unexpected success shows up as a mismatch.
    auto read = [&] {
        auto picture = decode_picture(path, 8, 8);
        return picture ? std::string("decoded") : picture.error();
    };
    // The path is the same for all kinds of bad file, which is why the answers could be built from
    // it beforehand. The check passes when the list of mismatches is empty.
    EXPECT_THAT(
        testing_support::check_bad_files(path, size_limit_of(FileKind::Picture), read, answers),
        ::testing::IsEmpty());
}

// Under a memory limit the picture is not decoded, and the failure is the decoder's own.
TEST(PictureTest, AFailedAllocationIsTheDecodersFailure) {
    testing_support::TempDir dir;
    const std::string path = dir.write("art.png", encode_rgba_png(gradient(8, 8), 8, 8));
    // Set after the file has been made, so that encoding and writing it are not limited. The 8 by
    // 8 picture is asked for at 1000 by 1000, and at 4 bytes a pixel that takes 4,000,000 bytes
    // against a limit of 1,048,576.
    testing_support::AllocationLimit limit(1 << 20);
    auto picture = decode_picture(path, 1000, 1000);
    ASSERT_FALSE(picture);
    EXPECT_EQ(picture.error(), "picture " + path + ": not enough memory");
}

TEST(PictureTest, OversizedPngIsRefusedBeforeDecoding) {
    // Only the header is real: a 20000 × 20000 picture would take gigabytes.
    std::string png = encode_rgba_png(gradient(2, 2), 2, 2);
    // IHDR's width and height sit at bytes 16 to 23, its CRC after them.
    const uint32_t side = 20000;
    // PNG stores numbers with the high byte first: 20000 is 0x4E20, written as 00 00 4E 20 into
    // both fields.
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = char(side >> (24 - 8 * i));
        png[20 + i] = char(side >> (24 - 8 * i));
    }
    // A chunk's CRC covers its type and its data, 4 + 13 = 17 bytes from offset 12, and is stored
    // behind them at 29. With the old CRC the header could be refused as damaged, and the size
    // check would not be what the test sees.
    const uint32_t crc = static_cast<uint32_t>(
        crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(png.data() + 12), 17));
    for (int i = 0; i < 4; ++i)
        png[29 + i] = char(crc >> (24 - 8 * i));
    auto picture = decode(png, 64, 64);
    ASSERT_FALSE(picture);
    EXPECT_EQ(picture.error(), "picture art.png: 20000 by 20000 pixels is too large");
    // The fitted size is bounded the same way.
    auto big = decode(encode_rgba_png(gradient(2, 2), 2, 2), 10000, 10000);
    ASSERT_FALSE(big);
    EXPECT_EQ(big.error(), "picture art.png: 10000 by 10000 pixels is too large");
}

TEST(PictureTest, DecodedSamplesWithAnUnexpectedLayoutAreRefused) {
    // Calls the conversion step directly with a palette format. The samples would be indices and
    // not colours, so it has to refuse them instead of reading them as channels.
    auto indexed = expand_png_samples(PNG_FORMAT_RGB_COLORMAP, {0, 1}, 2, 1);
    ASSERT_FALSE(indexed);
    EXPECT_EQ(indexed.error(), "an indexed picture left unexpanded");
    struct Case {
        size_t bytes;
        const char* error;
    };
    // The channel count is not passed in but follows from the byte count over the 2 by 2 = 4
    // pixels: 8 bytes give 2 channels, 20 give 5 and none give 0. The errors of this step carry no
    // path.
    for (Case c : {Case{2 * 4, "2 channels"}, Case{5 * 4, "5 channels"}, Case{0, "0 channels"}}) {
        auto expanded = expand_jpeg_samples(std::vector<uint8_t>(c.bytes, 7), 2, 2);
        ASSERT_FALSE(expanded);
        EXPECT_EQ(expanded.error(), c.error);
    }
    // Four channels are accepted, and the bytes come back unchanged.
    auto rgba = expand_jpeg_samples({1, 2, 3, 4}, 1, 1);
    ASSERT_TRUE(rgba);
    EXPECT_EQ(rgba->rgba, (std::vector<uint8_t>{1, 2, 3, 4}));
}

// ---- 5. The bilinear sample --------------------------------------------------------------------

TEST(SampleBilinearTest, ClampsAndInterpolates) {
    // 2 × 2: alpha 0, 100 on top, 200, 255 below.
    const std::vector<FloatPixel> p = {
        {0, 0, 0, 0}, {100, 10, 0, 0}, {200, 0, 20, 0}, {255, 0, 0, 30}};
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float x, y;
        FloatPixel want;
    };
    // Whole coordinates hit a pixel exactly, and halves mix neighbours evenly. At (0.5, 0.5) all
    // four count a quarter: alpha is (0 + 100 + 200 + 255) / 4 = 138.75 and red 10 / 4 = 2.5. In
    // the last case x = 40 is clamped to 1 and the NaN in y becomes 0, which selects the top right
    // pixel.
    const Case cases[] = {
        {0, 0, {0, 0, 0, 0}},
        {1, 1, {255, 0, 0, 30}},
        {0.5f, 0, {50, 5, 0, 0}},
        {0, 0.5f, {100, 0, 10, 0}},
        {0.5f, 0.5f, {138.75f, 2.5f, 5, 7.5f}},
        {-7, 9, {200, 0, 20, 0}},    // clamped to the bottom-left pixel
        {kNan, kNan, {0, 0, 0, 0}},  // NaN counts as 0
        {40, kNan, {100, 10, 0, 0}},
    };
    for (const Case& c : cases) {
        const FloatPixel s = sample_bilinear(p, 2, 2, c.x, c.y);
        EXPECT_FLOAT_EQ(s.a, c.want.a) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(s.r, c.want.r) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(s.g, c.want.g) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(s.b, c.want.b) << c.x << "," << c.y;
    }
    // A picture with fewer pixels than its size gives nothing.
    const FloatPixel none = sample_bilinear(std::span(p).first(3), 2, 2, 1, 1);
    EXPECT_EQ(none.a, 0.0f);
}

}  // namespace
}  // namespace marrowick
