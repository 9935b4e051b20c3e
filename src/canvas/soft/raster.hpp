// The coverage raster: straight edges to an anti-aliased coverage grid under the non-zero
// winding rule. Horizontal coverage is exact along each of four sub-scanlines per pixel row.
// Threads: any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "canvas/soft/coverage.hpp"
#include "canvas/soft/path_edge.hpp"

namespace marrowick {

// The coverage of the edges, clipped to a canvas of the given size; none when there are no
// edges or nothing of their bounding box lies on the canvas.
std::optional<Coverage> fill_polygon(std::span<const PathEdge> edges, int32_t canvas_width,
                                     int32_t canvas_height);

}  // namespace marrowick
