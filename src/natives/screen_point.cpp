/*
 * Asks the game where a world point falls on the screen and gives the place only when both the
 * game's answer and the range test agree.
 */
#include "natives/screen_point.hpp"

#include <array>

#include "lib/known_build.hpp"
#include "natives/address_cell.hpp"
#include "natives/native_answers.hpp"
#include "natives/position_cells.hpp"

namespace marrowick {

bool is_on_screen(const ScreenPoint& point) {
    // The edges 0 and 1 count as on screen; a NaN fails every comparison and so counts as off
    // screen.
    return point.x >= 0.0f && point.x <= 1.0f && point.y >= 0.0f && point.y <= 1.0f;
}

Result<std::optional<ScreenPoint>> world_to_screen(Vector3 at) {
    alignas(8) float x = 0;
    alignas(8) float y = 0;
    const auto position = position_cells(at);
    const std::array<uint64_t, 4> arguments{position[0], position[1], address_cell(&x),
                                            address_cell(&y)};
    auto seen = call_native_byte_bool(kScreenNative, arguments);
    if (!seen) return fail(seen.error());
    if (!*seen || !is_on_screen({x, y})) return std::optional<ScreenPoint>{};
    return std::optional<ScreenPoint>{ScreenPoint{x, y}};
}

}  // namespace marrowick
