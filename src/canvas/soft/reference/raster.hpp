// The coverage raster as first written: a dense grid, and every edge tested against every
// sub-scanline. It defines the values that the streaming raster must reproduce bit for bit, and
// the tests hold the two side by side.
// Threads: any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "canvas/soft/coverage.hpp"
#include "canvas/soft/path_edge.hpp"

namespace marrowick::reference {

// The coverage of the edges, clipped to a canvas of the given size; none when there are no
// edges or nothing of their bounding box lies on the canvas.
std::optional<Coverage> fill_polygon(std::span<const PathEdge> edges, int32_t canvas_width,
                                     int32_t canvas_height);

}  // namespace marrowick::reference
