/*
 * Asks the game in turn whether a ped exists and is free of the states that rule it out, stopping
 * at the first answer that settles it, and compares a point with the ground below it; a failed
 * native call comes back as an error, not as false.
 */
#include "gates/ped_gates.hpp"

#include <array>
#include <cmath>

#include "lib/known_build.hpp"
#include "natives/ground_probe.hpp"
#include "natives/native_answers.hpp"
#include "natives/position_cells.hpp"

namespace marrowick {

Result<bool> is_ped_usable(EntityHandle ped) {
    if (ped.is_none()) return false;
    const auto cells = entity_cells(ped);
    auto exists = call_native_bool(kPedExistsNative, cells);
    if (!exists) return fail(exists.error());
    if (!*exists) return false;
    const std::array<uint64_t, 3> with_zero{ped.index, ped.tag, 0};
    auto down = call_native_bool(kPedDownNative, with_zero);
    if (!down) return fail(down.error());
    if (*down) return false;
    auto taken = call_native_bool(kPedTakenNative, cells);
    if (!taken) return fail(taken.error());
    if (*taken) return false;
    auto away = call_native_bool(kPedAwayNative, cells);
    if (!away) return fail(away.error());
    return !*away;
}

Result<bool> is_ped_standing_at(EntityHandle ped, Vector3 at) {
    auto usable = is_ped_usable(ped);
    if (!usable) return fail(usable.error());
    if (!*usable) return false;
    // With at.z = 10 the search runs from 10.5 down to 7.0; ground at 9.1 passes (0.1 off), ground
    // at 8.7 does not (0.3 off).
    auto ground = find_ground_below(ped, at.x, at.y, at.z + 0.5f, at.z - 3.0f);
    if (!ground) return fail(ground.error());
    if (!*ground) return false;
    return std::fabs((*ground)->z + 1.0f - at.z) <= 0.2f;
}

}  // namespace marrowick
