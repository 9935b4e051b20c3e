/*
 * Traces a rounded rectangle as short straight edges: `rounded_corners` settles the radius and
 * step count, and the path builder receives each corner's arc points in turn.
 */
#include "canvas/soft/rounded_rect_path.hpp"

#include <cmath>

namespace marrowick {

RoundedCorners rounded_corners(const Rect& rect, float radius) {
    // fmin and fmax pass over a NaN operand.
    float side = std::fmax(std::fmin(rect.w, rect.h), 0.02f);
    // The shorter side is applied last and wins. A 100 by 40 box with radius 30 gets diameter 40,
    // radius 20 and 30 segments.
    float diameter = std::fmin(std::fmax(radius * 2.0f, 0.02f), side);
    float r = diameter * 0.5f;
    float segments = std::fmin(std::fmax(std::ceil(1.5f * r), 2.0f), 32.0f);
    return {r, static_cast<int>(segments)};
}

void build_rounded_rect_path(PathBuilder& builder, const Rect& rect, float radius) {
    const RoundedCorners corners = rounded_corners(rect, radius);
    const float r = corners.radius;
    const int n = corners.segments;
    struct Corner {
        float cx;
        float cy;
        float base;  // degrees
    };
    // With y downwards, 180 degrees points left and 270 up, so this order runs clockwise.
    const Corner visits[4] = {
        {rect.x + r, rect.y + r, 180.0f},
        {rect.x + rect.w - r, rect.y + r, 270.0f},
        {rect.x + rect.w - r, rect.y + rect.h - r, 0.0f},
        {rect.x + r, rect.y + rect.h - r, 90.0f},
    };
    for (const Corner& corner : visits) {
        // Both arc ends are emitted; the sides are the joins between corners.
        for (int i = 0; i <= n; ++i) {
            float angle = (static_cast<float>(i) * 90.0f) / static_cast<float>(n) + corner.base;
            float radians = angle * 0.017453292f;
            line_to(builder,
                    {corner.cx + r * std::cos(radians), corner.cy + r * std::sin(radians)});
        }
    }
    close_path(builder);
}

}  // namespace marrowick
