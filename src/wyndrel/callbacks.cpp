#include "wyndrel/callbacks.hpp"

#include "lib/host.hpp"
#include "wyndrel/input_capture.hpp"
#include "wyndrel/panic_guard.hpp"
#include "wyndrel/planes/overlay_planes.hpp"

namespace marrowick {

extern "C" {

void on_frame_input(void*, uint64_t, uint64_t) {
    run_guarded("the frame's input holds", [] { report_input_capture(); });
}

void on_draw(void*, const void* overlay_frame, uint64_t) {
    run_guarded("drawing the panels", [&] {
        if (overlay_frame == nullptr) return;
        present_overlay_planes(*static_cast<const OverlayFrame*>(overlay_frame));
    });
}

uint8_t on_key(void*, uint32_t key, uint32_t pressed, uint32_t extra) {
    return run_guarded("a key", uint8_t{0},
                       [&] { return static_cast<uint8_t>(queue_key_event(key, pressed, extra)); });
}

uint8_t on_mouse(void*, uint32_t buttons, uint64_t, uint64_t, int32_t wheel) {
    return run_guarded("the mouse", uint8_t{0},
                       [&] { return static_cast<uint8_t>(queue_mouse_event(buttons, wheel)); });
}

void on_unload(void*) {
    release_host();
}

}  // extern "C"

}  // namespace marrowick
