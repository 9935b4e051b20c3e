/*
 * Appends one record to a shared list for each drawing call, so the list keeps the painter's
 * order, and the queries at the end search that list by kind and then by text or colour. Measuring
 * is pure arithmetic and leaves no record. The queries that return pointers point into the list
 * itself, so they hold only until another operation is recorded.
 */
#include "support/unit/recording_surface.hpp"

#include "lib/text.hpp"

namespace testing_support {

using marrowick::Rect;
using Kind = SurfaceOp::Kind;

namespace {

// Fields that the caller does not set keep their defaults. The reference is good only until the
// next add, which may move the vector's storage.
SurfaceOp& add(std::vector<SurfaceOp>& ops, Kind kind) {
    SurfaceOp& op = ops.emplace_back();
    op.kind = kind;
    return op;
}

}  // namespace

void RecordingSurface::fill(const Rect& rect, uint32_t colour, float radius) {
    SurfaceOp& op = add(ops, Kind::Fill);
    op.rect = rect;
    op.colour = colour;
    op.radius = radius;
}

void RecordingSurface::stroke(const Rect& rect, uint32_t colour, float radius, float line_width) {
    SurfaceOp& op = add(ops, Kind::Stroke);
    op.rect = rect;
    op.colour = colour;
    op.radius = radius;
    op.line_width = line_width;
}

void RecordingSurface::polyline(std::span<const marrowick::Point> points, uint32_t colour,
                                float line_width) {
    SurfaceOp& op = add(ops, Kind::Polyline);
    op.points.assign(points.begin(), points.end());
    op.colour = colour;
    op.line_width = line_width;
}

marrowick::Status RecordingSurface::text(const Rect& box, std::string_view text, float size,
                                         const marrowick::TextStyle& style) {
    // The failure is answered before anything is recorded, so a failed text leaves no trace in the
    // list.
    if (text_failure) return marrowick::fail(*text_failure);
    SurfaceOp& op = add(ops, Kind::Text);
    op.rect = box;
    op.colour = style.colour;
    op.text = std::string(text);
    op.size = size;
    op.style = style;
    return {};
}

// Counts code points, not bytes, so a multi-byte character advances the width once. With the
// default advance of 0.5, "abc" at size 12 measures 3 * 0.5 * 12 + 12 / 3 = 22. Empty text
// measures 0, without the padding of a third. The two face flags do not change the width.
marrowick::Result<float> RecordingSurface::measure(std::string_view text, bool, bool, float size) {
    if (text.empty()) return 0.0f;
    size_t characters = 0;
    for (size_t at = 0; at < text.size(); ++characters)
        marrowick::next_code_point(text, at);
    return static_cast<float>(characters) * advance * size + size / 3.0f;
}

marrowick::Result<bool> RecordingSurface::picture_file(const std::string& path, const Rect& box) {
    SurfaceOp& op = add(ops, Kind::Picture);
    op.rect = box;
    op.text = path;
    // The request is recorded whether or not the picture can be drawn; only the answer depends on
    // the set.
    return drawable_pictures.contains(path);
}

void RecordingSurface::clip_to_rounded_rect(const Rect& rect, float radius) {
    SurfaceOp& op = add(ops, Kind::Clip);
    op.rect = rect;
    op.radius = radius;
}

void RecordingSurface::clear_clip() {
    add(ops, Kind::Unclip);
}

marrowick::Status RecordingSurface::backdrop(marrowick::DirectoryArt&,
                                             const marrowick::BackdropSubject& subject) {
    // Only the subject is kept; the art is not touched, and the call succeeds.
    add(ops, Kind::Backdrop).subject = subject;
    return {};
}

std::vector<std::string> RecordingSurface::texts() const {
    std::vector<std::string> out;
    for (const SurfaceOp& op : ops) {
        if (op.kind == Kind::Text) out.push_back(op.text);
    }
    return out;
}

// Compares the whole text and stops at the first match, so a text drawn twice gives the earlier
// record.
const SurfaceOp* RecordingSurface::find_text(std::string_view text) const {
    for (const SurfaceOp& op : ops) {
        if (op.kind == Kind::Text && op.text == text) return &op;
    }
    return nullptr;
}

std::vector<const SurfaceOp*> RecordingSurface::texts_starting(std::string_view prefix) const {
    std::vector<const SurfaceOp*> out;
    for (const SurfaceOp& op : ops) {
        if (op.kind == Kind::Text && op.text.starts_with(prefix)) out.push_back(&op);
    }
    return out;
}

std::vector<const SurfaceOp*> RecordingSurface::fills_of(uint32_t colour) const {
    std::vector<const SurfaceOp*> out;
    for (const SurfaceOp& op : ops) {
        if (op.kind == Kind::Fill && op.colour == colour) out.push_back(&op);
    }
    return out;
}

}  // namespace testing_support
