/*
 * Sets the map's waypoint through one native, then reads it back through two more, so success
 * means that the game reports it near the listing's entrance. A failure after the first call does
 * not take the waypoint away again.
 */
#include "landing/waypoint.hpp"

#include <array>
#include <cmath>

#include "lib/known_build.hpp"
#include "lib/log.hpp"
#include "natives/native_answers.hpp"
#include "natives/native_table.hpp"
#include "natives/position_cells.hpp"

namespace marrowick {
namespace {

constexpr float kFarthestAcknowledged = 2.0f;

}  // namespace

Status set_listing_waypoint(const DirectoryListing& listing) {
    // Each coordinate in a cell of its own.
    const std::array<uint64_t, 4> at{float_cell(listing.at.x), float_cell(listing.at.y),
                                     float_cell(listing.at.z), 0};
    if (Status set = call_native(kSetWaypointNative, at, {}); !set) return set;
    auto active = call_native_bool(kWaypointActiveNative, {});
    if (!active) return fail(active.error());
    if (!*active) return fail("waypoint inactive");
    // The position comes back packed in two 64-bit cells, which `position_of` unpacks.
    std::array<uint64_t, 2> cells{};
    if (Status read = call_native(kWaypointPositionNative, {}, cells); !read) return read;
    const Vector3 waypoint = position_of(cells[0], cells[1]);
    // Height is left out of the distance. Being off by 1 m in both x and y gives 1.41 and passes;
    // 2 m and 1 m give 2.24 and fail.
    if (std::hypot(waypoint.x - listing.at.x, waypoint.y - listing.at.y) > kFarthestAcknowledged) {
        return fail("waypoint not acknowledged");
    }
    logf("waypoint {:08x} verified {:.1f} {:.1f}", listing.key, waypoint.x, waypoint.y);
    return {};
}

}  // namespace marrowick
