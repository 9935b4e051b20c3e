#include "panel_art/directory_surface.hpp"

#include <cmath>
#include <utility>

#include "canvas/soft/path_builder.hpp"
#include "canvas/soft/picture_drawing.hpp"
#include "canvas/soft/raster.hpp"
#include "canvas/soft/rounded_rect_path.hpp"
#include "canvas/soft/shapes.hpp"
#include "panel_art/directory_art.hpp"

namespace marrowick {

// A shape that lies inside its rectangle is not even outlined where the canvas's clip misses it.
void CanvasSurface::fill(const Rect& rect, uint32_t colour, float radius) {
    if (misses_clip(canvas_, rect)) return;
    fill_rounded_rect(canvas_, rect, colour, radius);
}

void CanvasSurface::stroke(const Rect& rect, uint32_t colour, float radius, float line_width) {
    if (misses_clip(canvas_, rect)) return;
    stroke_rounded_rect(canvas_, rect, colour, radius, line_width);
}

void CanvasSurface::polyline(std::span<const Point> points, uint32_t colour, float line_width) {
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
    return draw_text(canvas_, box, text, size, style);
}

Result<float> CanvasSurface::measure(std::string_view text, bool semibold, bool display,
                                     float size) {
    return measure_text(text, semibold, display, size);
}

Result<bool> CanvasSurface::picture_file(const std::string& path, const Rect& box) {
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
    std::optional<Coverage> coverage = fill_polygon(path.edges, canvas_.width, canvas_.height);
    // A rectangle that lies off the canvas clips everything away: an empty mask weighs every
    // pixel 0.
    canvas_.mask = coverage ? std::move(*coverage) : Coverage{};
}

void CanvasSurface::clear_clip() {
    canvas_.mask.reset();
}

Status CanvasSurface::backdrop(DirectoryArt& art, const BackdropSubject& subject) {
    return paint_backdrop(canvas_, art, subject);
}

}  // namespace marrowick
