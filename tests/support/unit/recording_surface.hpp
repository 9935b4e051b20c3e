// A directory surface that paints nothing and records every operation the painter asks for, in
// order: each rectangle with its colour, radius and line width, each polyline, each text with
// its box, size, colour, faces and alignment, each picture file, the clips and the backdrop.
// Texts are measured by a fixed rule (an advance per character of a share of the size, plus a
// third of the size, as the canvas pads a text), so that layout rules can be tested without
// fonts; a test may make pictures drawable, or make texts fail.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "panel_art/directory_surface.hpp"

namespace testing_support {

struct SurfaceOp {
    enum class Kind { Fill, Stroke, Polyline, Text, Picture, Clip, Unclip, Backdrop };
    Kind kind = Kind::Fill;
    marrowick::Rect rect;  // Fill, Stroke, Text (its box), Picture, Clip
    uint32_t colour = 0;
    float radius = 0;
    float line_width = 0;
    std::vector<marrowick::Point> points;  // Polyline
    std::string text;                      // Text; Picture: the path
    float size = 0;
    marrowick::TextStyle style;
    marrowick::BackdropSubject subject;  // Backdrop
};

class RecordingSurface final : public marrowick::DirectorySurface {
public:
    RecordingSurface(int32_t width, int32_t height) : width_(width), height_(height) {}

    std::vector<SurfaceOp> ops;
    std::set<std::string> drawable_pictures;  // the paths whose pictures draw
    float advance = 0.5f;                     // a character's width, as a share of the size
    std::optional<std::string> text_failure;  // every text fails with it

    int32_t width() const override { return width_; }
    int32_t height() const override { return height_; }
    void fill(const marrowick::Rect& rect, uint32_t colour, float radius) override;
    void stroke(const marrowick::Rect& rect, uint32_t colour, float radius,
                float line_width) override;
    void polyline(std::span<const marrowick::Point> points, uint32_t colour,
                  float line_width) override;
    marrowick::Status text(const marrowick::Rect& box, std::string_view text, float size,
                           const marrowick::TextStyle& style) override;
    marrowick::Result<float> measure(std::string_view text, bool semibold, bool display,
                                     float size) override;
    marrowick::Result<bool> picture_file(const std::string& path,
                                         const marrowick::Rect& box) override;
    void clip_to_rounded_rect(const marrowick::Rect& rect, float radius) override;
    void clear_clip() override;
    marrowick::Status backdrop(marrowick::DirectoryArt& art,
                               const marrowick::BackdropSubject& subject) override;

    // The texts drawn, in order.
    std::vector<std::string> texts() const;
    // The first text op with exactly this text; none when there is none.
    const SurfaceOp* find_text(std::string_view text) const;
    // Every text op whose text begins with the prefix.
    std::vector<const SurfaceOp*> texts_starting(std::string_view prefix) const;
    // The fills of exactly this colour.
    std::vector<const SurfaceOp*> fills_of(uint32_t colour) const;

private:
    int32_t width_;
    int32_t height_;
};

}  // namespace testing_support
