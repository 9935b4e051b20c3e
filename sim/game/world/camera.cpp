/*
 * Answers the mod's camera natives from one `Camera` and reports unexpected arguments as problems.
 * `install` registers handlers that keep `this` and a reference to `problems`, so both must
 * outlive their use. Scripted cameras are appended and later only marked removed, and the exists
 * and destroy natives share one lookup that skips the removed ones.
 */
#include "game/world/camera.hpp"

#include <cmath>

#include "game/world/mod_memory.hpp"

namespace sim {

size_t Camera::live_scripted() const {
    size_t live = 0;
    for (const ScriptCamera& camera : scripted)
        live += camera.removed ? 0 : 1;
    return live;
}

void Camera::install(NativeRegistry& natives, Problems& problems) {
    add_native(natives, problems, native::kCameraView, [this, &problems](NativeContext& call) {
        if (static_cast<uint32_t>(call.arguments[0]) != 0x019286A9) {
            problems.addf("camera_view: kind {:#x}", call.arguments[0]);
            return;
        }
        ScriptCamera camera;
        // Handles follow the list's length: 0x3100, then 0x3101. Erasing an entry would make a
        // handle repeat.
        camera.handle = 0x3100 + static_cast<uint32_t>(scripted.size());
        camera.at = position_argument(call, 1, problems, "camera_view");
        camera.pitch = cell_float(call.arguments[3]);
        camera.heading = cell_float(call.arguments[4]);
        camera.field_of_view = cell_float(call.arguments[5]);
        scripted.push_back(camera);
        call.results[0] = word_answer(camera.handle);
    });
    add_native(natives, problems, native::kCameraValue, [this](NativeContext& call) {
        scripted_view = static_cast<uint32_t>(call.arguments[0]) != 0;
    });
    auto find_scripted = [this](uint64_t cell) -> ScriptCamera* {
        for (ScriptCamera& camera : scripted) {
            if (camera.handle == static_cast<uint32_t>(cell) && !camera.removed) return &camera;
        }
        return nullptr;
    };
    // `find_scripted` is captured by copy, since the local one ends with `install`.
    add_native(natives, problems, native::kCameraExists, [=, this](NativeContext& call) {
        call.results[0] =
            byte_answer(!drop_scripted && find_scripted(call.arguments[0]) != nullptr);
    });
    add_native(natives, problems, native::kCameraDestroy, [=, &problems](NativeContext& call) {
        ScriptCamera* camera = find_scripted(call.arguments[0]);
        if (camera == nullptr)
            return problems.addf("camera_destroy: no camera {:#x}", call.arguments[0]);
        camera->removed = true;
    });
    add_native(natives, problems, native::kWorldToScreen, [this, &problems](NativeContext& call) {
        // Set first, so that each early return below answers false.
        call.results[0] = byte_answer(false);
        const Vector3 p = position_argument(call, 0, problems, "world_to_screen");
        auto x_place = read_mod_bytes<4>(call.arguments[2]);
        auto y_place = read_mod_bytes<4>(call.arguments[3]);
        if (!x_place || !y_place || !all_bytes(*x_place, 0, 4, 0) ||
            !all_bytes(*y_place, 0, 4, 0)) {
            return problems.add("world_to_screen: the places were not cleared");
        }
        const float radians = heading * 3.14159265f / 180.0f;
        // Heading 0 looks along +y and heading 90 along -x.
        const float fx = -std::sin(radians), fy = std::cos(radians);
        const float dx = p.x - at.x, dy = p.y - at.y, dz = p.z - at.z;
        const float depth = dx * fx + dy * fy;
        // Points behind the camera or almost level with it are refused, which also keeps the
        // divisions below away from zero.
        if (depth <= 0.1f) return;
        const float across = dx * fy - dy * fx;  // along the camera's right
        // With depth 10, `tan_half_fov` 0.5 and 2.5 to the right, x is 0.5 + 0.5 * 2.5 / 5 = 0.75.
        // For y the sign turns, so higher points get smaller values.
        const float x = 0.5f + 0.5f * across / (depth * tan_half_fov);
        const float y = 0.5f - 0.5f * dz / (depth * tan_half_fov);
        // Without `only_on_screen`, a point outside 0 to 1 is still written and answered true.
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
