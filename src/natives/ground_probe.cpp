/*
 * Walks a ray down through stacked entities until it meets the world, remembering the height of
 * the last entity to measure the room above the ground.
 */
#include "natives/ground_probe.hpp"

#include <limits>

#include "natives/probe.hpp"

namespace marrowick {
namespace {

constexpr int kMostProbes = 5;
constexpr float kStepBelowEntity = 0.05f;
constexpr float kRoomAboveGround = 2.5f;
constexpr uint32_t kGroundOption = 7;

}  // namespace

Result<std::optional<GroundHit>> find_ground_below(EntityHandle leave_out, float x, float y,
                                                   float top, float bottom) {
    constexpr std::optional<GroundHit> kNoGround;
    // Infinite room, so ground met by the first probe passes the height check.
    float previous = std::numeric_limits<float>::infinity();
    float start = top;
    for (int probe = 0; probe < kMostProbes; ++probe) {
        auto hit = probe_ray({x, y, start}, {x, y, bottom}, leave_out, kGroundOption);
        if (!hit) return fail(hit.error());
        if (!*hit) return kNoGround;
        const ProbeHit& met = **hit;
        if (met.entity.is_none()) {
            // With an entity met at 10.0, ground at 8.0 leaves 2.0 and is refused; ground at 7.0
            // leaves 3.0 and counts.
            if (previous - met.point.z < kRoomAboveGround) return kNoGround;
            return GroundHit{met.point.z};
        }
        previous = met.point.z;
        start = met.point.z - kStepBelowEntity;
    }
    return kNoGround;
}

}  // namespace marrowick
