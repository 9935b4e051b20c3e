/*
 * Turns painted canvases into shared, constant frames and gives them to the panel registry only
 * when something changed. Taking a canvas or changing the opacity just clears `handed_over_`, so
 * several changes before one `publish` cost a single `set_panel`.
 */
#include "painters/painter_panel.hpp"

#include <memory>

#include "wyndrel/planes/panel_registry.hpp"

namespace marrowick {

namespace {

bool holds_its_pixels(const Canvas& canvas) {
    // A negative side counts as 0; cast straight to `size_t` it would wrap to a huge number.
    const size_t width = canvas.width > 0 ? static_cast<size_t>(canvas.width) : 0;
    const size_t height = canvas.height > 0 ? static_cast<size_t>(canvas.height) : 0;
    return canvas.pixels.size() == width * height;
}

}  // namespace

Status PainterPanel::take_canvas(const Canvas& canvas, int32_t x, int32_t y, int32_t block_width,
                                 int32_t block_height) {
    if (!holds_its_pixels(canvas)) return fail("incorrect pixel count");
    frame_ = std::make_shared<const PanelFrame>(make_panel_frame(
        x, y, canvas.width, canvas.height, canvas.pixels, block_width, block_height));
    handed_over_ = false;
    return {};
}

Status PainterPanel::take_canvas_part(const Canvas& canvas, const PixelBox& changed) {
    if (!holds_its_pixels(canvas)) return fail("incorrect pixel count");
    if (!frame_ || frame_->width != canvas.width || frame_->height != canvas.height ||
        !is_well_formed(*frame_)) {
        return take_canvas(canvas, 0, 0);
    }
    // On a canvas 100 wide, changed columns 90 to 120 are cut to x 90, width 10. An empty result
    // leaves `handed_over_` alone, so it causes no new hand-over.
    const PixelBox inside = intersect(changed, {0, 0, canvas.width, canvas.height});
    if (inside.empty()) return {};
    frame_ = std::make_shared<const PanelFrame>(
        remake_panel_frame(*frame_, canvas.pixels,
                           {inside.x0, inside.y0, inside.x1 - inside.x0, inside.y1 - inside.y0}));
    handed_over_ = false;
    return {};
}

void PainterPanel::set_opacity(uint8_t opacity) {
    if (opacity == opacity_) return;
    opacity_ = opacity;
    handed_over_ = false;
}

void PainterPanel::publish() {
    if (!frame_ || (handed_over_ && registered_)) return;
    set_panel(id_, frame_, opacity_);
    handed_over_ = true;
    registered_ = true;
}

void PainterPanel::take_off() {
    if (!registered_) return;
    remove_panel(id_);
    // `handed_over_` keeps its value: clearing `registered_` is enough to make the next `publish`
    // call `set_panel`.
    registered_ = false;
}

}  // namespace marrowick
