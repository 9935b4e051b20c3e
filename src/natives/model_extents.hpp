// The corners of a model's box as the game knows them.
// Threads: the script thread only (natives).
#pragma once

#include <cstdint>
#include <optional>

#include "lib/result.hpp"
#include "lib/vector3.hpp"

namespace marrowick {

struct ModelExtents {
    Vector3 minimum;
    Vector3 maximum;
    bool operator==(const ModelExtents&) const = default;
};

// None when the game writes nothing (a model it does not know).
Result<std::optional<ModelExtents>> get_model_extents(uint32_t model);

}  // namespace marrowick
