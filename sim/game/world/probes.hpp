// Line probes through the world: a flat ground, level patches of ground above or below it (a
// floor, a terrace), and the boxes of the entities whose models have extents, each box turned
// with its entity's heading. A probe meets a surface only where it enters it, so one that starts
// inside a box passes out of it unhindered.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "game/world/entities.hpp"
#include "game/world/model_hides.hpp"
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
    // Off, the probes are not recorded: a test of what a tick allocates turns it off.
    bool recording = true;

    // The highest ground (the flat ground or a patch, not an entity) at x and y at or below the
    // height; none when there is none.
    std::optional<float> ground_below(float x, float y, float from_z) const;

    // The model hides whose hidden objects probes pass through, as the game's collision leaves
    // out what it does not draw (none: every entity is met).
    const ModelHides* hides = nullptr;

    void install(NativeRegistry& natives, Problems& problems, Entities& entities, Models& models);

private:
    struct Outcome {
        bool hit = false;
        EntityHandle entity;
        Vector3 point;
    };
    Outcome cast(const ProbeRecord& probe, Entities& entities, const Models& models) const;

    // The probes started and not yet asked for, by handle; few at a time, and kept in storage
    // that a probe's start allocates only to grow.
    std::vector<std::pair<uint32_t, Outcome>> pending_;
    uint32_t next_handle_ = 0x31;
};

}  // namespace sim
