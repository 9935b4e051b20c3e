/*
 * Turns a canvas into bytes and holds them against a kept PNG, or rewrites that PNG when the
 * update variable is exactly "1". Every outcome goes through gtest, so the drawing function hands
 * nothing back to its caller. The font set-up belongs before the drawing, because the pixels of
 * text depend on the fonts that are found.
 */
#include "support/unit/golden_images.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "canvas/soft/font_files.hpp"
#include "support/canvas_images.hpp"

namespace testing_support {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDejaVuFolder = "/usr/share/fonts/truetype/dejavu";
constexpr const char* kWqyFolder = "/usr/share/fonts/truetype/wqy";

}  // namespace

void expect_golden(const marrowick::Canvas& canvas, const std::string& name,
                   const std::string& drawn_by) {
    const std::string golden = std::string(MARROWICK_SOURCE_DIR) + "/tests/golden/" + name + ".png";
    const std::vector<uint8_t> drawn = canvas_test::canvas_bytes(canvas);
    const char* update = std::getenv("MARROWICK_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
        // In an update run a second painting leaves here, neither written nor compared.
        if (!drawn_by.empty()) return;
        ASSERT_TRUE(canvas_test::write_png_file(golden, drawn, canvas.width, canvas.height))
            << golden;
        return;
    }
    int width = 0, height = 0;
    const std::vector<uint8_t> kept = canvas_test::read_png_file(golden, width, height);
    // The sizes are compared as well as the bytes: 2x8 and 4x4 pictures both hold 64 bytes.
    if (width == canvas.width && height == canvas.height && kept == drawn) return;
    // Name "door" with drawn_by "second" gives door.second.actual.png; without drawn_by it is
    // door.actual.png.
    const std::string actual =
        (fs::current_path() / (name + (drawn_by.empty() ? "" : "." + drawn_by) + ".actual.png"))
            .string();
    canvas_test::write_png_file(actual, drawn, canvas.width, canvas.height);
    size_t differing = 0;
    // Counts over the shared length, so the extra bytes of a longer picture are left out and an
    // unread golden shows 0.
    for (size_t i = 0; i < std::min(kept.size(), drawn.size()); ++i)
        differing += kept[i] != drawn[i];
    ADD_FAILURE() << name << " differs from " << golden << " (" << width << "x" << height
                  << " kept, " << canvas.width << "x" << canvas.height << " drawn, " << differing
                  << " bytes differ); the drawing is in " << actual;
}

void use_test_fonts() {
    ASSERT_TRUE(fs::exists(std::string(kDejaVuFolder) + "/DejaVuSans.ttf"))
        << "the text goldens need DejaVu Sans in " << kDejaVuFolder;
    ASSERT_TRUE(fs::exists(std::string(kDejaVuFolder) + "/DejaVuSansCondensed-Bold.ttf"))
        << "the display text of the goldens needs DejaVu Sans Condensed Bold (fonts-dejavu-extra) "
           "in "
        << kDejaVuFolder;
    ASSERT_TRUE(fs::exists(std::string(kWqyFolder) + "/wqy-microhei.ttc"))
        << "the text goldens need WenQuanYi Micro Hei in " << kWqyFolder;
    ASSERT_TRUE(marrowick::replace_font_folders({kDejaVuFolder, kWqyFolder}));
}

}  // namespace testing_support
