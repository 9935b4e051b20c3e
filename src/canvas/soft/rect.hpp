// A rectangle in canvas pixels: top-left corner, width and height.
// Threads: any thread.
#pragma once

namespace marrowick {

struct Rect {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace marrowick
