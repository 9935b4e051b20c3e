// Builds a path contour by contour from its points.
// Threads: any thread.
#pragma once

#include <optional>
#include <vector>

#include "canvas/soft/path_edge.hpp"
#include "canvas/soft/point.hpp"

namespace marrowick {

struct PathBuilder {
    std::vector<PathEdge> edges;
    std::optional<Point> start;    // the first point of the open contour
    std::optional<Point> current;  // the last point given
};

// Appends the edge from the current point to the point when they differ (a NaN coordinate
// counts as different); without a current point the point starts a contour. Either way the
// point becomes the current point.
void line_to(PathBuilder& builder, Point point);

// Closes the open contour back to its start and forgets both points; the edges stay.
void close_path(PathBuilder& builder);

}  // namespace marrowick
