// Text fitted into a box on a canvas: measured, shrunk to as little as 75 % of its size when
// the box is narrow, then cut with "…" when it still does not fit.
// Threads: any thread (the painters), each canvas drawn by one thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "canvas/soft/canvas.hpp"
#include "canvas/soft/rect.hpp"
#include "canvas/soft/text_shaping.hpp"
#include "lib/result.hpp"

namespace marrowick {

enum class TextAlign : uint8_t { Left = 0, Centre = 1, Right = 2 };

struct TextStyle {
    uint32_t colour = 0xFFFFFFFF;  // straight 0xAARRGGBB
    TextAlign align = TextAlign::Left;
    bool display = false;   // the display face first
    bool semibold = false;  // the semibold face before the regular one
};

// The width that `draw_text` needs for the text at `size`: the shaped width plus a sixth of
// the size of padding on each side; 0 for an empty text.
Result<float> measure_text(std::string_view text, bool semibold, bool display, float size);

// What `draw_text` draws for a box width: the size after shrinking, the text after cutting
// and its shape, and the padding on each side.
struct FittedText {
    float size = 0;
    float padding = 0;
    std::string text;
    ShapedText shaped;
};
Result<FittedText> fit_text(std::string_view text, float box_width, bool semibold, bool display,
                            float size);

// Where a fitted text starts in the box: the pen after the padding (left), centred, or ending
// at the padding (right); the baseline centring the line, raised by a tenth of the size.
struct TextPlace {
    float pen = 0;
    float baseline = 0;
};
inline TextPlace place_text(const FittedText& fitted, const Rect& box, TextAlign align) {
    const ShapedText& shaped = fitted.shaped;
    float pen = box.x + fitted.padding;
    if (align == TextAlign::Centre) {
        pen = box.x + (box.w - shaped.width) * 0.5f;
    } else if (align == TextAlign::Right) {
        pen = box.x + box.w - fitted.padding - shaped.width;
    }
    const float baseline = box.y + (box.h + shaped.ascent + shaped.descent) * 0.5f;
    return {pen, baseline - fitted.size / 10.0f};
}

// Draws the text into the box in the style's faces, centred vertically and aligned by the style.
// An empty text or a box without positive width and height draws nothing.
Status draw_text(Canvas& canvas, const Rect& box, std::string_view text, float size,
                 const TextStyle& style);

}  // namespace marrowick
