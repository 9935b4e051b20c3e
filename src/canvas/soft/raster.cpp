#include "canvas/soft/raster.hpp"

#include <emmintrin.h>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_map>

#include "canvas/soft/float_math.hpp"

namespace marrowick {
namespace {

// A key whose signed order is the IEEE total order of the floats.
int32_t total_order_key(float v) {
    auto bits = std::bit_cast<int32_t>(v);
    return bits ^ static_cast<int32_t>(static_cast<uint32_t>(bits >> 31) >> 1);
}

// std::fmin and std::fmax without the library call: a NaN operand gives the other one. Which of
// two zeros they give is left open, as the library leaves it: a zero's sign changes nothing here.
float min_of(float a, float b) {
    return b < a || std::isnan(a) ? b : a;
}
float max_of(float a, float b) {
    return b > a || std::isnan(a) ? b : a;
}

float clamp_unit(float v) {
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}

// The height of sub-scanline k (0 to 3) of row y.
float sub_scanline(int k, int32_t y) {
    return (static_cast<float>(k) + 0.5f) * 0.25f + static_cast<float>(y);
}

// Above this row a float no longer holds every sub-scanline's height exactly, and the heights
// of two neighbouring rows may fall out of order; edges then stay active to the end.
constexpr int32_t kSteadyRows = 1 << 24;

}  // namespace

bool CoverageRows::start(std::span<const PathEdge> edges, int32_t canvas_width,
                         int32_t canvas_height) {
    width_ = height_ = 0;
    if (edges.empty()) return false;
    constexpr float kInf = std::numeric_limits<float>::infinity();
    float min_x = kInf, max_x = -kInf, min_y = kInf, max_y = -kInf;
    for (const PathEdge& e : edges) {
        // NaN coordinates are passed over.
        min_x = min_of(min_x, min_of(e.x0, e.x1));
        max_x = max_of(max_x, max_of(e.x0, e.x1));
        min_y = min_of(min_y, min_of(e.y0, e.y1));
        max_y = max_of(max_y, max_of(e.y0, e.y1));
    }
    const int32_t x0 = std::max(floor_i32(min_x), 0);
    const int32_t x1 = std::min(ceil_i32(max_x), canvas_width);
    const int32_t y0 = std::max(floor_i32(min_y), 0);
    const int32_t y1 = std::min(ceil_i32(max_y), canvas_height);
    if (x0 >= x1 || y0 >= y1) return false;
    x0_ = x0;
    y0_ = y0;
    width_ = x1 - x0;
    height_ = y1 - y0;
    row_ = 0;
    retire_ = y1 <= kSteadyRows;
    straight_ = false;
    repeated_rows_ = 0;

    // An edge crosses a sub-scanline only when one end is at or above it and the other below:
    // horizontal edges and edges with a NaN height never do.
    waiting_.clear();
    active_.clear();
    next_waiting_ = 0;
    for (size_t i = 0; i < edges.size(); ++i) {
        const PathEdge& e = edges[i];
        if (std::isnan(e.y0) || std::isnan(e.y1) || e.y0 == e.y1) continue;
        waiting_.push_back({e, min_of(e.y0, e.y1), max_of(e.y0, e.y1), static_cast<uint32_t>(i)});
    }
    std::sort(waiting_.begin(), waiting_.end(),
              [](const Edge& a, const Edge& b) { return a.top < b.top; });
    area_.assign(static_cast<size_t>(width_) + 1, 0.0f);
    cover_.assign(static_cast<size_t>(width_) + 2, 0.0f);
    touched_.clear();
    return true;
}

bool CoverageRows::is_straight_row(int32_t y) const {
    const float first = sub_scanline(0, y);
    const float last = sub_scanline(3, y);
    if (next_waiting_ < waiting_.size() && waiting_[next_waiting_].top <= last) return false;
    // A vertical edge crosses every sub-scanline between its ends at x0 exactly: (x1 − x0) is +0,
    // and ±0 + x0 is x0 (the sign of a zero x0 is the same on every sub-scanline, since sy − y0
    // keeps its sign).
    return std::all_of(active_.begin(), active_.end(), [&](const Edge& edge) {
        return edge.e.x0 == edge.e.x1 && std::isfinite(edge.e.x0) && edge.top <= first &&
               edge.bottom > last;
    });
}

void CoverageRows::add_span(float a, float b) {
    const int32_t w = width_;
    const float o = max_of(a, 0.0f);
    const float m = min_of(b, static_cast<float>(w));
    if (!(o < m)) return;
    // The clamps only matter for widths that a float cannot hold exactly.
    const int32_t i = std::min(floor_i32(o), w - 1);
    const int32_t j = std::min(floor_i32(m), w);
    if (i == j) {
        area_[i] += (m - o) * 0.25f;
        touched_.push_back(i);
        return;
    }
    area_[i] += (static_cast<float>(i + 1) - o) * 0.25f;
    cover_[i + 1] += 0.25f;
    cover_[j] -= 0.25f;
    touched_.insert(touched_.end(), {i, i + 1, j});
    if (j < w) area_[j] += (m - static_cast<float>(j)) * 0.25f;
}

void CoverageRows::push_run(int32_t x, int32_t length, float value) {
    if (length <= 0) return;
    if (!runs_.empty() &&
        std::bit_cast<uint32_t>(runs_.back().value) == std::bit_cast<uint32_t>(value)) {
        runs_.back().length += length;
        return;
    }
    runs_.push_back({x, length, value});
}

std::span<const CoverageRun> CoverageRows::next_row() {
    if (row_ >= height_) {
        runs_.clear();
        return {};
    }
    const int32_t y = y0_ + row_;
    ++row_;
    // A straight row after a straight row: no edge joined or left between them, so both met the
    // same crossings.
    const bool straight = is_straight_row(y);
    if (straight && straight_) {
        ++repeated_rows_;
        return runs_;
    }
    straight_ = straight;
    runs_.clear();
    const float left = static_cast<float>(x0_);
    float sy = 0.0f;
    for (int k = 0; k < 4; ++k) {
        sy = sub_scanline(k, y);
        while (next_waiting_ < waiting_.size() && waiting_[next_waiting_].top <= sy) {
            active_.push_back(waiting_[next_waiting_++]);
        }
        crossings_.clear();
        for (const Edge& edge : active_) {
            const PathEdge& e = edge.e;
            // One end at or above the sub-scanline, the other strictly below it.
            if ((e.y0 <= sy && e.y1 > sy) || (e.y0 > sy && e.y1 <= sy)) {
                float x = (e.x1 - e.x0) * (sy - e.y0) / (e.y1 - e.y0) + e.x0 - left;
                crossings_.push_back({x, total_order_key(x), edge.order, e.y1 > e.y0 ? 1 : -1});
            }
        }
        // Ascending, and equal x in the order of their edges in the list. Few crossings meet a
        // sub-scanline, so an insertion sort serves.
        for (size_t i = 1; i < crossings_.size(); ++i) {
            const Crossing c = crossings_[i];
            size_t j = i;
            while (j > 0 &&
                   (crossings_[j - 1].key > c.key ||
                    (crossings_[j - 1].key == c.key && crossings_[j - 1].order > c.order))) {
                crossings_[j] = crossings_[j - 1];
                --j;
            }
            crossings_[j] = c;
        }
        int winding = 0;
        float open = 0.0f;
        for (const Crossing& c : crossings_) {
            const int before = winding;
            winding += c.direction;
            if (before == 0 && winding != 0) {
                open = c.x;
            } else if (before != 0 && winding == 0) {
                add_span(open, c.x);
            }
        }
    }
    if (retire_) {
        std::erase_if(active_, [sy](const Edge& e) { return e.bottom <= sy; });
    }

    // Walk the row: between touched cells the running sum stands still.
    std::sort(touched_.begin(), touched_.end());
    touched_.erase(std::unique(touched_.begin(), touched_.end()), touched_.end());
    float sum = 0.0f;
    int32_t at = 0;
    for (int32_t c : touched_) {
        if (c >= width_) break;
        push_run(at, c - at, clamp_unit(sum));
        sum += cover_[c];
        push_run(c, 1, clamp_unit(area_[c] + sum));
        at = c + 1;
    }
    push_run(at, width_ - at, clamp_unit(sum));
    for (int32_t c : touched_) {
        area_[c] = 0.0f;
        cover_[c] = 0.0f;
    }
    touched_.clear();
    return runs_;
}

std::optional<Coverage> fill_polygon(std::span<const PathEdge> edges, int32_t canvas_width,
                                     int32_t canvas_height) {
    return fill_polygon(edges, canvas_width, canvas_height, {});
}

std::optional<Coverage> fill_polygon(std::span<const PathEdge> edges, int32_t canvas_width,
                                     int32_t canvas_height, std::vector<float> storage) {
    const CoverageRecord* record = coverage_record(edges, canvas_width, canvas_height);
    if (record == nullptr) return std::nullopt;
    Coverage grid;
    grid.x = record->x;
    grid.y = record->y;
    grid.width = record->width;
    grid.height = record->height;
    // Every value is written below: storage of the grid's size is not cleared first.
    grid.values = std::move(storage);
    grid.values.resize(static_cast<size_t>(grid.width) * static_cast<size_t>(grid.height));
    float* out = grid.values.data();
    for (size_t r = 0; r < record->rows.size(); ++r) {
        for (const CoverageRun& run : record->row(r)) {
            const __m128 four = _mm_set1_ps(run.value);
            int32_t i = 0;
            for (; i + 4 <= run.length; i += 4)
                _mm_storeu_ps(out + i, four);
            for (; i < run.length; ++i)
                out[i] = run.value;
            out += run.length;
        }
    }
    return grid;
}

namespace {

// A kept record with the path and the canvas size it was rastered for.
struct KeptCoverage {
    std::vector<PathEdge> edges;
    int32_t canvas_width = 0;
    int32_t canvas_height = 0;
    std::optional<CoverageRecord> record;  // none: the path gives no grid
};

struct CoverageKeeper {
    std::unordered_multimap<uint64_t, std::unique_ptr<KeptCoverage>> kept;
    size_t runs = 0;
};

// A hash of the edges' bytes and the canvas size, eight bytes at a time.
uint64_t coverage_key(std::span<const PathEdge> edges, int32_t canvas_width,
                      int32_t canvas_height) {
    uint64_t hash = (static_cast<uint64_t>(static_cast<uint32_t>(canvas_width)) << 32) |
                    static_cast<uint32_t>(canvas_height);
    auto mix = [&](uint64_t word) {
        hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
        hash ^= hash >> 29;
    };
    mix(edges.size());
    for (const PathEdge& e : edges) {
        uint64_t words[2];
        static_assert(sizeof words == sizeof e);
        std::memcpy(words, &e, sizeof e);
        mix(words[0]);
        mix(words[1]);
    }
    return hash;
}

bool same_path(const KeptCoverage& kept, std::span<const PathEdge> edges, int32_t canvas_width,
               int32_t canvas_height) {
    return kept.canvas_width == canvas_width && kept.canvas_height == canvas_height &&
           kept.edges.size() == edges.size() &&
           (edges.empty() || std::memcmp(kept.edges.data(), edges.data(), edges.size_bytes()) == 0);
}

CoverageKeeper& this_thread_keeper() {
    thread_local CoverageKeeper keeper;
    return keeper;
}

std::optional<CoverageRecord> raster_record(std::span<const PathEdge> edges, int32_t canvas_width,
                                            int32_t canvas_height) {
    thread_local CoverageRows rows;
    if (!rows.start(edges, canvas_width, canvas_height)) return std::nullopt;
    CoverageRecord record;
    record.x = rows.x();
    record.y = rows.y();
    record.width = rows.width();
    record.height = rows.height();
    record.rows.reserve(static_cast<size_t>(record.height));
    int32_t repeated = 0;
    for (auto runs = rows.next_row(); !runs.empty(); runs = rows.next_row()) {
        if (rows.repeated_rows() != repeated) {
            repeated = rows.repeated_rows();
            record.rows.push_back(record.rows.back());
            continue;
        }
        const auto begin = static_cast<uint32_t>(record.runs.size());
        record.runs.insert(record.runs.end(), runs.begin(), runs.end());
        record.rows.push_back({begin, static_cast<uint32_t>(record.runs.size())});
    }
    return record;
}

}  // namespace

const CoverageRecord* coverage_record(std::span<const PathEdge> edges, int32_t canvas_width,
                                      int32_t canvas_height) {
    CoverageKeeper& keeper = this_thread_keeper();
    const uint64_t key = coverage_key(edges, canvas_width, canvas_height);
    for (auto [it, end] = keeper.kept.equal_range(key); it != end; ++it) {
        const KeptCoverage& kept = *it->second;
        if (same_path(kept, edges, canvas_width, canvas_height)) {
            return kept.record ? &*kept.record : nullptr;
        }
    }
    auto kept = std::make_unique<KeptCoverage>();
    kept->edges.assign(edges.begin(), edges.end());
    kept->canvas_width = canvas_width;
    kept->canvas_height = canvas_height;
    kept->record = raster_record(edges, canvas_width, canvas_height);
    const size_t runs = kept->record ? kept->record->runs.size() : 0;
    if (keeper.kept.size() + 1 > kKeptCoverageRecords || keeper.runs + runs > kKeptCoverageRuns) {
        keeper.kept.clear();
        keeper.runs = 0;
    }
    keeper.runs += runs;
    const KeptCoverage& placed = *keeper.kept.emplace(key, std::move(kept))->second;
    return placed.record ? &*placed.record : nullptr;
}

size_t kept_coverage_records() {
    return this_thread_keeper().kept.size();
}

}  // namespace marrowick
