// Whole drawings compared pixel for pixel with the pictures kept in tests/golden. A mismatch
// writes the drawing as <name>.actual.png in the working folder; running the tests with
// MARROWICK_UPDATE_GOLDEN=1 writes the drawings as the new goldens instead.
#pragma once

#include <string>

#include "canvas/soft/canvas.hpp"

namespace testing_support {

// Compares the canvas's premultiplied words, as R, G, B, A bytes, with tests/golden/<name>.png.
// `drawn_by` names a second painting of the same golden (its mismatch is written as
// <name>.<drawn_by>.actual.png, and only the first painting updates the golden).
void expect_golden(const marrowick::Canvas& canvas, const std::string& name,
                   const std::string& drawn_by = "");

// The text goldens use exactly the fonts of the DejaVu and WenQuanYi Micro Hei folders (with
// DejaVu Sans Condensed Bold as the display face); call before any text is laid out.
void use_test_fonts();

}  // namespace testing_support
