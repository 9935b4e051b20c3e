// Whole drawings of the canvas compared pixel for pixel with the pictures kept in tests/golden
// (support/unit/golden_images.hpp).
#include <gtest/gtest.h>

#include <algorithm>

#include "canvas/soft/canvas.hpp"
#include "canvas/soft/shapes.hpp"
#include "language/text_drawing.hpp"
#include "language/ui_language.hpp"
#include "support/unit/golden_images.hpp"

namespace marrowick {
namespace {

using testing_support::expect_golden;
using testing_support::use_test_fonts;

Canvas backdrop(int w, int h) {
    Canvas canvas = *make_canvas(w, h);
    std::fill(canvas.pixels.begin(), canvas.pixels.end(), 0xFF1C232Bu);
    return canvas;
}

TEST(CanvasGoldenTest, RoundedPanelWithStroke) {
    Canvas canvas = backdrop(160, 100);
    fill_rounded_rect(canvas, {12.5f, 10, 135, 78}, 0xE62A3542, 14);
    stroke_rounded_rect(canvas, {12.5f, 10, 135, 78}, 0xFFD4A857, 14, 2);
    fill_rounded_rect(canvas, {28, 58, 60, 18}, 0x55FFF2D8, 9);
    expect_golden(canvas, "rounded_panel");
}

TEST(CanvasGoldenTest, CheckMark) {
    Canvas canvas = backdrop(64, 48);
    stroke_rounded_rect(canvas, {8, 8, 48, 32}, 0xFF6C7A89, 6, 1.5f);
    draw_check_mark(canvas, 0xFF4CC36E, 15, 24, 1.6f);
    expect_golden(canvas, "check_mark");
}

TEST(CanvasGoldenTest, LatinText) {
    use_test_fonts();
    set_current_language(UiLanguage::French);
    Canvas canvas = backdrop(360, 64);
    ASSERT_TRUE(draw_text(canvas, {0, 0, 360, 32}, "Maison achetée — 1 250 000 $", true, 20,
                          {0xFFF2EBDD, TextAlign::Left, false}));
    ASSERT_TRUE(draw_text(canvas, {0, 32, 360, 32}, "Vinewood Hills · Garage for 4 cars", false, 15,
                          {0xC0FFFFFF, TextAlign::Centre, false}));
    expect_golden(canvas, "text_latin");
}

TEST(CanvasGoldenTest, CjkText) {
    use_test_fonts();
    set_current_language(UiLanguage::Japanese);
    Canvas canvas = backdrop(300, 40);
    ASSERT_TRUE(draw_text(canvas, {0, 0, 300, 40}, "家を購入しました：ヴァインウッド", false, 20,
                          {0xFFFFFFFF, TextAlign::Left, false}));
    expect_golden(canvas, "text_cjk");
}

}  // namespace
}  // namespace marrowick
