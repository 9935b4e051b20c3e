// Line probes through the world: a flat ground, level patches of ground above or below it (a
// floor, a terrace), and the boxes of the entities whose models have extents, each box turned
// with its entity's heading. A probe meets a surface only where it enters it, so one that starts
// inside a box passes out of it unhindered.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "game/world/entities.hpp"
#include "game/world/models.hpp"
#include "game/world/world_natives.hpp"

namespace sim {

// A level patch of ground over a rectangle of x and y, met from above like the ground itself.
struct GroundPatch {
    float min_x;
    float min_y;
    float max_x;
    float max_y;
    float z;
};

struct ProbeRecord {
    Vector3 start;
    Vector3 end;
    EntityHandle left_out;
    uint32_t option;
};

class Probes {
public:
    float ground_z = 0;
    bool ground = true;
    uint32_t status = 2;  // the status of a finished probe
    std::vector<GroundPatch> patches;
    std::vector<ProbeRecord> probes;

    // The highest ground (the flat ground or a patch, not an entity) at x and y at or below the
    // height; none when there is none.
    std::optional<float> ground_below(float x, float y, float from_z) const;

    void install(NativeRegistry& natives, Problems& problems, Entities& entities, Models& models);

private:
    struct Outcome {
        bool hit = false;
        EntityHandle entity;
        Vector3 point;
    };
    Outcome cast(const ProbeRecord& probe, Entities& entities, const Models& models) const;

    std::map<uint32_t, Outcome> pending_;
    uint32_t next_handle_ = 0x31;
};

}  // namespace sim
