// Whole drawings compared pixel for pixel with the pictures kept in tests/golden. A mismatch
// writes the drawing as <name>.actual.png in the working folder; running the tests with
// MARROWICK_UPDATE_GOLDEN=1 writes the drawings as the new goldens instead.
#pragma once

#include <string>

#include "canvas/soft/canvas.hpp"

namespace testing_support {

// Compares the canvas's premultiplied words, as R, G, B, A bytes, with tests/golden/<name>.png.
void expect_golden(const marrowick::Canvas& canvas, const std::string& name);

// The text goldens use exactly the fonts of the DejaVu and WenQuanYi Micro Hei folders (with
// DejaVu Sans Condensed Bold as the display face); call before any text is laid out.
void use_test_fonts();

}  // namespace testing_support
