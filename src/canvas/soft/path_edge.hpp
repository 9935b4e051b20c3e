// One directed straight edge of a path, from (x0, y0) to (x1, y1). A path is a list of edges;
// an edge's direction decides the sign of its winding contribution.
// Threads: any thread.
#pragma once

namespace marrowick {

struct PathEdge {
    float x0 = 0;
    float y0 = 0;
    float x1 = 0;
    float y1 = 0;
};

}  // namespace marrowick
