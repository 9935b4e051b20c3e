#include "canvas/soft/reference/raster.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "canvas/soft/float_math.hpp"

namespace marrowick::reference {
namespace {

struct Crossing {
    float x;
    int32_t key;     // x in the IEEE total order
    uint32_t order;  // the place of the crossing's edge in the list, for ties
    int direction;   // +1 for an edge running downwards, -1 otherwise
};

// A key whose signed order is the IEEE total order of the floats.
int32_t total_order_key(float v) {
    auto bits = std::bit_cast<int32_t>(v);
    return bits ^ static_cast<int32_t>(static_cast<uint32_t>(bits >> 31) >> 1);
}

// Adds one sub-scanline's span [a, b) to the row buffers.
void add_span(float a, float b, int32_t w, std::vector<float>& area, std::vector<float>& cover) {
    const float o = std::fmax(a, 0.0f);
    const float m = std::fmin(b, static_cast<float>(w));
    if (!(o < m)) return;
    // The clamps only matter for widths that a float cannot hold exactly.
    const int32_t i = std::min(floor_i32(o), w - 1);
    const int32_t j = std::min(floor_i32(m), w);
    if (i == j) {
        area[i] += (m - o) * 0.25f;
        return;
    }
    area[i] += (static_cast<float>(i + 1) - o) * 0.25f;
    cover[i + 1] += 0.25f;
    cover[j] -= 0.25f;
    if (j < w) area[j] += (m - static_cast<float>(j)) * 0.25f;
}

}  // namespace

std::optional<Coverage> fill_polygon(std::span<const PathEdge> edges, int32_t canvas_width,
                                     int32_t canvas_height) {
    if (edges.empty()) return std::nullopt;
    constexpr float kInf = std::numeric_limits<float>::infinity();
    float min_x = kInf, max_x = -kInf, min_y = kInf, max_y = -kInf;
    for (const PathEdge& e : edges) {
        // fmin and fmax pass over NaN coordinates.
        min_x = std::fmin(min_x, std::fmin(e.x0, e.x1));
        max_x = std::fmax(max_x, std::fmax(e.x0, e.x1));
        min_y = std::fmin(min_y, std::fmin(e.y0, e.y1));
        max_y = std::fmax(max_y, std::fmax(e.y0, e.y1));
    }
    const int32_t x0 = std::max(floor_i32(min_x), 0);
    const int32_t x1 = std::min(ceil_i32(max_x), canvas_width);
    const int32_t y0 = std::max(floor_i32(min_y), 0);
    const int32_t y1 = std::min(ceil_i32(max_y), canvas_height);
    if (x0 >= x1 || y0 >= y1) return std::nullopt;

    const int32_t w = x1 - x0;
    const int32_t h = y1 - y0;
    Coverage grid;
    grid.x = x0;
    grid.y = y0;
    grid.width = w;
    grid.height = h;
    grid.values.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0.0f);
    std::vector<float> area(static_cast<size_t>(w) + 1);
    std::vector<float> cover(static_cast<size_t>(w) + 2);
    std::vector<Crossing> crossings;
    const float left = static_cast<float>(x0);

    for (int32_t y = y0; y < y1; ++y) {
        std::fill(area.begin(), area.end(), 0.0f);
        std::fill(cover.begin(), cover.end(), 0.0f);
        for (int k = 0; k < 4; ++k) {
            const float sy = (static_cast<float>(k) + 0.5f) * 0.25f + static_cast<float>(y);
            crossings.clear();
            for (const PathEdge& e : edges) {
                // One end at or above the sub-scanline, the other strictly below it.
                if ((e.y0 <= sy && e.y1 > sy) || (e.y0 > sy && e.y1 <= sy)) {
                    float x = (e.x1 - e.x0) * (sy - e.y0) / (e.y1 - e.y0) + e.x0 - left;
                    crossings.push_back({x, total_order_key(x),
                                         static_cast<uint32_t>(crossings.size()),
                                         e.y1 > e.y0 ? 1 : -1});
                }
            }
            // Ascending and stable: equal x keep the order of their edges.
            std::sort(crossings.begin(), crossings.end(), [](const Crossing& a, const Crossing& b) {
                return a.key != b.key ? a.key < b.key : a.order < b.order;
            });
            int winding = 0;
            float open = 0.0f;
            for (const Crossing& c : crossings) {
                const int before = winding;
                winding += c.direction;
                if (before == 0 && winding != 0) {
                    open = c.x;
                } else if (before != 0 && winding == 0) {
                    add_span(open, c.x, w, area, cover);
                }
            }
        }
        float* row = grid.values.data() + static_cast<size_t>(y - y0) * static_cast<size_t>(w);
        float sum = 0.0f;
        for (int32_t c = 0; c < w; ++c) {
            sum += cover[c];
            const float v = area[c] + sum;
            row[c] = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
        }
    }
    return grid;
}

}  // namespace marrowick::reference
