/*
 * Answers line probes in two steps. The start native casts the segment at once against the ground,
 * the patches and the solid entities' boxes, and keeps the nearest meeting under a new handle; the
 * result native hands that outcome over and forgets it. Surfaces are compared by the segment's
 * parameter, 0 at its start and 1 at its end, which lets ground and turned boxes compete on one
 * scale.
 */
#include "game/world/probes.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "game/world/mod_memory.hpp"

namespace sim {
namespace {

// Lies wholly above the low 32 bits, so a miss writes 0x0F1A000000000000 and a hit
// 0x0F1A000000010000: a reader that tests all 64 bits for nonzero takes a miss for a hit.
constexpr uint64_t kFlagNoise = 0x0F1A000000000000;
constexpr uint32_t kHitFlag = 0x10000;

float axis(const Vector3& v, int i) {
    return i == 0 ? v.x : i == 1 ? v.y : v.z;
}

bool inside(const Vector3& p, const Vector3& low, const Vector3& high) {
    for (int i = 0; i < 3; ++i) {
        // Faces belong to the box, so a probe that starts exactly on one counts as starting
        // inside.
        if (axis(p, i) < axis(low, i) || axis(p, i) > axis(high, i)) return false;
    }
    return true;
}

// The segment's parameter where it enters the box, or a negative value.
float enter_box(const Vector3& start, const Vector3& end, const Vector3& low, const Vector3& high) {
    if (inside(start, low, high)) return -1;
    float near = 0, far = 1;
    for (int i = 0; i < 3; ++i) {
        const float s = axis(start, i), d = axis(end, i) - s;
        // A segment that hardly moves on this axis would divide by almost zero. It can meet the
        // box only if its start already lies between the two faces.
        if (std::fabs(d) < 1e-9f) {
            if (s < axis(low, i) || s > axis(high, i)) return -1;
            continue;
        }
        // Where the segment crosses the axis's two faces: from -2 to 2 against a box from -0.5 to
        // 0.5 gives 0.375 and 0.625. Run the other way the order may flip, hence the swap.
        float t0 = (axis(low, i) - s) / d, t1 = (axis(high, i) - s) / d;
        if (t0 > t1) std::swap(t0, t1);
        near = std::max(near, t0);
        far = std::min(far, t1);
        // The stretches inside each pair of faces no longer overlap. As far starts at 1, this also
        // rejects a box that lies beyond the segment's end.
        if (near > far) return -1;
    }
    return near;
}

// A world point in the frame of the entity's model: moved to its origin and turned back by its
// heading (radians, about the vertical).
Vector3 to_model(const Vector3& p, const Entity& entity) {
    const float dx = p.x - entity.position.x;
    const float dy = p.y - entity.position.y;
    const double c = std::cos(static_cast<double>(entity.heading));
    const double s = std::sin(static_cast<double>(entity.heading));
    // With a heading of a quarter turn, a point one unit along y from the entity comes out at
    // about (1, 0) in the model's frame.
    return {static_cast<float>(dx * c + dy * s), static_cast<float>(-dx * s + dy * c),
            p.z - entity.position.z};
}

Vector3 along(const Vector3& start, const Vector3& end, float t) {
    return {start.x + (end.x - start.x) * t, start.y + (end.y - start.y) * t,
            start.z + (end.z - start.z) * t};
}

}  // namespace

std::optional<float> Probes::ground_below(float x, float y, float from_z) const {
    std::optional<float> highest;
    // A surface exactly at from_z counts. With the ground at 0 and a patch at 3 over the point, a
    // from_z of 2 gives 0 and one of 3.5 gives 3.
    if (ground && ground_z <= from_z) highest = ground_z;
    for (const GroundPatch& patch : patches) {
        if (x >= patch.min_x && x <= patch.max_x && y >= patch.min_y && y <= patch.max_y &&
            patch.z <= from_z && (!highest || patch.z > *highest)) {
            highest = patch.z;
        }
    }
    return highest;
}

Probes::Outcome Probes::cast(const ProbeRecord& probe, Entities& entities,
                             const Models& models) const {
    Outcome best;
    // Beyond the largest parameter, 1, so a meeting at the very end of the segment is still taken.
    float best_t = 2;
    // A level surface at the height, crossed downwards; `inside` says whether the crossing
    // point is on it.
    auto meet_level = [&](float z, auto inside) {
        // Rejects probes that stay above, start below or run level; the last would divide by zero
        // in the next step. A start exactly on the surface, going down, meets it at 0.
        if (probe.start.z < z || probe.end.z > z || probe.start.z == probe.end.z) return;
        const float t = (probe.start.z - z) / (probe.start.z - probe.end.z);
        Vector3 point = along(probe.start, probe.end, t);
        // Interpolation may round, so the height is set to the surface's exact value.
        point.z = z;
        // The comparison is strict, so on a tie the earlier surface stays: the ground before
        // patches, and both before entities.
        if (t < best_t && inside(point)) {
            best_t = t;
            best = {true, {}, point};
        }
    };
    if (ground) meet_level(ground_z, [](const Vector3&) { return true; });
    for (const GroundPatch& patch : patches) {
        meet_level(patch.z, [&patch](const Vector3& p) {
            return p.x >= patch.min_x && p.x <= patch.max_x && p.y >= patch.min_y &&
                   p.y <= patch.max_y;
        });
    }
    for (const Entity& entity : entities.all()) {
        if (entity.deleted || !entity.present || !entity.solid || entity.handle == probe.left_out) {
            continue;
        }
        if (hides != nullptr && !hides->is_drawn(entity.model, entity.position)) continue;
        const ModelShape* shape = models.find(entity.model);
        if (shape == nullptr) continue;
        // The box turns with the entity's heading: the segment is taken into the model's own
        // frame, where the box is the model's extents, and the parameter carries back.
        const float t = enter_box(to_model(probe.start, entity), to_model(probe.end, entity),
                                  shape->minimum, shape->maximum);
        if (t >= 0 && t < best_t) {
            best_t = t;
            best = {true, entity.handle, along(probe.start, probe.end, t)};
        }
    }
    return best;
}

void Probes::install(NativeRegistry& natives, Problems& problems, Entities& entities,
                     Models& models) {
    add_native(natives, problems, native::kProbeStart,
               [this, &problems, &entities, &models](NativeContext& call) {
                   ProbeRecord probe{position_argument(call, 0, problems, "probe_start"),
                                     position_argument(call, 2, problems, "probe_start"),
                                     entity_argument(call, 5),
                                     static_cast<uint32_t>(call.arguments[7])};
                   if (call.arguments[4] != 0xFFFFFFFF) {
                       problems.add("probe_start: the kinds cell is not 0xFFFFFFFF");
                   }
                   if (recording) probes.push_back(probe);
                   const uint32_t handle = next_handle_++;
                   // The outcome is settled here: moving an entity or changing the ground before
                   // the result is asked for does not alter it.
                   pending_.emplace_back(handle, cast(probe, entities, models));
                   call.results[0] = word_answer(handle);
               });
    add_native(natives, problems, native::kProbeResult, [this, &problems](NativeContext& call) {
        call.results[0] = word_answer(0);
        if (call.arguments[5] != 1) problems.add("probe_result: the last cell is not 1");
        const auto handle = static_cast<uint32_t>(call.arguments[0]);
        auto found = std::find_if(pending_.begin(), pending_.end(),
                                  [&](const auto& each) { return each.first == handle; });
        if ((call.arguments[0] >> 32) != 0 || found == pending_.end()) {
            return problems.addf("probe_result: no probe {:#x}", call.arguments[0]);
        }
        for (size_t place = 1; place <= 4; ++place) {
            auto bytes = read_mod_bytes<32>(call.arguments[place]);
            if (!bytes || !all_bytes(*bytes, 0, 32, 0)) {
                // Returning before the erase leaves the probe pending, so it can be asked for
                // again with cleared places.
                return problems.addf("probe_result: place {} was not cleared", place);
            }
        }
        // A copy, because the erase below invalidates what found points to.
        const Outcome outcome = found->second;
        // A probe is answered once; asking again with its handle is reported as no probe.
        pending_.erase(found);
        // The hit flag is 32-bit; the game keeps other bits beside it.
        const uint64_t flag = kFlagNoise | (outcome.hit ? kHitFlag : 0);
        const Vector3 up{0, 0, 1};
        const std::array<uint64_t, 2> entity{outcome.entity.index, outcome.entity.tag};
        write_mod_memory(call.arguments[1], &flag, sizeof flag);
        write_mod_memory(call.arguments[2], &outcome.point, 12);
        // Straight up is written whatever was met, the side of a box or nothing at all included.
        write_mod_memory(call.arguments[3], &up, 12);
        write_mod_memory(call.arguments[4], entity.data(), sizeof entity);
        call.results[0] = word_answer(status);
    });
}

}  // namespace sim
