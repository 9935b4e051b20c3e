// An anti-aliased coverage grid over a rectangle of a canvas. It is what the raster makes of
// a path, and it also serves as a canvas's mask.
// Threads: any thread.
#pragma once

#include <cstdint>
#include <vector>

namespace marrowick {

struct Coverage {
    std::vector<float> values;  // width × height values in [0, 1], row-major from the top left
    int32_t x = 0;              // the canvas pixel of the top-left cell
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

}  // namespace marrowick
