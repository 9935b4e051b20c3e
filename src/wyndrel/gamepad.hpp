// The first gamepad and single keys, read through the host.
// Threads: any thread (host services).
#pragma once

#include <cstdint>
#include <optional>

namespace marrowick {

struct PadState {
    int16_t left_x = 0;
    int16_t left_y = 0;
    int16_t right_x = 0;
    int16_t right_y = 0;
    uint16_t buttons = 0;  // XInput button order
    uint8_t left_trigger = 0;
    uint8_t right_trigger = 0;
    bool operator==(const PadState&) const = default;
};

// XInput button bits.
inline constexpr uint16_t kPadUp = 0x0001, kPadDown = 0x0002, kPadLeft = 0x0004, kPadRight = 0x0008,
                          kPadStart = 0x0010, kPadBack = 0x0020, kPadLeftStick = 0x0040,
                          kPadRightStick = 0x0080, kPadLeftShoulder = 0x0100,
                          kPadRightShoulder = 0x0200, kPadA = 0x1000, kPadB = 0x2000,
                          kPadX = 0x4000, kPadY = 0x8000;

// None when there is no host, no gamepad service or no reading.
std::optional<PadState> read_gamepad();

// Whether a key (a virtual-key code) is down; Shift, Ctrl and Alt also when their left or
// right key is.
bool is_key_down(uint32_t virtual_key);

// Whether the player is doing something: a pad in use or one of the usual keys down, while
// the game window is active.
bool has_any_input();

}  // namespace marrowick
