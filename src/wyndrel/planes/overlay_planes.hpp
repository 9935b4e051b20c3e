// The hand-over of the registered panels to the host's overlay, once per overlay frame. Each
// panel is shown through host canvases: one canvas for each block of its frame, or square tiles
// of a block of at most `tile_side_limit` pixels a side when the host refuses a larger one.
// Canvases are kept from frame to frame; when a panel's frame changed, a canvas whose block is
// the one it holds is left as it is, only the canvases whose part of the panel has other pixels
// than the block they hold are uploaded again, and canvases are released when their panel goes
// away or changes its size or its blocks' size.
// Threads: `present_overlay_planes` the host's draw thread only (the draw callback); the rest
// any thread (the painters read the overlay's size and the frame count without a lock).
#pragma once

#include <cstdint>
#include <optional>

#include "lib/host.hpp"
#include "wyndrel/planes/overlay_frame.hpp"

namespace marrowick {

// The hand-over of one overlay frame. The tile cache's lock is held for the whole call, so
// every host canvas call is made under it; the registry's lock only for copying the panels.
void present_overlay_planes(const OverlayFrame& frame);

// The number of draw callbacks so far.
uint64_t overlay_frame_count();

// The overlay's size as the last frame with both sides non-zero gave it; none before.
std::optional<ScreenSize> overlay_size();

// The largest tile side in use: unlimited at start, only ever lowered (halved on a refusal).
int32_t tile_side_limit();

}  // namespace marrowick
