// The styling state of interiors: the place being styled, the queue of piece changes for it
// and the tick that works the queue. One global record behind a mutex; the other features ask
// the activity board whether a styling target is set (`is_styling_pending`,
// `styling_pending_place`). Nothing sets a styling target yet, so the state keeps none: nothing
// is queued, nothing is pending and the tick returns at once.
// Threads: the script thread only.
#pragma once

#include <optional>

#include "property_rows/property.hpp"
#include "props/piece_change.hpp"

namespace marrowick {

// Queues the new record while a target is set for this place, in place of the previous one
// when that is queued; does nothing without a target.
void push_styling_record(PropertyKey place, const std::optional<PieceChange>& previous,
                         const PieceChange& change);

// One tick of styling: it publishes the styled place on the activity board (none without a
// target) and without a target returns at once; without a target and with none on the board
// it returns before the styling mutex.
void styling_tick();

}  // namespace marrowick
