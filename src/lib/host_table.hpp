// The two tables that Wyndrel hands to the entry, mirrored field by field at the host's offsets.
// The host owns and lays out both; the mod reads the host table and fills the callbacks.
// Threads: layouts only; lib/host.hpp and the host bridge say who calls the host's functions.
#pragma once

#include <cstddef>
#include <cstdint>

namespace marrowick {

extern "C" {
using HostLogFn = void (*)(void* user, uint32_t level, const char* text, uint64_t length);
using HostReadMemoryFn = bool (*)(uint64_t address, void* destination, uint64_t length);
using HostThreadBlockFn = void* (*)();
using HostAllocNearFn = void* (*)(const uint8_t* bytes, uint64_t length);
using HostSwitchFn = void (*)(void* user, uint8_t on);
using HostCaptureFlagsFn = void (*)(void* user, uint8_t flags, uint8_t mouse, uint8_t keyboard);
using HostKeyDownFn = bool (*)(uint8_t virtual_key);
using HostGamepadFn = bool (*)(uint32_t pad_index, void* record);
using HostPointerFn = bool (*)(float* x, float* y);
using HostGameActiveFn = bool (*)();
using HostLivePatchFn = bool (*)(void* user, uint64_t address, const uint8_t* old_bytes,
                                 const uint8_t* new_bytes, uint64_t old_length,
                                 uint64_t new_length);
using HostScreenSizeFn = void (*)(void* user, uint32_t* width, uint32_t* height);
using HostTakeTypedFn = uint64_t (*)(void* user, uint32_t* code_points, uint64_t capacity);

using FrameInputCallback = void (*)(void* context, uint64_t unused_first, uint64_t unused_second);
using DrawCallback = void (*)(void* context, const void* overlay_frame, uint64_t unused);
using KeyCallback = uint8_t (*)(void* context, uint32_t key, uint32_t pressed, uint32_t extra);
using MouseCallback = uint8_t (*)(void* context, uint32_t buttons, uint64_t unused_first,
                                  uint64_t unused_second, int32_t wheel);
using UnloadCallback = void (*)(void* context);
}

inline constexpr uint32_t kInterfaceVersion = 1;
inline constexpr uint32_t kHostTableSize = 1104;
inline constexpr uint32_t kCallbacksTableSize = 64;

struct HostTable {
    uint32_t interface_version;  // 0x000
    uint32_t table_size;         // 0x004
    uint64_t image_base;         // 0x008, 0 while no image is mapped
    uint8_t reserved_010[0x18];
    const char* save_folder;      // 0x028
    uint64_t save_folder_length;  // 0x030
    void* log_user;               // 0x038
    HostLogFn log;                // 0x040
    uint8_t reserved_048[0xB0];
    HostReadMemoryFn read_memory;  // 0x0F8
    uint8_t reserved_100[0x20];
    HostThreadBlockFn thread_block;  // 0x120
    uint8_t reserved_128[0x40];
    HostAllocNearFn alloc_near;        // 0x168
    void* input_user;                  // 0x170
    HostSwitchFn capture_input;        // 0x178
    HostCaptureFlagsFn capture_flags;  // 0x180
    HostKeyDownFn key_down;            // 0x188
    HostGamepadFn gamepad;             // 0x190
    uint8_t reserved_198[0x08];
    HostPointerFn pointer_position;  // 0x1A0
    HostSwitchFn show_cursor;        // 0x1A8
    HostGameActiveFn game_active;    // 0x1B0
    uint8_t reserved_1b8[0x108];
    const char* mod_folder;      // 0x2C0
    uint64_t mod_folder_length;  // 0x2C8
    uint8_t reserved_2d0[0x20];
    void* patch_user;  // 0x2F0, for the live patch and the screen size
    uint8_t reserved_2f8[0x20];
    HostLivePatchFn live_patch;    // 0x318
    HostScreenSizeFn screen_size;  // 0x320
    uint8_t reserved_328[0xF0];
    void* text_user;  // 0x418
    uint8_t reserved_420[0x10];
    HostSwitchFn text_input;     // 0x430
    HostTakeTypedFn take_typed;  // 0x438
    uint8_t reserved_440[0x10];
};

static_assert(sizeof(HostTable) == kHostTableSize);
static_assert(offsetof(HostTable, image_base) == 0x008);
static_assert(offsetof(HostTable, save_folder) == 0x028);
static_assert(offsetof(HostTable, save_folder_length) == 0x030);
static_assert(offsetof(HostTable, log_user) == 0x038);
static_assert(offsetof(HostTable, log) == 0x040);
static_assert(offsetof(HostTable, read_memory) == 0x0F8);
static_assert(offsetof(HostTable, thread_block) == 0x120);
static_assert(offsetof(HostTable, alloc_near) == 0x168);
static_assert(offsetof(HostTable, input_user) == 0x170);
static_assert(offsetof(HostTable, capture_input) == 0x178);
static_assert(offsetof(HostTable, capture_flags) == 0x180);
static_assert(offsetof(HostTable, key_down) == 0x188);
static_assert(offsetof(HostTable, gamepad) == 0x190);
static_assert(offsetof(HostTable, pointer_position) == 0x1A0);
static_assert(offsetof(HostTable, show_cursor) == 0x1A8);
static_assert(offsetof(HostTable, game_active) == 0x1B0);
static_assert(offsetof(HostTable, mod_folder) == 0x2C0);
static_assert(offsetof(HostTable, mod_folder_length) == 0x2C8);
static_assert(offsetof(HostTable, patch_user) == 0x2F0);
static_assert(offsetof(HostTable, live_patch) == 0x318);
static_assert(offsetof(HostTable, screen_size) == 0x320);
static_assert(offsetof(HostTable, text_user) == 0x418);
static_assert(offsetof(HostTable, text_input) == 0x430);
static_assert(offsetof(HostTable, take_typed) == 0x438);

struct HostCallbacks {
    uint32_t size;  // 0x00, written by the host
    uint32_t reserved_04;
    uint64_t empty_08;                  // 0x08, left 0
    FrameInputCallback on_frame_input;  // 0x10
    DrawCallback on_draw;               // 0x18
    KeyCallback on_key;                 // 0x20
    MouseCallback on_mouse;             // 0x28
    uint64_t empty_30;                  // 0x30, left 0
    UnloadCallback on_unload;           // 0x38
};

static_assert(sizeof(HostCallbacks) == kCallbacksTableSize);
static_assert(offsetof(HostCallbacks, empty_08) == 0x08);
static_assert(offsetof(HostCallbacks, on_frame_input) == 0x10);
static_assert(offsetof(HostCallbacks, on_draw) == 0x18);
static_assert(offsetof(HostCallbacks, on_key) == 0x20);
static_assert(offsetof(HostCallbacks, on_mouse) == 0x28);
static_assert(offsetof(HostCallbacks, empty_30) == 0x30);
static_assert(offsetof(HostCallbacks, on_unload) == 0x38);

// The gamepad record that the host fills: 16-bit buttons, then six 32-bit floats.
struct HostPadRecord {
    uint16_t buttons;
    uint16_t padding;
    float left_trigger;
    float right_trigger;
    float left_x;
    float left_y;
    float right_x;
    float right_y;
};
static_assert(sizeof(HostPadRecord) == 28);

}  // namespace marrowick
