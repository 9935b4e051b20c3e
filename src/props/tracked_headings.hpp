// The headings that the program set on entities, so that a heading the game reports a little
// differently is not set again and again.
// Threads: the script thread only (natives); `find_tracked_heading` and `untrack_heading` any
// thread.
#pragma once

#include <cstdint>
#include <optional>

#include "lib/result.hpp"
#include "natives/entity_handle.hpp"

namespace marrowick {

// Turns the entity (`kSetHeadingNative`, in radians) and records the heading in tenths
// of a degree in place of the entity's earlier entry; when the turn fails nothing is recorded.
Status set_heading_tracked(EntityHandle entity, float degrees);

// Forgets the entity's heading (its copy was deleted, its sign prop retired).
void untrack_heading(EntityHandle entity);

// The tenths of a degree last recorded for the entity, or none.
std::optional<int32_t> find_tracked_heading(EntityHandle entity);

// Tenths of a degree: rounded half away from zero, NaN gives 0, values beyond the 32-bit range
// the nearest limit.
int32_t heading_tenths(float degrees);

}  // namespace marrowick
