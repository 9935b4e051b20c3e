// The directory's pictures on real canvases: a backdrop's picture stretched over the 16:9 target
// that covers the canvas, the shading of the general and the listing backdrops, the illustration
// in place of a missing picture, the cache of one backdrop per kind (a decoder that counts), the
// failure of a picture that does not hold its size, the file names, the card picture clipped to
// its rounded corners, and the shipped pictures of every home and garage of the data set; the
// stretch against its float rule word for word, over random pictures, canvases and masks and over
// every pixel of the shipped backdrops at 1920 by 1080 and 3840 by 2160.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "canvas/soft/canvas.hpp"
#include "panel_art/directory_art.hpp"
#include "support/canvas_images.hpp"
#include "support/temp_dir.hpp"

namespace {

using marrowick::BackdropSubject;
using marrowick::Canvas;
using marrowick::DirectoryArt;

constexpr uint32_t kInk = 0xFF211629;
constexpr uint32_t kPlum = 0xFF54304D;

// A picture of width × height whose pixel (x, y) has the colour that `colour(x, y)` gives
// (0xRRGGBB), written as a PNG whatever the name says.
template <class Colour>
std::string write_picture(const testing_support::TempDir& dir, const std::string& name, int width,
                          int height, Colour colour) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t c = colour(x, y);
            rgba.insert(rgba.end(), {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                                     static_cast<uint8_t>(c), 255});
        }
    }
    return dir.write(name, canvas_test::encode_rgba_png(rgba, width, height));
}

// A colour shaded towards the ink by the weight out of 256.
uint32_t shaded(uint32_t colour, uint32_t weight) {
    uint32_t out = 0xFF000000;
    for (int shift : {16, 8, 0}) {
        const uint32_t c = (colour >> shift) & 0xFF;
        const uint32_t ink = (kInk >> shift) & 0xFF;
        out |= ((weight * c + (256 - weight) * ink) / 256) << shift;
    }
    return out;
}

// The general backdrop's weight of a row.
uint32_t general_weight(int y, int height) {
    return static_cast<uint32_t>(34.0f -
                                 23.0f * static_cast<float>(y) / static_cast<float>(height));
}

Canvas canvas_of(int width, int height) {
    return *marrowick::make_canvas(width, height);
}

uint32_t pixel(const Canvas& canvas, int x, int y) {
    return canvas.pixels[static_cast<size_t>(y) * static_cast<size_t>(canvas.width) + x];
}

TEST(DirectoryBackdrop, AFourByThreePictureIsStretchedOntoTheWholeTargetNeverCropped) {
    testing_support::TempDir dir;
    // Quadrants of four colours under a yellow band of the top four rows of thirty; the points
    // looked at keep clear of the edges that the scaling blurs.
    write_picture(dir, "sky.jpg", 40, 30, [](int x, int y) -> uint32_t {
        if (y < 4) return 0xFFFF00;
        if (y < 15) return x < 20 ? 0xFF0000 : 0x00FF00;
        return x < 20 ? 0x0000FF : 0xFFFFFF;
    });
    DirectoryArt art("", dir.path());
    Canvas canvas = canvas_of(1920, 1080);
    ASSERT_TRUE(marrowick::paint_backdrop(canvas, art, {}));
    auto expect = [&](int x, int y, uint32_t colour) {
        EXPECT_EQ(pixel(canvas, x, y), shaded(colour, general_weight(y, 1080)))
            << "at " << x << ", " << y;
    };
    expect(960, 30, 0xFFFF00);  // the top rows are shown: nothing is cut off
    expect(10, 300, 0xFF0000);
    expect(880, 300, 0xFF0000);
    expect(1040, 300, 0x00FF00);
    expect(1910, 300, 0x00FF00);
    expect(10, 1070, 0x0000FF);
    expect(1910, 1070, 0xFFFFFF);
}

TEST(DirectoryBackdrop, AWideCanvasShowsTheMiddleOfATargetThatCoversIt) {
    // 2560 by 1080: the target is 2560 by 1440 at y = -180, so of eight bands of the picture's
    // height each 180 rows high the first and the last fall outside the canvas, and the middle
    // of band k lies at canvas row 180 k - 90.
    testing_support::TempDir dir;
    const uint32_t bands[8] = {0x101010, 0x202020, 0x303030, 0x404040,
                               0x505050, 0x606060, 0x707070, 0x808080};
    write_picture(dir, "sky.jpg", 160, 96, [&](int, int y) { return bands[y / 12]; });
    DirectoryArt art("", dir.path());
    Canvas canvas = canvas_of(2560, 1080);
    ASSERT_TRUE(marrowick::paint_backdrop(canvas, art, {}));
    const std::pair<int, int> rows[] = {{90, 1}, {270, 2}, {630, 4}, {990, 6}};
    for (const auto& [row, band] : rows) {
        EXPECT_EQ(pixel(canvas, 1280, row), shaded(bands[band], general_weight(row, 1080)))
            << "row " << row;
    }
}

TEST(DirectoryBackdrop, WithoutAPictureTheIllustrationIsShadedLikeOne) {
    DirectoryArt art("", "/nowhere/properties");
    // The general backdrop: the plum sky at 34/256 on the top row, 11/256 on the bottom one.
    Canvas general = canvas_of(1920, 1080);
    ASSERT_TRUE(marrowick::paint_backdrop(general, art, {}));
    EXPECT_EQ(pixel(general, 5, 0), shaded(kPlum, 34));
    EXPECT_EQ(pixel(general, 5, 1079), shaded(kPlum, 11));
    EXPECT_EQ(pixel(general, 5, 540), shaded(kPlum, 22));

    // A listing's: dark on the left, the sky at full strength on the right at mid-height, dark
    // again at the top and bottom edges.
    Canvas listing = canvas_of(1920, 1080);
    ASSERT_TRUE(marrowick::paint_backdrop(listing, art, {true, 0x1a2b0001}));
    EXPECT_EQ(pixel(listing, 1919, 540), kPlum);
    EXPECT_EQ(pixel(listing, 0, 540), shaded(kPlum, 7));
    EXPECT_EQ(pixel(listing, 1919, 0), shaded(kPlum, 20)) << "256 × 0.08, rounded down";
    EXPECT_EQ(pixel(listing, 1919, 1079), shaded(0xFF452440, 36))
        << "the right house at 256 × (2.45 / 1080 + 0.14)";
    for (uint32_t word : listing.pixels)
        ASSERT_EQ(word >> 24, 0xFFu) << "every pixel opaque";
}

TEST(DirectoryBackdrop, AListingIsShadedAcrossTheCentredSixteenByNineBand) {
    // A flat picture shows its colour wherever the target covers a pixel whole, so each pixel is
    // the colour shaded by its row's weight times its column's weight on the band's curve.
    testing_support::TempDir dir;
    constexpr uint32_t kColour = 0xC08040;
    write_picture(dir, "000000ab.jpg", 32, 18, [](int, int) { return kColour; });
    DirectoryArt art("", dir.path());
    struct Case {
        int width, height, x, y;
        uint32_t weight;
        const char* what;
    };
    const Case cases[] = {
        // 2560 by 1080: the band is 1920 wide, from x = 320.
        {2560, 1080, 0, 540, 0, "beside the band: the ink"},
        {2560, 1080, 200, 540, 0, "beside the band, nearer"},
        {2560, 1080, 320, 540, 7, "the band's left edge"},
        {2560, 1080, 1280, 540, 129, "the band's middle"},
        {2560, 1080, 2000, 540, 256, "past 0.819 of the band"},
        {2560, 1080, 2559, 0, 20, "the top row, 256 x 0.08"},
        // No wider than 16:9: the band is the canvas's width.
        {1440, 1080, 0, 540, 7, "a 4:3 canvas's left edge"},
        {1920, 1080, 0, 540, 7, "a 16:9 canvas's left edge"},
        {1920, 1080, 960, 540, 129, "a 16:9 canvas's middle"},
    };
    for (const Case& c : cases) {
        Canvas canvas = canvas_of(c.width, c.height);
        ASSERT_TRUE(marrowick::paint_backdrop(canvas, art, {true, 0xab}));
        EXPECT_EQ(pixel(canvas, c.x, c.y), shaded(kColour, c.weight))
            << c.what << ": " << c.width << " by " << c.height << " at " << c.x << ", " << c.y;
    }
}

// A decoder that counts its calls and remembers the last path.
int decodes = 0;
std::string decoded_path;
marrowick::Result<marrowick::Picture> counting_decoder(const std::string& path, int32_t width,
                                                       int32_t height) {
    ++decodes;
    decoded_path = path;
    return marrowick::decode_picture(path, width, height);
}

TEST(DirectoryBackdrop, IsDecodedOncePerSizeAndListingAndKeptApartFromTheGeneralOne) {
    testing_support::TempDir dir;
    write_picture(dir, "000000ab.jpg", 32, 18,
                  [](int x, int) { return x < 16 ? 0x80FF40u : 0x4080FFu; });
    DirectoryArt art("", dir.path());
    art.decode = &counting_decoder;
    decodes = 0;
    struct Step {
        int width, height;
        BackdropSubject subject;
        int decodes;
    };
    const Step steps[] = {
        {320, 180, {true, 0xab}, 1},                                     // decoded
        {320, 180, {true, 0xab}, 1},                                     // kept
        {640, 360, {true, 0xab}, 2}, {640, 360, {true, 0x1a2b0001}, 3},  // a size, a listing
        {640, 360, {}, 4},           {640, 360, {true, 0x1a2b0001}, 4},  // two slots
        {640, 360, {}, 4},           {640, 360, {true, 0xab}, 5},
    };
    std::vector<uint32_t> first;
    for (const Step& step : steps) {
        Canvas canvas = canvas_of(step.width, step.height);
        ASSERT_TRUE(marrowick::paint_backdrop(canvas, art, step.subject));
        EXPECT_EQ(decodes, step.decodes) << step.width << " " << step.subject.key;
        if (first.empty()) {
            first.assign(canvas.pixels.begin(), canvas.pixels.end());
        } else if (&step == &steps[1]) {
            EXPECT_TRUE(canvas.pixels == first) << "a copy of the first";
        }
    }
    EXPECT_EQ(decoded_path, dir.path() + "/000000ab.jpg") << "eight digits, leading zeros";
    EXPECT_EQ(marrowick::listing_backdrop_file(0x1a2b0001), "1a2b0001.jpg");
    EXPECT_EQ(marrowick::listing_card_file(0xab), "000000ab-card.jpg");
}

marrowick::Result<marrowick::Picture> short_picture(const std::string&, int32_t, int32_t) {
    marrowick::Picture picture;
    picture.canvas = *marrowick::make_canvas(4, 2);
    picture.width = 4;
    picture.height = 3;
    return picture;
}

TEST(DirectoryBackdrop, APictureThatDoesNotHoldItsSizeFailsAndIsNotKept) {
    DirectoryArt art("", "/some/properties");
    art.decode = &short_picture;
    Canvas canvas = canvas_of(64, 36);
    EXPECT_EQ(marrowick::paint_backdrop(canvas, art, {}).error(),
              "8 pixels for a picture of 4 by 3");
    EXPECT_FALSE(art.general_backdrop.pixels);
}

TEST(DirectoryShadeCurve, RisesAcrossTheBandFromSevenToFull) {
    const std::vector<uint32_t> curve = marrowick::make_shade_curve(2000, 1000);
    ASSERT_EQ(curve.size(), 2000u);
    EXPECT_EQ(curve[0], 0u);
    EXPECT_EQ(curve[440], 0u) << "left of the band";
    EXPECT_EQ(curve[500], 7u) << "its left edge";
    EXPECT_EQ(curve[500 + 290], 46u) << "0.18 at 0.29";
    EXPECT_EQ(curve[500 + 819], 255u);
    EXPECT_EQ(curve[500 + 820], 256u);
    EXPECT_EQ(curve[1999], 256u);
    EXPECT_TRUE(std::is_sorted(curve.begin(), curve.end()));
}

TEST(DirectoryCardPicture, IsTheCardFileOrTheIllustrationClippedToRoundedCorners) {
    testing_support::TempDir dir;
    write_picture(dir, "000000ab-card.jpg", 100, 60, [](int, int) { return 0x3366CCu; });
    DirectoryArt art("", dir.path());
    for (const uint32_t key : {0xabu, 0xcdu}) {
        SCOPED_TRACE(key);
        Canvas canvas = canvas_of(120, 80);
        std::fill(canvas.pixels.begin(), canvas.pixels.end(), 0xFF000000u);
        marrowick::CanvasSurface surface(canvas);
        ASSERT_TRUE(marrowick::draw_rounded_picture(surface, art, {10, 10, 100, 60}, 20, key));
        EXPECT_FALSE(canvas.mask) << "the clip is taken away again";
        EXPECT_EQ(pixel(canvas, 11, 11), 0xFF000000u) << "outside the rounded corner";
        EXPECT_EQ(pixel(canvas, 5, 40), 0xFF000000u) << "outside the rectangle";
        EXPECT_EQ(pixel(canvas, 60, 12), key == 0xab ? 0xFF3366CCu : kPlum);
    }
}

// The keys of the homes and garages that the shipped tables list.
std::vector<uint32_t> shipped_keys() {
    const std::string data = std::string(MARROWICK_SOURCE_DIR) + "/data";
    std::vector<uint32_t> keys;
    for (const char* table : {"/listings.tsv", "/safehouses.tsv", "/packs/e001.tsv"}) {
        const std::string text = testing_support::read_text(data + table);
        size_t at = 0;
        while (at < text.size()) {
            const size_t end = std::min(text.find('\n', at), text.size());
            const std::string line = text.substr(at, end - at);
            if (!line.empty() && line[0] != '#')
                keys.push_back(std::stoul(line.substr(0, 8), nullptr, 16));
            at = end + 1;
        }
    }
    return keys;
}

TEST(DirectoryShippedPictures, EveryShippedHomeAndGarageHasItsBackdropAndCard) {
    const std::string folder = std::string(MARROWICK_SOURCE_DIR) + "/data/properties/";
    const std::vector<uint32_t> keys = shipped_keys();
    ASSERT_EQ(keys.size(), 7u);
    auto expect_jpeg = [&](const std::string& name, int width, int height) {
        SCOPED_TRACE(name);
        const std::string bytes = testing_support::read_text(folder + name);
        EXPECT_TRUE(bytes.starts_with("\xFF\xD8\xFF")) << "a JPEG file";
        auto picture = marrowick::decode_picture(folder + name, width, height);
        ASSERT_TRUE(picture) << picture.error();
        EXPECT_EQ(picture->width, width);
        EXPECT_EQ(picture->height, height);
    };
    expect_jpeg("sky.jpg", 1280, 720);
    for (uint32_t key : keys) {
        expect_jpeg(marrowick::listing_backdrop_file(key), 1280, 720);
        expect_jpeg(marrowick::listing_card_file(key), 1104, 630);
    }
}

// The builds whose tests run many times slower (the sanitizers) stretch one shipped picture at
// the two screen sizes and fewer random scenes.
#ifdef MARROWICK_SAMPLED_COMPARISONS
constexpr bool kSampled = true;
#else
constexpr bool kSampled = false;
#endif

// The stretch and its float rule over the same canvas; true when every word is the same.
::testing::AssertionResult stretches_alike(const Canvas& canvas,
                                           const marrowick::Picture& picture) {
    Canvas fast = canvas;
    Canvas rule = canvas;
    marrowick::cover_with_picture(fast, picture);
    marrowick::cover_with_picture_by_float_rule(rule, picture);
    for (size_t i = 0; i < fast.pixels.size(); ++i) {
        if (fast.pixels[i] != rule.pixels[i]) {
            return ::testing::AssertionFailure()
                   << "pixel " << i % canvas.width << ", " << i / canvas.width << " of "
                   << canvas.width << " by " << canvas.height << ": " << std::hex << fast.pixels[i]
                   << " where the rule gives " << rule.pixels[i];
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(DirectoryBackdropStretch, GivesTheFloatRulesWordsOnRandomPicturesCanvasesAndMasks) {
    std::mt19937 random(29);
    auto below = [&](uint32_t n) { return static_cast<int>(random() % n); };
    // Canvases of every shape around the pictures' sizes: wider and narrower than 16:9, target
    // edges on fractions of a pixel, enlarged and shrunk pictures, a column or a row alone.
    const int scenes = kSampled ? 60 : 600;
    for (int scene = 0; scene < scenes; ++scene) {
        SCOPED_TRACE(scene);
        const int pw = 1 + below(scene % 5 == 0 ? 3 : 90);
        const int ph = 1 + below(scene % 7 == 0 ? 3 : 60);
        marrowick::Picture picture{canvas_of(pw, ph), pw, ph};
        for (uint32_t& word : picture.canvas.pixels) {
            // Mostly opaque; some translucent premultiplied words, and words past their alpha.
            const uint32_t a = below(3) == 0 ? random() & 0xFF : 255;
            word = below(20) == 0 ? static_cast<uint32_t>(random())
                                  : a << 24 | (random() % (a + 1)) << 16 |
                                        (random() % (a + 1)) << 8 | random() % (a + 1);
        }
        Canvas canvas = canvas_of(1 + below(scene % 3 == 0 ? 4 : 130), 1 + below(100));
        for (uint32_t& word : canvas.pixels)
            word = static_cast<uint32_t>(random());
        if (below(4) == 0) {
            marrowick::Coverage mask;
            mask.x = below(canvas.width + 4) - 2;
            mask.y = below(canvas.height + 4) - 2;
            mask.width = 1 + below(canvas.width + 2);
            mask.height = 1 + below(canvas.height + 2);
            mask.values.resize(static_cast<size_t>(mask.width) * mask.height);
            for (float& v : mask.values)
                v = below(3) == 0 ? std::uniform_real_distribution<float>(0, 1)(random) : 1.0f;
            canvas.mask = std::move(mask);
        }
        ASSERT_TRUE(stretches_alike(canvas, picture)) << "a picture of " << pw << " by " << ph;
    }
}

TEST(DirectoryBackdropStretch, GivesTheFloatRulesWordsForTheShippedBackdropsAtBothScreenSizes) {
    const std::string folder = std::string(MARROWICK_SOURCE_DIR) + "/data/properties/";
    std::vector<std::string> files = {"sky.jpg"};
    if (!kSampled) {
        for (uint32_t key : shipped_keys())
            files.push_back(marrowick::listing_backdrop_file(key));
    }
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        // Decoded as the backdrop decodes them.
        auto picture = marrowick::decode_picture(folder + file, 1920, 1080);
        ASSERT_TRUE(picture) << picture.error();
        for (const auto& [width, height] : {std::pair{1920, 1080}, std::pair{3840, 2160}}) {
            Canvas canvas = canvas_of(width, height);
            std::fill(canvas.pixels.begin(), canvas.pixels.end(), kInk);
            EXPECT_TRUE(stretches_alike(canvas, *picture));
        }
    }
}

}  // namespace
