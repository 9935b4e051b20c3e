// The two game routines that the lamp code calls, checked once on the supported build's code.
// Threads: any thread.
#pragma once

#include <cstdint>
#include <utility>

#include "lib/result.hpp"

namespace marrowick {

struct LightRoutines {
    uint64_t first;
    uint64_t second;
    bool operator==(const LightRoutines&) const = default;
};

Result<LightRoutines> check_light_routines(uint64_t image_base);

}  // namespace marrowick
