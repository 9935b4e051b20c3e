// A point or direction in the game's world: three 32-bit floats, metres.
// Threads: any thread.
#pragma once

namespace marrowick {

struct Vector3 {
    float x = 0;
    float y = 0;
    float z = 0;
    bool operator==(const Vector3&) const = default;
};

}  // namespace marrowick
