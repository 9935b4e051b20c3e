// Model extents per model; an unknown model leaves the mod's places untouched.
#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "game/world/world_natives.hpp"

namespace sim {

struct ModelShape {
    Vector3 minimum;
    Vector3 maximum;
    bool writes_maximum = true;  // false: the game fills only the minimum corner
};

struct Models {
    std::map<uint32_t, ModelShape> shapes;

    const ModelShape* find(uint64_t model) const;
    void install(NativeRegistry& natives, Problems& problems);
};

}  // namespace sim
