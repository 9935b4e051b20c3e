/*
 * Turns a run of points into edges: `line_to` joins each point to the one before, and `close_path`
 * adds the edge back to the contour's start.
 */
#include "canvas/soft/path_builder.hpp"

namespace marrowick {
namespace {

bool differs(Point a, Point b) {
    return !(a.x == b.x) || !(a.y == b.y);
}

}  // namespace

void line_to(PathBuilder& builder, Point point) {
    if (builder.current) {
        if (differs(*builder.current, point)) {
            builder.edges.push_back({builder.current->x, builder.current->y, point.x, point.y});
        }
    } else {
        builder.start = point;
    }
    builder.current = point;
}

void close_path(PathBuilder& builder) {
    // A contour already back at its start adds no edge here.
    if (builder.start && builder.current && differs(*builder.current, *builder.start)) {
        builder.edges.push_back(
            {builder.current->x, builder.current->y, builder.start->x, builder.start->y});
    }
    builder.start.reset();
    builder.current.reset();
}

}  // namespace marrowick
