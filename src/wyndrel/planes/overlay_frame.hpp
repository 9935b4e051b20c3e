// The record that Wyndrel hands to the draw callback once per overlay frame, mirrored at the
// host's byte offsets: the overlay's size, a value to pass back, and the four canvas functions
// of the host's overlay. The host owns and lays it out; the mod reads these fields and no
// other. A function the host does not offer is null.
// Threads: a layout only; the draw callback reads it on the host's draw thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace marrowick {

extern "C" {
// A new canvas of that size; handle 0 means the host refused.
using CreateCanvasFn = uint32_t (*)(uint64_t user_data, uint32_t width, uint32_t height);
// Straight RGBA rows, top to bottom, copied into the canvas; 0 means refused.
using UploadCanvasFn = int32_t (*)(uint64_t user_data, uint32_t handle, const uint8_t* pixels,
                                   uint64_t byte_count, uint32_t stride);
// Draws the canvas in this overlay frame at (x, y) with that size, the colour factors and the
// alpha; 0 means refused.
using DrawCanvasFn = int32_t (*)(uint64_t user_data, uint32_t handle, float x, float y, float width,
                                 float height, float red, float green, float blue, float alpha);
using ReleaseCanvasFn = void (*)(uint64_t user_data, uint32_t handle);
}

struct OverlayFrame {
    uint8_t reserved_00[8];
    uint64_t user_data;  // 8
    float width;         // 16
    float height;        // 20
    uint8_t reserved_18[64];
    CreateCanvasFn create_canvas;    // 88
    UploadCanvasFn upload_canvas;    // 96
    DrawCanvasFn draw_canvas;        // 104
    ReleaseCanvasFn release_canvas;  // 112
};

static_assert(offsetof(OverlayFrame, user_data) == 8);
static_assert(offsetof(OverlayFrame, width) == 16);
static_assert(offsetof(OverlayFrame, height) == 20);
static_assert(offsetof(OverlayFrame, create_canvas) == 88);
static_assert(offsetof(OverlayFrame, upload_canvas) == 96);
static_assert(offsetof(OverlayFrame, draw_canvas) == 104);
static_assert(offsetof(OverlayFrame, release_canvas) == 112);
static_assert(sizeof(OverlayFrame) == 120);

}  // namespace marrowick
