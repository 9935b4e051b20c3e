// The callbacks that the entry hands to the host.
// Threads: a host callback: the host calls each on a thread of its own.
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

}  // namespace marrowick
