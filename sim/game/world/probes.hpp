// Line probes through the world: a flat ground plus the boxes of the entities whose models
// have extents, each box turned with its entity's heading. A probe meets a surface only where it
// enters it, so one that starts inside a box passes out of it unhindered.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "game/world/entities.hpp"
#include "game/world/models.hpp"
#include "game/world/world_natives.hpp"

namespace sim {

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
    std::vector<ProbeRecord> probes;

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
