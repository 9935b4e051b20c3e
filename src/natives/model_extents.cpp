/*
 * Fills two corner buffers with a marker byte, lets the native write into them, and takes
 * surviving markers as the sign that the game wrote nothing.
 */
#include "natives/model_extents.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "lib/known_build.hpp"
#include "natives/address_cell.hpp"
#include "natives/native_table.hpp"

namespace marrowick {

namespace {

// A marker other than zero, so that a corner written as 0, 0, 0 still counts as written.
constexpr uint8_t kUntouched = 0x11;

// x, y, z and four spare bytes.
struct alignas(8) CornerPlace {
    std::array<uint8_t, 16> bytes;
};

// Copies the floats from bytes 0, 4 and 8; the spare bytes are ignored.
Vector3 corner_of(const CornerPlace& place) {
    Vector3 corner;
    std::memcpy(&corner.x, place.bytes.data(), 4);
    std::memcpy(&corner.y, place.bytes.data() + 4, 4);
    std::memcpy(&corner.z, place.bytes.data() + 8, 4);
    return corner;
}

bool untouched(const CornerPlace& place) {
    return std::all_of(place.bytes.begin(), place.bytes.end(),
                       [](uint8_t b) { return b == kUntouched; });
}

}  // namespace

Result<std::optional<ModelExtents>> get_model_extents(uint32_t model) {
    CornerPlace minimum, maximum;
    minimum.bytes.fill(kUntouched);
    maximum.bytes.fill(kUntouched);
    const std::array<uint64_t, 3> arguments{model, address_cell(&minimum), address_cell(&maximum)};
    if (Status called = call_native(kExtentsNative, arguments, {}); !called) {
        return fail(called.error());
    }
    // Both corners must be untouched for none; a failed call has already returned as an error.
    if (untouched(minimum) && untouched(maximum)) return std::optional<ModelExtents>{};
    return std::optional<ModelExtents>{ModelExtents{corner_of(minimum), corner_of(maximum)}};
}

}  // namespace marrowick
