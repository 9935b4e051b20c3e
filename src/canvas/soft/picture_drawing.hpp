// Pictures from files drawn into a canvas through the thread's picture cache: centred in a
// box, or turned about the box's centre.
// Threads: a painter, with its own picture cache.
#pragma once

#include <string>

#include "canvas/soft/canvas.hpp"
#include "canvas/soft/rect.hpp"
#include "lib/result.hpp"

namespace marrowick {

// True when the picture was drawn centred in the box; false when the path is missing or not
// a regular file; or the decoding error. With a box that rounds to no width or height,
// nothing is drawn and the answer tells whether the path is a regular file.
Result<bool> draw_picture_file(Canvas& canvas, const std::string& path, const Rect& box);

// The same, with the picture turned by the angle (degrees, clockwise on screen) about the
// box's centre.
Result<bool> draw_picture(Canvas& canvas, const std::string& path, const Rect& box, float degrees);

}  // namespace marrowick
