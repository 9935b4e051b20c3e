// The game's frame under the host's overlay in the demo: an evening over the city's hills, a
// sky that glows towards the horizon above the darker hills, as straight RGBA. The demo's
// end-to-end test makes the same picture to tell the panels' pixels from the game's.
#pragma once

#include <cstdint>
#include <vector>

namespace sim {

std::vector<uint8_t> evening_backdrop(uint32_t width, uint32_t height);

}  // namespace sim
