// The callbacks that the entry hands to the host.
// Threads: a host callback: the host calls each on a thread of its own; `replace_callback_work`
// any thread, before the callbacks it changes are called.
#pragma once

#include <cstdint>

namespace marrowick {

extern "C" {
void on_frame_input(void* context, uint64_t unused_first, uint64_t unused_second);
void on_draw(void* context, const void* overlay_frame, uint64_t unused);
uint8_t on_key(void* context, uint32_t key, uint32_t pressed, uint32_t extra);
uint8_t on_mouse(void* context, uint32_t buttons, uint64_t unused_first, uint64_t unused_second,
                 int32_t wheel);
void on_unload(void* context);
}

// The work that each callback but the unload runs under its panic guard: the input capture's
// bodies, and the hand-over of the overlay frame to the overlay planes.
struct CallbackWork {
    void (*frame_input)();
    void (*draw)(const void* overlay_frame);
    bool (*key)(uint32_t key, uint32_t pressed, uint32_t extra);
    bool (*mouse)(uint32_t buttons, int32_t wheel);
};

// Replaces the callbacks' work (tests drive the real callbacks into a panic this way); null
// gives them their own work back. The table must outlive its use.
void replace_callback_work(const CallbackWork* work);

}  // namespace marrowick
