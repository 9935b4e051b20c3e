#include "directory/paint/directory_painting.hpp"

#include <algorithm>
#include <cmath>

#include "canvas/soft/shapes.hpp"

namespace marrowick {
namespace {

constexpr uint32_t kCream = 0xFFFFF2D8;
constexpr uint32_t kHairline = 0x32FFF2D8;

constexpr Rect kBackControl{96, 959, 206, 70};
constexpr Rect kResumeHint{1656, 68, 178, 65};

}  // namespace

Rect LayoutFrame::to_pixels(const Rect& layout) const {
    return {layout.x * scale + offset_x, layout.y * scale + offset_y, layout.w * scale,
            layout.h * scale};
}

LayoutFrame layout_frame(int32_t width, int32_t height) {
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    float scale = std::min(w / 1920.0f, h / 1080.0f);
    if (std::isnan(scale)) scale = w / 1920.0f;
    return {scale, (w - 1920.0f * scale) / 2, (h - 1080.0f * scale) / 2};
}

Result<PaintedDirectory> paint_directory(const DirectoryRecords&, const DirectoryView& view,
                                         const DirectoryAction& hover, int32_t width,
                                         int32_t height, DirectoryArt&) {
    Result<Canvas> made = make_canvas(width, height);
    if (!made) return fail(made.error());
    PaintedDirectory painted{std::move(*made), {}};
    Canvas& canvas = painted.canvas;
    std::fill(canvas.pixels.begin(), canvas.pixels.end(), kDirectoryInk);
    const LayoutFrame frame = layout_frame(width, height);

    const DirectoryAction back = make_action(action::kBack);
    const Rect back_rect = frame.to_pixels(kBackControl);
    const bool back_lit = view.focus == back || hover.kind == action::kBack;
    fill_rounded_rect(canvas, back_rect, back_lit ? kCream : 0xFF23182C, 10 * frame.scale);
    stroke_rounded_rect(canvas, back_rect, kHairline, 10 * frame.scale,
                        std::max(1.0f, 2 * frame.scale));
    painted.hit_regions.push_back({back_rect, back});

    if (!view.gamepad) {
        const Rect resume_rect = frame.to_pixels(kResumeHint);
        if (hover.kind == action::kResume) {
            fill_rounded_rect(canvas, resume_rect, kCream, 9 * frame.scale);
        }
        painted.hit_regions.push_back({resume_rect, make_action(action::kResume)});
    }
    return painted;
}

}  // namespace marrowick
