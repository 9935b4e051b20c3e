/*
 * Draws small generated pictures with draw_picture_file (upright) and draw_picture (turned by an
 * angle) onto canvases of one flat colour, then reads the pixels back to check placement,
 * clipping, errors and caching. A typical test writes a PNG into a temporary folder, draws it by
 * path into a box and looks for pixels that no longer hold the background. Both operations answer
 * on two levels: an error text for a failure, or a bool that is false when no regular file stands
 * at the path. Decoded pictures outlive a draw in a cache, so tests that count entries run on a
 * thread of their own.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "canvas/soft/picture_cache.hpp"
#include "canvas/soft/picture_drawing.hpp"
#include "lib/files.hpp"
#include "support/allocation_counter.hpp"
#include "support/bad_files.hpp"
#include "support/canvas_images.hpp"
#include "support/temp_dir.hpp"

namespace marrowick {
namespace {

// drawn_bounds tells drawn pixels from untouched ones by this value alone, so a picture measured
// with it must not contain this colour.
constexpr uint32_t kBackground = 0xFF203040;

Canvas canvas_of(int w, int h) {
    Canvas canvas = *make_canvas(w, h);
    std::fill(canvas.pixels.begin(), canvas.pixels.end(), kBackground);
    return canvas;
}

// Pixels are stored row by row without padding: on a canvas 60 wide, (10, 20) is index 20 * 60 +
// 10 = 1210. The coordinates are not checked, so they must lie inside the canvas.
uint32_t at(const Canvas& c, int x, int y) {
    return c.pixels[y * c.width + x];
}

// An opaque picture of one colour.
std::string flat_png(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> rgba;
    for (int i = 0; i < w * h; ++i)
        rgba.insert(rgba.end(), {r, g, b, 255});
    return canvas_test::encode_rgba_png(rgba, w, h);
}

// The bounding box of the pixels that differ from the background.
struct Bounds {
    // The start values lie beyond any canvas used here, so the first differing pixel replaces all
    // four. If nothing was drawn, right stays -1, and that is how a test recognises an untouched
    // canvas.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
Bounds drawn_bounds(const Canvas& c) {
    Bounds b;
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            if (at(c, x, y) == kBackground) continue;
            b.left = std::min(b.left, x);
            b.top = std::min(b.top, y);
            // The right and bottom edges are exclusive: a single drawn pixel at x = 49 gives right
            // = 50, so right - left is the width.
            b.right = std::max(b.right, x + 1);
            b.bottom = std::max(b.bottom, y + 1);
        }
    }
    return b;
}

// Runs the body on a thread of its own, which starts with an empty picture cache.
template <class Body>
void on_fresh_thread(Body body) {
    std::thread thread(body);
    // Joining before returning keeps the body's captures alive while it runs. A failed ASSERT
    // inside the body leaves just the body; the test itself goes on after this call.
    thread.join();
}

TEST(PictureDrawingTest, PictureIsCentredInTheBox) {
    testing_support::TempDir dir;
    const std::string path = dir.write("art.png", flat_png(40, 20, 250, 10, 10));
    Canvas canvas = canvas_of(60, 60);
    auto drawn = draw_picture_file(canvas, path, {10, 10, 40, 40});
    ASSERT_TRUE(drawn) << drawn.error();
    EXPECT_TRUE(*drawn);
    // The 40 by 20 picture fits the 40 by 40 box at its own size. The 20 spare rows are split
    // evenly, 10 above and 10 below, so it covers rows 20 to 39 and columns 10 to 49.
    const Bounds b = drawn_bounds(canvas);
    EXPECT_EQ(b.left, 10);
    EXPECT_EQ(b.top, 20);
    EXPECT_EQ(b.right, 50);
    EXPECT_EQ(b.bottom, 40);
    EXPECT_EQ(at(canvas, 10, 20), 0xFFFA0A0Au);

    // Turned by 0 degrees it lands on the same pixels with the same colours.
    Canvas turned = canvas_of(60, 60);
    auto drawn_turned = draw_picture(turned, path, {10, 10, 40, 40}, 0.0f);
    ASSERT_TRUE(drawn_turned) << drawn_turned.error();
    EXPECT_TRUE(*drawn_turned);
    EXPECT_EQ(turned.pixels, canvas.pixels);
}

TEST(PictureDrawingTest, MissingFilesFoldersAndEmptyBoxes) {
    on_fresh_thread([] {
        testing_support::TempDir dir;
        const std::string path = dir.write("art.png", flat_png(4, 4, 1, 2, 3));
        const std::string gif = dir.write("old.gif", "GIF89a......");
        struct Case {
            std::string path;
            Rect box;
            bool result;
        };
        // The cases pin the order of the checks. A missing file gives false even when the box is
        // empty, so the file is looked up first; the GIF in an empty box gives true rather than an
        // error, so the box is tested before the file is decoded.
        const Case cases[] = {
            {dir.file("missing.png"), {0, 0, 10, 10}, false},
            {dir.path(), {0, 0, 10, 10}, false},  // a folder
            {path, {0, 0, 0.4f, 10}, true},       // rounds to no width: nothing drawn
            {path, {0, 0, 10, -3}, true},
            {dir.file("missing.png"), {0, 0, 0.4f, 10}, false},
            {gif, {0, 0, 0, 0}, true},  // not decoded at all
        };
        for (const Case& c : cases) {
            // Both operations have to answer alike, so each case runs once upright and once turned
            // by 30 degrees.
            for (bool turn : {false, true}) {
                Canvas canvas = canvas_of(12, 12);
                auto drawn = turn ? draw_picture(canvas, c.path, c.box, 30.0f)
                                  : draw_picture_file(canvas, c.path, c.box);
                ASSERT_TRUE(drawn) << c.path << ": " << drawn.error();
                EXPECT_EQ(*drawn, c.result) << c.path;
                EXPECT_EQ(drawn_bounds(canvas).right, -1) << c.path;
            }
        }
        // A file that does not decode is an error each time and never kept.
        for (int i = 0; i < 2; ++i) {
            Canvas canvas = canvas_of(12, 12);
            auto drawn = draw_picture_file(canvas, gif, {0, 0, 10, 10});
            ASSERT_FALSE(drawn);
            EXPECT_EQ(drawn.error(), "picture " + gif + ": not a PNG or JPEG picture");
        }
        // Nothing above may leave an entry behind: not the missing files, not the readable picture
        // whose box rounds to nothing, and not the GIF that failed twice.
        EXPECT_EQ(cached_picture_count(), 0u);
    });
}

// A painter is never handed an exception: a file too large to read and a picture that there is
// no memory for are failures of the drawing.
TEST(PictureDrawingTest, OversizedFilesAndAFailedAllocationAreFailures) {
    on_fresh_thread([] {
        testing_support::TempDir dir;
        const std::string big = dir.file("big.png");
        // The size handed over is the picture limit itself, so the test follows the limit if it
        // changes; the expected text below, with its 256 MiB, does not.
        testing_support::put_bad_file(big, testing_support::BadFile::Oversized,
                                      size_limit_of(FileKind::Picture));
        const std::string fifo = dir.file("fifo.png");
        testing_support::put_bad_file(fifo, testing_support::BadFile::Fifo, 0);
        const std::string art = dir.write("art.png", flat_png(4, 4, 1, 2, 3));
        for (bool turn : {false, true}) {
            auto draw = [&](const std::string& path, const Rect& box) {
                Canvas canvas = canvas_of(12, 12);
                return turn ? draw_picture(canvas, path, box, 30.0f)
                            : draw_picture_file(canvas, path, box);
            };
            auto oversized = draw(big, {0, 0, 10, 10});
            ASSERT_FALSE(oversized);
            EXPECT_EQ(oversized.error(), "picture " + big + " is larger than 256 MiB");
            // Comparing with false demands a successful result that holds false. An error would
            // not compare equal, so a FIFO has to count as "nothing there" and not as a failure.
            EXPECT_EQ(draw(fifo, {0, 0, 10, 10}), false) << "no regular file: nothing drawn";
            // The limit is set after the draws above and ends with this pass of the loop. The tiny
            // picture is enlarged to 2000 by 2000 pixels, and at 4 bytes each that is 16,000,000
            // bytes, far beyond 1 << 20.
            testing_support::AllocationLimit limit(1 << 20);
            auto no_memory = draw(art, {0, 0, 2000, 2000});
            ASSERT_FALSE(no_memory);
            EXPECT_EQ(no_memory.error(), "picture " + art + ": not enough memory");
        }
    });
}

TEST(PictureDrawingTest, CacheKeepsOnePictureAPathUntilItsFileOrSizeChanges) {
    on_fresh_thread([] {
        testing_support::TempDir dir;
        namespace fs = std::filesystem;
        const std::string path = dir.write("art.png", flat_png(8, 8, 200, 0, 0));
        const auto stamp = fs::last_write_time(path);
        // Draws on a new canvas each time, so the colour returned comes from this draw alone.
        // Pixel (10, 10) lies inside both boxes used below, which cover 6 to 13 and 2 to 17 on
        // each axis. EXPECT is used because ASSERT cannot stand in a lambda that returns a value.
        auto colour_drawn = [&](Rect box) {
            Canvas canvas = canvas_of(20, 20);
            auto drawn = draw_picture_file(canvas, path, box);
            EXPECT_TRUE(drawn && *drawn);
            return at(canvas, 10, 10);
        };
        EXPECT_EQ(colour_drawn({6, 6, 8, 8}), 0xFFC80000u);

        // The same bytes count and time: the kept picture is drawn, the file is not read again.
        const std::string green = flat_png(8, 8, 0, 200, 0);
        // The next step needs a changed file that looks unchanged. If the green file had another
        // byte count, the cache would notice it and the stale red could not be expected.
        ASSERT_EQ(green.size(), flat_png(8, 8, 200, 0, 0).size());
        dir.write("art.png", green);
        // Writing the file moved its modification time, so the old one is put back.
        fs::last_write_time(path, stamp);
        EXPECT_EQ(colour_drawn({6, 6, 8, 8}), 0xFFC80000u);
        EXPECT_EQ(cached_picture_count(), 1u);

        // Another box size decodes again and replaces the entry.
        EXPECT_EQ(colour_drawn({2, 2, 16, 16}), 0xFF00C800u);
        EXPECT_EQ(cached_picture_count(), 1u);

        // A new modification time decodes again.
        dir.write("art.png", flat_png(8, 8, 0, 0, 200));
        fs::last_write_time(path, stamp);
        EXPECT_EQ(colour_drawn({2, 2, 16, 16}), 0xFF00C800u);  // still the same version
        fs::last_write_time(path, stamp + std::chrono::seconds(5));
        EXPECT_EQ(colour_drawn({2, 2, 16, 16}), 0xFF0000C8u);

        // A new size decodes again, even with the old time.
        dir.write("art.png", flat_png(9, 9, 90, 90, 90));
        // The time is set to the one the cache already holds for the blue picture, which leaves
        // the byte count as the only difference.
        fs::last_write_time(path, stamp + std::chrono::seconds(5));
        EXPECT_EQ(colour_drawn({2, 2, 16, 16}), 0xFF5A5A5Au);
        EXPECT_EQ(cached_picture_count(), 1u);
    });
}

TEST(PictureDrawingTest, CacheIsEmptiedBeyondNinetySixEntries) {
    on_fresh_thread([] {
        testing_support::TempDir dir;
        const std::string png = flat_png(2, 2, 9, 9, 9);
        Canvas canvas = canvas_of(4, 4);
        for (int i = 0; i < 96; ++i) {
            // The bytes are the same in all 96 files; the distinct paths alone make distinct
            // entries.
            auto drawn =
                draw_picture_file(canvas, dir.write(std::to_string(i) + ".png", png), {0, 0, 2, 2});
            ASSERT_TRUE(drawn && *drawn);
        }
        EXPECT_EQ(cached_picture_count(), 96u);
        // A hit changes nothing.
        ASSERT_TRUE(draw_picture_file(canvas, dir.file("5.png"), {0, 0, 2, 2}));
        EXPECT_EQ(cached_picture_count(), 96u);
        // The 97th picture empties the cache first.
        ASSERT_TRUE(draw_picture_file(canvas, dir.write("last.png", png), {0, 0, 2, 2}));
        // The count falls to 1, not to 96: all the old entries go together and just the newcomer
        // remains.
        EXPECT_EQ(cached_picture_count(), 1u);
    });
}

TEST(PictureDrawingTest, MaskLimitsBothDrawingOperations) {
    testing_support::TempDir dir;
    const std::string path = dir.write("art.png", flat_png(20, 20, 255, 255, 255));
    struct Case {
        bool turn;
        float angle;
    };
    for (auto [turn, angle] : {Case{false, 0}, Case{true, 0}, Case{true, 45}, Case{true, -13}}) {
        Canvas canvas = canvas_of(30, 30);
        // The mask has full coverage over 6 by 4 pixels with its corner at (12, 8), thus x 12 to
        // 17 and y 8 to 11. Its farthest corner is about 7.6 from the picture's centre (15, 15),
        // less than the half side of 10, so the picture fills the whole mask at any angle and the
        // pixels inside must be pure white.
        canvas.mask = Coverage{std::vector<float>(6 * 4, 1.0f), 12, 8, 6, 4};
        auto drawn = turn ? draw_picture(canvas, path, {5, 5, 20, 20}, angle)
                          : draw_picture_file(canvas, path, {5, 5, 20, 20});
        ASSERT_TRUE(drawn && *drawn);
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 30; ++x) {
                const bool inside = x >= 12 && x < 18 && y >= 8 && y < 12;
                ASSERT_EQ(at(canvas, x, y), inside ? 0xFFFFFFFFu : kBackground)
                    << angle << ": " << x << "," << y;
            }
        }
    }
}

TEST(PictureDrawingTest, PositiveAnglesTurnClockwise) {
    testing_support::TempDir dir;
    // Left half red, right half blue.
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            // The colour depends on x alone, so a turn in the wrong direction would swap the two
            // colours checked below.
            rgba.insert(rgba.end(), {uint8_t(x < 10 ? 255 : 0), 0, uint8_t(x < 10 ? 0 : 255), 255});
        }
    }
    const std::string path = dir.write("halves.png", canvas_test::encode_rgba_png(rgba, 20, 20));
    Canvas canvas = canvas_of(40, 40);
    ASSERT_TRUE(draw_picture(canvas, path, {10, 10, 20, 20}, 90.0f));
    EXPECT_EQ(at(canvas, 20, 12), 0xFFFF0000u);  // the left half is now on top
    EXPECT_EQ(at(canvas, 20, 27), 0xFF0000FFu);
    EXPECT_EQ(at(canvas, 5, 5), kBackground);
    // At 45 degrees the corners reach out of the box along its diagonals' ends.
    Canvas diamond = canvas_of(40, 40);
    ASSERT_TRUE(draw_picture(diamond, path, {10, 10, 20, 20}, 45.0f));
    // The turned square reaches 14.1 from its centre (20, 20) along the axes. The centre of pixel
    // (20, 7) is 0.5 + 12.5 = 13 away, counted along both axes, and so inside; that of (11, 11) is
    // 8.5 + 8.5 = 17 away and outside, although it lies in the box.
    EXPECT_NE(at(diamond, 20, 7), kBackground);
    EXPECT_EQ(at(diamond, 11, 11), kBackground);
}

}  // namespace
}  // namespace marrowick
