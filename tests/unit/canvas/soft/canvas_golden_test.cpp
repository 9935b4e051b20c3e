// Whole drawings compared pixel for pixel with the pictures kept in tests/golden
// (support/unit/golden_images.hpp), each drawn by the fast painting and by the reference
// painting; only the fast drawing updates a golden.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "canvas/soft/canvas.hpp"
#include "canvas/soft/font_files.hpp"
#include "canvas/soft/reference/painting.hpp"
#include "canvas/soft/shapes.hpp"
#include "language/reference/text_drawing.hpp"
#include "language/text_drawing.hpp"
#include "language/ui_language.hpp"
#include "support/unit/golden_images.hpp"

namespace marrowick {
namespace {

// The size must be one make_canvas accepts, since its result is dereferenced at once. The ground
// is opaque, so translucent colours blend over a known colour.
Canvas backdrop(int w, int h) {
    Canvas canvas = *make_canvas(w, h);
    std::fill(canvas.pixels.begin(), canvas.pixels.end(), 0xFF1C232Bu);
    return canvas;
}

// The primitives of one painting path.
struct Painter {
    const char* name;
    void (*fill_rounded_rect)(Canvas&, const Rect&, uint32_t, float);
    void (*stroke_rounded_rect)(Canvas&, const Rect&, uint32_t, float, float);
    void (*draw_check_mark)(Canvas&, uint32_t, float, float, float);
    Status (*draw_text)(Canvas&, const Rect&, std::string_view, float, const TextStyle&);
};
// The fast painting has to stay first: expect_golden tells the two apart by position in this
// array, not by name.
const Painter kPainters[] = {
    {"fast", fill_rounded_rect, stroke_rounded_rect, draw_check_mark, draw_text},
    {"reference", reference::fill_rounded_rect, reference::stroke_rounded_rect,
     reference::draw_check_mark, reference::draw_text},
};

// Comparing addresses works because the tests loop over kPainters by reference; a copied Painter
// would never equal &kPainters[0] and would pass for the reference painting. The trace puts the
// painter's name into failure messages.
void expect_golden(const Canvas& canvas, const std::string& name, const Painter& painter) {
    SCOPED_TRACE(painter.name);
    testing_support::expect_golden(canvas, name,
                                   &painter == &kPainters[0] ? "" : std::string(painter.name));
}

using testing_support::use_test_fonts;

TEST(CanvasGoldenTest, RoundedPanelWithStroke) {
    for (const Painter& p : kPainters) {
        Canvas canvas = backdrop(160, 100);
        // The sides lie at x = 12.5 and 147.5, halfway through a pixel, while top and bottom fall
        // on whole rows, 10 and 88. Later shapes blend over earlier ones, so the order counts.
        p.fill_rounded_rect(canvas, {12.5f, 10, 135, 78}, 0xE62A3542, 14);
        p.stroke_rounded_rect(canvas, {12.5f, 10, 135, 78}, 0xFFD4A857, 14, 2);
        p.fill_rounded_rect(canvas, {28, 58, 60, 18}, 0x55FFF2D8, 9);
        expect_golden(canvas, "rounded_panel", p);
    }
}

TEST(CanvasGoldenTest, CheckMark) {
    for (const Painter& p : kPainters) {
        Canvas canvas = backdrop(64, 48);
        p.stroke_rounded_rect(canvas, {8, 8, 48, 32}, 0xFF6C7A89, 6, 1.5f);
        // At scale 1.6 the corner lands at (25.4, 33.6) and the long arm ends at (44.6, 14.4),
        // within the box.
        p.draw_check_mark(canvas, 0xFF4CC36E, 15, 24, 1.6f);
        expect_golden(canvas, "check_mark", p);
    }
}

TEST(CanvasGoldenTest, LatinText) {
    // Each text test sets fonts and language itself before drawing, so neither depends on which
    // test ran earlier.
    use_test_fonts();
    set_current_language(UiLanguage::French);
    for (const Painter& p : kPainters) {
        Canvas canvas = backdrop(360, 64);
        ASSERT_TRUE(p.draw_text(canvas, {0, 0, 360, 32}, "Maison achetée — 1 250 000 $", 20,
                                {.colour = 0xFFF2EBDD, .semibold = true}));
        ASSERT_TRUE(p.draw_text(canvas, {0, 32, 360, 32}, "Hollyfen Hills · Garage for 4 cars", 15,
                                {.colour = 0xC0FFFFFF, .align = TextAlign::Centre}));
        expect_golden(canvas, "text_latin", p);
    }
}

TEST(CanvasGoldenTest, CjkText) {
    use_test_fonts();
    set_current_language(UiLanguage::Japanese);
    for (const Painter& p : kPainters) {
        Canvas canvas = backdrop(300, 40);
        // A failed draw ends the test here, before an unfinished canvas reaches the comparison.
        ASSERT_TRUE(p.draw_text(canvas, {0, 0, 300, 40}, "家を購入しました：ホリーフェン", 20,
                                {.colour = 0xFFFFFFFF}));
        expect_golden(canvas, "text_cjk", p);
    }
}

}  // namespace
}  // namespace marrowick
