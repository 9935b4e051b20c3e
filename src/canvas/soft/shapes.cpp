#include "canvas/soft/shapes.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <vector>

#include "canvas/soft/compositing.hpp"
#include "canvas/soft/compositing_simd.hpp"
#include "canvas/soft/pixel_kernels.hpp"
#include "canvas/soft/raster.hpp"
#include "canvas/soft/shape_outlines.hpp"

namespace marrowick {
namespace {

// The float rule for one pixel at a weight below 1 (or any weight under a mask).
struct PartialFill {
    float alpha;   // the colour's alpha / 255
    __m128 lanes;  // the colour's b, g, r and 255

    void apply(uint32_t& pixel, float weight) const {
        if (!(weight > 0.0f)) return;
        const float k = weight * alpha;
        if (!(k > 0.0f)) return;
        const float a = k * 255.0f;
        pixel = composite_over_lanes(pixel, _mm_mul_ps(_mm_set1_ps(k), lanes), 1.0f - a / 255.0f);
    }
};

// The outlines of the rounded boxes and rings the thread painted, by their rectangle, radius and
// line width bit for bit (a ring's line width; NaN bits for a box): the same shapes come back
// frame after frame, and an outline is a function of these numbers alone. At most
// `kKeptOutlines` are kept, and all are forgotten when one more would pass that.
constexpr size_t kKeptOutlines = 512;

struct OutlineKey {
    std::array<uint32_t, 6> bits;
    friend bool operator==(const OutlineKey&, const OutlineKey&) = default;
};
struct OutlineKeyHash {
    size_t operator()(const OutlineKey& key) const {
        uint64_t hash = 0;
        for (const uint32_t b : key.bits)
            hash = (hash ^ b) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(hash ^ (hash >> 31));
    }
};

template <class Make>
const std::vector<PathEdge>& kept_outline(const Rect& rect, float radius, float line_width,
                                          Make&& make) {
    thread_local std::unordered_map<OutlineKey, std::vector<PathEdge>, OutlineKeyHash> kept;
    const OutlineKey key{{std::bit_cast<uint32_t>(rect.x), std::bit_cast<uint32_t>(rect.y),
                          std::bit_cast<uint32_t>(rect.w), std::bit_cast<uint32_t>(rect.h),
                          std::bit_cast<uint32_t>(radius), std::bit_cast<uint32_t>(line_width)}};
    if (auto it = kept.find(key); it != kept.end()) return it->second;
    if (kept.size() >= kKeptOutlines) kept.clear();
    return kept.emplace(key, make()).first->second;
}

const std::vector<PathEdge>& kept_box_outline(const Rect& rect, float radius) {
    return kept_outline(rect, radius, std::numeric_limits<float>::quiet_NaN(),
                        [&] { return rounded_rect_outline(rect, radius); });
}

// Below this length a full run is filled a pixel at a time.
constexpr int32_t kShortRun = 8;

// `count` copies of the word from `at` on, four at a time; the end of the copies.
uint32_t* fill_words(uint32_t* at, size_t count, uint32_t word) {
    if (word == 0) {
        std::memset(at, 0, count * sizeof(uint32_t));
        return at + count;
    }
    const __m128i four = _mm_set1_epi32(static_cast<int>(word));
    size_t i = 0;
    for (; i + 4 <= count; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at + i), four);
    for (; i < count; ++i)
        at[i] = word;
    return at + count;
}

// The cells of each row that a later opaque fill covers whole, which a fill beneath it need not
// paint: row y's stretch is [begin, end) of canvas columns (empty where none).
struct CoveredStretches {
    struct Stretch {
        int32_t begin = 0;
        int32_t end = 0;
    };
    int32_t first_row = 0;
    std::vector<Stretch> rows;

    Stretch at(int32_t py) const {
        const int64_t r = static_cast<int64_t>(py) - first_row;
        if (r < 0 || r >= static_cast<int64_t>(rows.size())) return {};
        return rows[static_cast<size_t>(r)];
    }
};

// The longest run of each row whose coverage is 1.
void find_covered_stretches(std::span<const PathEdge> edges, int32_t canvas_width,
                            int32_t canvas_height, CoveredStretches& out) {
    out.rows.clear();
    const CoverageRecord* record = coverage_record(edges, canvas_width, canvas_height);
    if (record == nullptr) return;
    out.first_row = record->y;
    for (size_t r = 0; r < record->rows.size(); ++r) {
        CoveredStretches::Stretch best;
        for (const CoverageRun& run : record->row(r)) {
            if (run.value == 1.0f && run.length > best.end - best.begin) {
                best = {record->x + run.x, record->x + run.x + run.length};
            }
        }
        out.rows.push_back(best);
    }
}

// Fills the path; without a mask, the cells of `skip` are left as they are.
void fill_path_skipping(Canvas& canvas, std::span<const PathEdge> edges, uint32_t colour,
                        const CoveredStretches* skip) {
    // Alpha 0 weighs every pixel 0.
    if (alpha_of(colour) == 0) return;
    const CoverageRecord* record = coverage_record(edges, canvas.width, canvas.height);
    if (record == nullptr) return;
    const CoverageRecord& rows = *record;
    const FillKernel& full = fill_kernel_for(colour);
    const PaintKernels& kernels = paint_kernels();
    const PartialFill partial{
        static_cast<float>(alpha_of(colour)) / 255.0f,
        _mm_setr_ps(static_cast<float>(blue_of(colour)), static_cast<float>(green_of(colour)),
                    static_cast<float>(red_of(colour)), 255.0f)};
    const Coverage* mask = canvas.mask ? &*canvas.mask : nullptr;
    // The grid's columns and rows that may be written. The raster still runs over the rows
    // above them, whose edges it must follow, but stops below them.
    const PixelBox drawable = drawable_box(canvas);
    const int32_t column_begin = std::max(drawable.x0, rows.x) - rows.x;
    const int32_t column_end = std::min(drawable.x1, rows.x + rows.width) - rows.x;
    const int32_t row_begin = std::max(drawable.y0, rows.y);
    const int32_t row_end = std::min(drawable.y1, rows.y + rows.height);
    if (column_begin >= column_end || row_begin >= row_end) return;
    for (int32_t py = row_begin; py < row_end; ++py) {
        const std::span<const CoverageRun> runs = rows.row(static_cast<size_t>(py - rows.y));
        uint32_t* row = canvas.pixels.data() + static_cast<size_t>(py) * canvas.width + rows.x;
        if (mask == nullptr) {
            // The stretch a later fill paints over, in the grid's columns.
            CoveredStretches::Stretch covered = skip ? skip->at(py) : CoveredStretches::Stretch{};
            covered.begin -= rows.x;
            covered.end -= rows.x;
            auto paint = [&](const CoverageRun& run, int32_t begin, int32_t end) {
                if (begin >= end) return;
                if (run.value == 1.0f) {
                    if (end - begin < kShortRun) {
                        for (int32_t c = begin; c < end; ++c)
                            row[c] = fill_pixel(row[c], full);
                        return;
                    }
                    kernels.fill_run(row + begin, static_cast<size_t>(end - begin), full);
                    return;
                }
                for (int32_t c = begin; c < end; ++c)
                    partial.apply(row[c], run.value);
            };
            for (const CoverageRun& run : runs) {
                if (!(run.value > 0.0f)) continue;
                const int32_t begin = std::max(run.x, column_begin);
                const int32_t end = std::min(run.x + run.length, column_end);
                if (covered.begin >= covered.end || end <= covered.begin || begin >= covered.end) {
                    paint(run, begin, end);
                    continue;
                }
                paint(run, begin, std::min(end, covered.begin));
                paint(run, std::max(begin, covered.end), end);
            }
            continue;
        }
        const MaskRow weights = mask_row(*mask, py);
        for (const CoverageRun& run : runs) {
            if (!(run.value > 0.0f)) continue;
            const int64_t begin =
                std::max<int64_t>(std::max(run.x, column_begin), weights.begin - rows.x);
            const int64_t end =
                std::min<int64_t>(std::min(run.x + run.length, column_end), weights.end - rows.x);
            const int64_t offset = rows.x - weights.begin;
            auto w = [&](int64_t c) { return weights.values[c + offset]; };
            for (int64_t c = begin; c < end;) {
                // Under a mask weight of 1 a full cell composites as it would unmasked.
                if (run.value == 1.0f && w(c) == 1.0f) {
                    int64_t stop = c + 1;
                    while (stop < end && w(stop) == 1.0f)
                        ++stop;
                    kernels.fill_run(row + c, static_cast<size_t>(stop - c), full);
                    c = stop;
                    continue;
                }
                partial.apply(row[c], run.value * w(c));
                ++c;
            }
        }
    }
}

}  // namespace

void fill_path(Canvas& canvas, std::span<const PathEdge> edges, uint32_t colour) {
    fill_path_skipping(canvas, edges, colour, nullptr);
}

void fill_rounded_rect_over_clear(Canvas& canvas, const Rect& rect, uint32_t colour, float radius) {
    fill_path_over_clear(canvas, kept_box_outline(rect, radius), colour);
}

void fill_path_over_clear(Canvas& canvas, std::span<const PathEdge> edges, uint32_t colour) {
    if (canvas.mask || canvas.clip) {
        std::fill(canvas.pixels.begin(), canvas.pixels.end(), 0u);
        fill_path(canvas, edges, colour);
        return;
    }
    const CoverageRecord* record =
        alpha_of(colour) == 0 ? nullptr : coverage_record(edges, canvas.width, canvas.height);
    if (record == nullptr) {
        std::fill(canvas.pixels.begin(), canvas.pixels.end(), 0u);
        return;
    }
    const CoverageRecord& rows = *record;
    const PartialFill partial{
        static_cast<float>(alpha_of(colour)) / 255.0f,
        _mm_setr_ps(static_cast<float>(blue_of(colour)), static_cast<float>(green_of(colour)),
                    static_cast<float>(red_of(colour)), 255.0f)};
    const auto width = static_cast<size_t>(canvas.width);
    uint32_t* pixels = canvas.pixels.data();
    // The rows above and below the grid, and the columns beside it, stay transparent.
    fill_words(pixels, static_cast<size_t>(rows.y) * width, 0);
    // The word a run's coverage gives over a transparent pixel, for the last value asked.
    float last_value = -1.0f;
    uint32_t last_word = 0;
    int32_t py = rows.y;
    for (size_t r = 0; r < rows.rows.size(); ++r, ++py) {
        uint32_t* row = pixels + static_cast<size_t>(py) * width;
        uint32_t* at = fill_words(row, static_cast<size_t>(rows.x), 0);
        for (const CoverageRun& run : rows.row(r)) {
            if (std::bit_cast<uint32_t>(run.value) != std::bit_cast<uint32_t>(last_value)) {
                last_value = run.value;
                last_word = 0;
                partial.apply(last_word, run.value);
            }
            at = fill_words(at, static_cast<size_t>(run.length), last_word);
        }
        fill_words(at, static_cast<size_t>(row + width - at), 0);
    }
    fill_words(pixels + static_cast<size_t>(py) * width,
               canvas.pixels.size() - static_cast<size_t>(py) * width, 0);
}

void fill_shadowed_rounded_rect(Canvas& canvas, const Rect& shadow, uint32_t shadow_colour,
                                float shadow_radius, const Rect& rect, uint32_t colour,
                                float radius) {
    // Copies: a second look-up may forget the first outline.
    const std::vector<PathEdge> shadow_edges = kept_box_outline(shadow, shadow_radius);
    const std::vector<PathEdge>& edges = kept_box_outline(rect, radius);
    // An opaque colour at full coverage gives its own word whatever lay beneath; under a mask
    // the weight may be below 1, and then what lay beneath shows.
    if (!shadow_edges.empty()) {
        thread_local CoveredStretches covered;
        const bool skips = alpha_of(colour) == 255 && !canvas.mask && !edges.empty();
        if (skips) find_covered_stretches(edges, canvas.width, canvas.height, covered);
        fill_path_skipping(canvas, shadow_edges, shadow_colour, skips ? &covered : nullptr);
    }
    if (!edges.empty()) fill_path(canvas, edges, colour);
}

void fill_rounded_rect(Canvas& canvas, const Rect& rect, uint32_t colour, float radius) {
    const std::vector<PathEdge>& edges = kept_box_outline(rect, radius);
    if (!edges.empty()) fill_path(canvas, edges, colour);
}

void stroke_rounded_rect(Canvas& canvas, const Rect& rect, uint32_t colour, float radius,
                         float line_width) {
    const std::vector<PathEdge>& edges = kept_outline(
        rect, radius, line_width, [&] { return rounded_ring_outline(rect, radius, line_width); });
    if (!edges.empty()) fill_path(canvas, edges, colour);
}

void stroke_polyline(Canvas& canvas, std::span<const Point> points, uint32_t colour,
                     float line_width) {
    for_each_segment_band(points, line_width,
                          [&](std::span<const PathEdge> band) { fill_path(canvas, band, colour); });
}

void draw_check_mark(Canvas& canvas, uint32_t colour, float x, float y, float scale) {
    const CheckMarkStrokes strokes = check_mark_strokes(x, y, scale);
    for (const auto& segment : strokes.segments)
        stroke_polyline(canvas, segment, colour, strokes.line_width);
}

}  // namespace marrowick
