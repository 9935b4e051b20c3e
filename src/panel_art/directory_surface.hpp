// What the directory paints on: a surface of the screen's size with the few operations that its
// pages use (rounded boxes and their outlines, polylines, one-line texts and their widths,
// picture files, a rounded clip and the backdrop), so that one painting goes either into pixels
// (`CanvasSurface`) or into a record of everything it asked for (the tests' recording surface).
// Every rectangle is in pixels and every colour a straight 0xAARRGGBB value.
// Threads: a painter (the directory's panel thread); a surface belongs to the thread that
// paints on it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "canvas/soft/canvas.hpp"
#include "canvas/soft/point.hpp"
#include "canvas/soft/rect.hpp"
#include "language/text_drawing.hpp"
#include "lib/result.hpp"
#include "property_rows/property.hpp"

namespace marrowick {

struct DirectoryArt;

// Which backdrop a frame stands on: a listing's (by its key) or the general one.
struct BackdropSubject {
    bool listing = false;
    PropertyKey key = 0;
    friend bool operator==(const BackdropSubject&, const BackdropSubject&) = default;
};

class DirectorySurface {
public:
    virtual ~DirectorySurface() = default;

    virtual int32_t width() const = 0;
    virtual int32_t height() const = 0;

    // A filled rounded rectangle; nothing when its width or height is not positive.
    virtual void fill(const Rect& rect, uint32_t colour, float radius) = 0;
    // A rounded rectangle beneath another (a card's shadow and the card): the two fills one after
    // the other, which a surface may paint in one go.
    virtual void fill_shadowed(const Rect& shadow, uint32_t shadow_colour, float shadow_radius,
                               const Rect& rect, uint32_t colour, float radius) {
        fill(shadow, shadow_colour, shadow_radius);
        fill(rect, colour, radius);
    }
    // The ring between the rounded rectangle and the one inset by the line width.
    virtual void stroke(const Rect& rect, uint32_t colour, float radius, float line_width) = 0;
    // A line of the width through the points, segment by segment.
    virtual void polyline(std::span<const Point> points, uint32_t colour, float line_width) = 0;
    // One line of text in the box (`draw_text`), and the width it needs (`measure_text`).
    virtual Status text(const Rect& box, std::string_view text, float size,
                        const TextStyle& style) = 0;
    virtual Result<float> measure(std::string_view text, bool semibold, bool display,
                                  float size) = 0;
    // A picture file centred in the box: whether it was drawn, or its decoding failure.
    virtual Result<bool> picture_file(const std::string& path, const Rect& box) = 0;
    // Everything drawn until `clear_clip` is weighted by the rounded rectangle's coverage.
    virtual void clip_to_rounded_rect(const Rect& rect, float radius) = 0;
    virtual void clear_clip() = 0;
    // Fills the whole surface with the subject's backdrop (panel_art/directory_art.hpp).
    virtual Status backdrop(DirectoryArt& art, const BackdropSubject& subject) = 0;
};

// The surface of a canvas: every operation paints its pixels.
class CanvasSurface final : public DirectorySurface {
public:
    explicit CanvasSurface(Canvas& canvas) : canvas_(canvas) {}

    // A canvas whose words are unset (`make_canvas_for_overwrite`), taken as transparent: its
    // first fill paints over transparency and writes every pixel, and any other first
    // operation, or the surface's end, clears it first.
    struct Unwritten {};
    CanvasSurface(Canvas& canvas, Unwritten) : canvas_(canvas), unwritten_(true) {}
    ~CanvasSurface() override { settle(); }
    CanvasSurface(const CanvasSurface&) = delete;
    CanvasSurface& operator=(const CanvasSurface&) = delete;

    int32_t width() const override { return canvas_.width; }
    int32_t height() const override { return canvas_.height; }
    void fill(const Rect& rect, uint32_t colour, float radius) override;
    void fill_shadowed(const Rect& shadow, uint32_t shadow_colour, float shadow_radius,
                       const Rect& rect, uint32_t colour, float radius) override;
    void stroke(const Rect& rect, uint32_t colour, float radius, float line_width) override;
    void polyline(std::span<const Point> points, uint32_t colour, float line_width) override;
    Status text(const Rect& box, std::string_view text, float size,
                const TextStyle& style) override;
    Result<float> measure(std::string_view text, bool semibold, bool display, float size) override;
    Result<bool> picture_file(const std::string& path, const Rect& box) override;
    void clip_to_rounded_rect(const Rect& rect, float radius) override;
    void clear_clip() override;
    Status backdrop(DirectoryArt& art, const BackdropSubject& subject) override;

    // The canvas, cleared first when nothing was painted on it yet.
    Canvas& canvas() {
        settle();
        return canvas_;
    }

private:
    // Clears an unwritten canvas.
    void settle();

    Canvas& canvas_;
    bool unwritten_ = false;
};

}  // namespace marrowick
