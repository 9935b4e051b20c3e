// Model extents per model; an unknown model leaves the mod's places untouched. The world also
// knows the furniture of the shipped design data.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "game/world/world_natives.hpp"

namespace sim {

struct ModelShape {
    Vector3 minimum;
    Vector3 maximum;
    bool writes_maximum = true;  // false: the game fills only the minimum corner
};

// A furniture model of data/designs.tsv or of the fixed designs, with its box's sides in metres
// (the box stands on the model's origin).
struct FurnitureModel {
    uint64_t model;
    const char* label;  // the design it is shipped as
    Vector3 size;
};

const std::vector<FurnitureModel>& furniture_models();

struct Models {
    std::map<uint32_t, ModelShape> shapes;

    const ModelShape* find(uint64_t model) const;
    // Gives every furniture model its box (the game keys models by their low 32 bits).
    void add_furniture();
    void install(NativeRegistry& natives, Problems& problems);
};

}  // namespace sim
