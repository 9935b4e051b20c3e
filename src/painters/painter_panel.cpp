#include "painters/painter_panel.hpp"

#include <memory>

#include "wyndrel/planes/panel_registry.hpp"

namespace marrowick {

Status PainterPanel::take_canvas(const Canvas& canvas, int32_t x, int32_t y) {
    const size_t width = canvas.width > 0 ? static_cast<size_t>(canvas.width) : 0;
    const size_t height = canvas.height > 0 ? static_cast<size_t>(canvas.height) : 0;
    if (canvas.pixels.size() != width * height) return fail("incorrect pixel count");
    frame_ = std::make_shared<const PanelFrame>(
        make_panel_frame(x, y, canvas.width, canvas.height, canvas.pixels));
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
    registered_ = false;
}

}  // namespace marrowick
