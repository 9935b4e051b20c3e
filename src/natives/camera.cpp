/*
 * Both functions pack their inputs into 64-bit argument cells and make one native call each. A
 * failed call reaches the caller with its own error, and the view's handle is checked before it is
 * given out.
 */
#include "natives/camera.hpp"

#include <array>

#include "lib/known_build.hpp"
#include "natives/native_call.hpp"
#include "natives/native_table.hpp"

namespace marrowick {

Result<uint32_t> get_camera_view(Vector3 position, float first_angle, float second_angle,
                                 float third) {
    const std::array<uint64_t, 8> arguments{0x019286A9,
                                            pack_xy(position.x, position.y),
                                            float_cell(position.z),
                                            float_cell(first_angle),
                                            float_cell(second_angle),
                                            float_cell(third),
                                            1,
                                            2};
    std::array<uint64_t, 1> result{};
    if (Status called = call_native(kCameraViewNative, arguments, result); !called) {
        return fail(called.error());
    }
    const auto handle = static_cast<uint32_t>(result[0]);
    // A call that succeeds can still bring no camera. The cell was cut to its low 32 bits first,
    // so 0x100000000 counts as 0 here and fails too.
    if (handle == 0 || handle == 0xFFFFFFFF) return fail("camera unavailable");
    return handle;
}

Status set_camera_value(uint32_t value) {
    const std::array<uint64_t, 6> arguments{value, 0, 0, 1, 0, 0};
    return call_native(kCameraValueNative, arguments, {});
}

}  // namespace marrowick
