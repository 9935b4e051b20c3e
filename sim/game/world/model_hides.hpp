// The game's model hides: an instance of a model that stands within a hide's radius of its
// point is not drawn. The natives (native::kModelHide with two spare cells, kModelHideMember and
// kModelUnhide) take the point (x and y in one cell, z in the next), the radius, the model and
// zero cells; an unhide takes away the first hide of that model, point and radius. The test
// asks whether a model is drawn at a point.
#pragma once

#include <cstdint>
#include <vector>

#include "game/world/world_natives.hpp"

namespace sim {

struct ModelHideRecord {
    uint64_t model;  // the game keys models by their low 32 bits
    Vector3 at;
    float radius;
    bool operator==(const ModelHideRecord&) const = default;
};

class ModelHides {
public:
    std::vector<ModelHideRecord> hides;  // in force, in the order asked
    // Unhides that found no hide to take away.
    uint32_t missed_unhides = 0;

    bool is_drawn(uint64_t model, const Vector3& at) const;
    void install(NativeRegistry& natives, Problems& problems);
};

}  // namespace sim
