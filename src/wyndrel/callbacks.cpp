/*
 * Forwards the host's input and draw calls to a table of function pointers, so that the work can
 * be swapped while the functions the host holds stay the same. Each of these callbacks loads the
 * table pointer afresh and runs the work inside a guard with its own description; the unload goes
 * straight to releasing the host.
 */
#include "wyndrel/callbacks.hpp"

#include <atomic>

#include "lib/host.hpp"
#include "wyndrel/input_capture.hpp"
#include "wyndrel/panic_guard.hpp"
#include "wyndrel/planes/overlay_planes.hpp"

namespace marrowick {
namespace {

// Every registered panel goes to the host's overlay canvases.
void present_panels(const void* overlay_frame) {
    present_overlay_planes(*static_cast<const OverlayFrame*>(overlay_frame));
}

constexpr CallbackWork kOwnWork{report_input_capture, present_panels, queue_key_event,
                                queue_mouse_event};

// Holds the table's address, not a copy, and is never null: a null replacement stores the address
// of the own work, so work() dereferences it without a check.
std::atomic<const CallbackWork*> callback_work{&kOwnWork};

const CallbackWork& work() {
    return *callback_work.load(std::memory_order_acquire);
}

}  // namespace

void replace_callback_work(const CallbackWork* replacement) {
    callback_work.store(replacement != nullptr ? replacement : &kOwnWork,
                        std::memory_order_release);
}

extern "C" {

void on_frame_input(void*, uint64_t, uint64_t) {
    run_guarded("the frame's input holds", [] { work().frame_input(); });
}

void on_draw(void*, const void* overlay_frame, uint64_t) {
    run_guarded("drawing the panels", [&] {
        // present_panels dereferences the frame, so a null one must stop here.
        if (overlay_frame != nullptr) work().draw(overlay_frame);
    });
}

uint8_t on_key(void*, uint32_t key, uint32_t pressed, uint32_t extra) {
    return run_guarded("a key", uint8_t{0},
                       [&] { return static_cast<uint8_t>(work().key(key, pressed, extra)); });
}

uint8_t on_mouse(void*, uint32_t buttons, uint64_t, uint64_t, int32_t wheel) {
    return run_guarded("the mouse", uint8_t{0},
                       [&] { return static_cast<uint8_t>(work().mouse(buttons, wheel)); });
}

void on_unload(void*) {
    release_host();
}

}  // extern "C"

}  // namespace marrowick
