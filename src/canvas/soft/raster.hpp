// The coverage raster: straight edges to an anti-aliased coverage grid under the non-zero
// winding rule. Horizontal coverage is exact along each of four sub-scanlines per pixel row.
//
// The raster streams: edges wait in order of their upper end and join an active list when the
// sub-scanlines reach them, only the cells that a span touches are written, and each row comes
// out as runs of equal coverage. Between the touched cells the running sum of the row is added
// to +0.0, which leaves it unchanged, so a run holds exactly the value that a dense grid would.
// A row that only vertical edges cross, each from above its first sub-scanline to below its
// last, with no edge joining (the straight sides of a box), meets the same crossings at the same
// places on its four sub-scanlines; after such a row, the next one of the kind has the same runs
// and is given them without being rastered again.
//
// A painter draws the same shapes frame after frame (a panel's boxes and rings move only when its
// layout does), so the runs of each path are kept per thread, found again by the path's edges bit
// for bit and the canvas's size, and a repaint replays them instead of rastering again.
// Threads: any thread; each thread keeps its own runs.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "canvas/soft/coverage.hpp"
#include "canvas/soft/path_edge.hpp"

namespace marrowick {

// The coverage of the edges, clipped to a canvas of the given size; none when there are no
// edges or nothing of their bounding box lies on the canvas.
std::optional<Coverage> fill_polygon(std::span<const PathEdge> edges, int32_t canvas_width,
                                     int32_t canvas_height);
// The same with the grid's values written into `storage`, whose room is used again.
std::optional<Coverage> fill_polygon(std::span<const PathEdge> edges, int32_t canvas_width,
                                     int32_t canvas_height, std::vector<float> storage);

// A stretch of one row of the grid whose cells all hold `value`; `x` counts from the grid's
// left column.
struct CoverageRun {
    int32_t x = 0;
    int32_t length = 0;
    float value = 0;
};

// The grid of `fill_polygon`, row by row as runs, without the grid. One object serves path after
// path and keeps its buffers.
class CoverageRows {
public:
    // Starts the edges on a canvas of the given size; false when `fill_polygon` would give none.
    bool start(std::span<const PathEdge> edges, int32_t canvas_width, int32_t canvas_height);

    // The grid's place and size once started.
    int32_t x() const { return x0_; }
    int32_t y() const { return y0_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }

    // The next row's runs, left to right over the whole width (neighbouring runs differ in
    // value); empty once every row has been given.
    std::span<const CoverageRun> next_row();

    // The rows since the start that were given the runs of the row before (the tests look).
    int32_t repeated_rows() const { return repeated_rows_; }

private:
    struct Edge {
        PathEdge e;
        float top = 0;     // the smaller y
        float bottom = 0;  // the larger y
        uint32_t order = 0;
    };
    struct Crossing {
        float x;
        int32_t key;
        uint32_t order;
        int direction;
    };
    bool is_straight_row(int32_t y) const;
    void add_span(float a, float b);
    void push_run(int32_t x, int32_t length, float value);

    int32_t x0_ = 0, y0_ = 0, width_ = 0, height_ = 0, row_ = 0;
    bool retire_ = true;     // the sub-scanlines rise steadily, so finished edges can leave
    bool straight_ = false;  // the last row given was straight: `runs_` holds its runs
    int32_t repeated_rows_ = 0;
    std::vector<Edge> waiting_;  // by upper end
    size_t next_waiting_ = 0;
    std::vector<Edge> active_;
    std::vector<Crossing> crossings_;
    std::vector<float> area_;
    std::vector<float> cover_;
    std::vector<int32_t> touched_;
    std::vector<CoverageRun> runs_;
};

// The runs of every row of one path's grid, as `CoverageRows` gives them: row r's runs are
// runs[rows[r].begin, rows[r].end) (rows that repeat the row before share its runs).
struct CoverageRecord {
    struct Row {
        uint32_t begin = 0;
        uint32_t end = 0;
    };
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<CoverageRun> runs;
    std::vector<Row> rows;

    std::span<const CoverageRun> row(size_t r) const {
        return {runs.data() + rows[r].begin, rows[r].end - rows[r].begin};
    }
};

// The calling thread's record of the edges' coverage on a canvas of the given size: the one
// kept for the same edges (compared bit for bit) and size, or rastered now and kept. None when
// `fill_polygon` would give none. The pointer stays valid until the thread's next call; the
// thread keeps at most `kKeptCoverageRecords` records and `kKeptCoverageRuns` runs, and forgets
// them all when a new one would pass either.
inline constexpr size_t kKeptCoverageRecords = 512;
inline constexpr size_t kKeptCoverageRuns = size_t{1} << 18;
const CoverageRecord* coverage_record(std::span<const PathEdge> edges, int32_t canvas_width,
                                      int32_t canvas_height);

// The number of records the calling thread keeps (the tests look).
size_t kept_coverage_records();

}  // namespace marrowick
