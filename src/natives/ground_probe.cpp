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

Result<GroundHit> find_ground_below(EntityHandle leave_out, float x, float y, float top,
                                    float bottom) {
    float previous = std::numeric_limits<float>::infinity();
    float start = top;
    for (int probe = 0; probe < kMostProbes; ++probe) {
        auto hit = probe_ray({x, y, start}, {x, y, bottom}, leave_out, kGroundOption);
        if (!hit) return fail(hit.error());
        if (!hit->hit) return GroundHit{};
        if (hit->entity.is_none()) {
            return GroundHit{previous - hit->point.z >= kRoomAboveGround, hit->point.z};
        }
        previous = hit->point.z;
        start = hit->point.z - kStepBelowEntity;
    }
    return GroundHit{false, previous};
}

}  // namespace marrowick
