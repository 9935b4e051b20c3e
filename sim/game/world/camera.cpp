#include "game/world/camera.hpp"

#include <cmath>

#include "game/world/mod_memory.hpp"

namespace sim {

void Camera::install(NativeRegistry& natives, Problems& problems) {
    add_native(natives, problems, native::kWorldToScreen, [this, &problems](NativeContext& call) {
        call.results[0] = byte_answer(false);
        const Vector3 p = position_argument(call, 0, problems, "world_to_screen");
        auto x_place = read_mod_bytes<4>(call.arguments[2]);
        auto y_place = read_mod_bytes<4>(call.arguments[3]);
        if (!x_place || !y_place || !all_bytes(*x_place, 0, 4, 0) ||
            !all_bytes(*y_place, 0, 4, 0)) {
            return problems.add("world_to_screen: the places were not cleared");
        }
        const float radians = heading * 3.14159265f / 180.0f;
        const float fx = -std::sin(radians), fy = std::cos(radians);
        const float dx = p.x - at.x, dy = p.y - at.y, dz = p.z - at.z;
        const float depth = dx * fx + dy * fy;
        if (depth <= 0.1f) return;
        const float across = dx * fy - dy * fx;  // along the camera's right
        const float x = 0.5f + 0.5f * across / (depth * tan_half_fov);
        const float y = 0.5f - 0.5f * dz / (depth * tan_half_fov);
        if (only_on_screen && !(x >= 0 && x <= 1 && y >= 0 && y <= 1)) return;
        write_mod_memory(call.arguments[2], &x, sizeof x);
        write_mod_memory(call.arguments[3], &y, sizeof y);
        call.results[0] = byte_answer(true);
    });
    add_native(natives, problems, native::kViewReset,
               [this](NativeContext& call) { call.results[0] = byte_answer(view_reset); });
    add_native(natives, problems, native::kViewResetTaken, [this](NativeContext&) {
        view_reset = false;
        ++view_resets_taken;
    });
}

}  // namespace sim
