/*
 * Keeps a mutex-guarded list with at most one heading per entity, in whole tenths of a degree.
 * `set_heading_tracked` adds an entry once the game has taken the turn, `untrack_heading` drops
 * it, and `find_tracked_heading` hands the tenths back for a caller to compare.
 */
#include "props/tracked_headings.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <mutex>
#include <vector>

#include "lib/known_build.hpp"
#include "lib/vector3.hpp"
#include "natives/native_call.hpp"
#include "natives/native_table.hpp"

namespace marrowick {
namespace {

struct TrackedHeading {
    EntityHandle entity;
    int32_t tenths;
};

struct TrackedHeadings {
    std::mutex mutex;
    std::vector<TrackedHeading> list;
};

TrackedHeadings& tracked_headings() {
    // Allocated on first use and never deleted, so the mutex and list stay usable during static
    // destruction.
    static auto* headings = new TrackedHeadings();
    return *headings;
}

}  // namespace

int32_t heading_tenths(float degrees) {
    // 12.34 becomes 123.4 and then 123; -0.25 becomes -2.5 and then -3.
    const double tenths = std::round(static_cast<double>(degrees) * 10.0);
    if (std::isnan(tenths)) return 0;
    // The limits are tested before the cast, because casting a double outside the int32_t range is
    // undefined.
    if (tenths <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    if (tenths >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(tenths);
}

Status set_heading_tracked(EntityHandle entity, float degrees) {
    const std::array<uint64_t, 3> cells{entity.index, entity.tag,
                                        float_cell(degrees * kDegreesToRadians)};
    // Runs before the lock is taken; a failed turn leaves the entity's earlier entry in place.
    if (Status turned = call_native(kSetHeadingNative, cells, {}); !turned) return turned;
    TrackedHeadings& headings = tracked_headings();
    std::lock_guard lock(headings.mutex);
    std::erase_if(headings.list,
                  [&](const TrackedHeading& tracked) { return tracked.entity == entity; });
    headings.list.push_back({entity, heading_tenths(degrees)});
    return {};
}

void untrack_heading(EntityHandle entity) {
    TrackedHeadings& headings = tracked_headings();
    std::lock_guard lock(headings.mutex);
    std::erase_if(headings.list,
                  [&](const TrackedHeading& tracked) { return tracked.entity == entity; });
}

std::optional<int32_t> find_tracked_heading(EntityHandle entity) {
    TrackedHeadings& headings = tracked_headings();
    std::lock_guard lock(headings.mutex);
    for (const TrackedHeading& tracked : headings.list) {
        if (tracked.entity == entity) return tracked.tenths;
    }
    return std::nullopt;
}

}  // namespace marrowick
