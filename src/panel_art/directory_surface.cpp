#include "panel_art/directory_surface.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "canvas/soft/path_builder.hpp"
#include "canvas/soft/picture_drawing.hpp"
#include "canvas/soft/raster.hpp"
#include "canvas/soft/rounded_rect_path.hpp"
#include "canvas/soft/shape_outlines.hpp"
#include "canvas/soft/shapes.hpp"
#include "panel_art/directory_art.hpp"

namespace marrowick {
namespace {

// The room of the last clip's mask on this thread.
std::vector<float>& spare_mask() {
    thread_local std::vector<float> spare;
    return spare;
}

}  // namespace

void CanvasSurface::settle() {
    if (!unwritten_) return;
    unwritten_ = false;
    std::fill(canvas_.pixels.begin(), canvas_.pixels.end(), 0u);
}

// A shape that lies inside its rectangle is not even outlined where the canvas's clip misses it.
void CanvasSurface::fill(const Rect& rect, uint32_t colour, float radius) {
    if (unwritten_ && !canvas_.mask && !canvas_.clip) {
        unwritten_ = false;
        fill_rounded_rect_over_clear(canvas_, rect, colour, radius);
        return;
    }
    settle();
    if (misses_clip(canvas_, rect)) return;
    fill_rounded_rect(canvas_, rect, colour, radius);
}

void CanvasSurface::fill_shadowed(const Rect& shadow, uint32_t shadow_colour, float shadow_radius,
                                  const Rect& rect, uint32_t colour, float radius) {
    settle();
    const bool shadow_missed = misses_clip(canvas_, shadow);
    const bool rect_missed = misses_clip(canvas_, rect);
    if (shadow_missed && rect_missed) return;
    if (shadow_missed) {
        fill_rounded_rect(canvas_, rect, colour, radius);
        return;
    }
    if (rect_missed) {
        fill_rounded_rect(canvas_, shadow, shadow_colour, shadow_radius);
        return;
    }
    fill_shadowed_rounded_rect(canvas_, shadow, shadow_colour, shadow_radius, rect, colour, radius);
}

void CanvasSurface::stroke(const Rect& rect, uint32_t colour, float radius, float line_width) {
    settle();
    if (misses_clip(canvas_, rect)) return;
    stroke_rounded_rect(canvas_, rect, colour, radius, line_width);
}

void CanvasSurface::polyline(std::span<const Point> points, uint32_t colour, float line_width) {
    settle();
    if (canvas_.clip && !points.empty()) {
        // The line's bands reach half its width past the points; a square's corner a little more.
        float x0 = points[0].x, x1 = points[0].x, y0 = points[0].y, y1 = points[0].y;
        for (const Point& p : points) {
            x0 = std::fmin(x0, p.x);
            x1 = std::fmax(x1, p.x);
            y0 = std::fmin(y0, p.y);
            y1 = std::fmax(y1, p.y);
        }
        const float reach = std::fabs(line_width);
        if (misses_clip(canvas_,
                        {x0 - reach, y0 - reach, x1 - x0 + 2 * reach, y1 - y0 + 2 * reach})) {
            return;
        }
    }
    stroke_polyline(canvas_, points, colour, line_width);
}

Status CanvasSurface::text(const Rect& box, std::string_view text, float size,
                           const TextStyle& style) {
    settle();
    return draw_text(canvas_, box, text, size, style);
}

Result<float> CanvasSurface::measure(std::string_view text, bool semibold, bool display,
                                     float size) {
    return measure_text(text, semibold, display, size);
}

Result<bool> CanvasSurface::picture_file(const std::string& path, const Rect& box) {
    settle();
    return draw_picture_file(canvas_, path, box);
}

void CanvasSurface::clip_to_rounded_rect(const Rect& rect, float radius) {
    // Under a clip box that the rectangle misses, nothing drawn inside it could show: the empty
    // mask stands in for a coverage that would weigh every pixel of the box 0.
    if (misses_clip(canvas_, rect)) {
        canvas_.mask = Coverage{};
        return;
    }
    PathBuilder path;
    build_rounded_rect_path(path, rect, radius);
    std::optional<Coverage> coverage =
        fill_polygon(path.edges, canvas_.width, canvas_.height, std::move(spare_mask()));
    // A rectangle that lies off the canvas clips everything away: an empty mask weighs every
    // pixel 0.
    canvas_.mask = coverage ? std::move(*coverage) : Coverage{};
}

void CanvasSurface::clear_clip() {
    // The mask's room serves the thread's next clip.
    if (canvas_.mask && canvas_.mask->values.capacity() > spare_mask().capacity()) {
        spare_mask() = std::move(canvas_.mask->values);
    }
    canvas_.mask.reset();
}

Status CanvasSurface::backdrop(DirectoryArt& art, const BackdropSubject& subject) {
    // Without a clip the backdrop writes every pixel, as the kept copy or the ink under its
    // picture.
    if (canvas_.clip) settle();
    unwritten_ = false;
    return paint_backdrop(canvas_, art, subject);
}

}  // namespace marrowick
