// A point in canvas pixels, x to the right and y downwards.
// Threads: any thread.
#pragma once

namespace marrowick {

struct Point {
    float x = 0;
    float y = 0;
};

}  // namespace marrowick
