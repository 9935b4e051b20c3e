// The overlay's hold on keyboard and mouse input: one panel at a time captures input, the
// host's key and mouse callbacks queue events for it, and once a frame the host is told which
// input the overlay holds.
// Threads: each function says its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace marrowick {

// One event packed little-endian: byte 0 the kind (0 key, 1 mouse button, 2 wheel), byte 1
// the key code or button, byte 2 the pressed flag, bytes 4 and 5 a key's extra value; a
// wheel event carries its signed delta in bytes 4 to 7.
using InputEvent = uint64_t;

enum class InputEventKind : uint8_t { Key = 0, MouseButton = 1, Wheel = 2 };

// Any thread.
InputEvent make_key_event(uint32_t key, uint32_t pressed, uint32_t extra);
InputEvent make_button_event(uint8_t button, bool pressed);
InputEvent make_wheel_event(int32_t delta);

// The host reports the wheel in units of 120 a notch, as the platform of its virtual-key codes
// does; a finer wheel reports less. The notches of a delta (truncated towards zero), at least
// one for any delta but 0. Any thread.
inline constexpr int32_t kWheelDeltaPerNotch = 120;
int32_t wheel_notches(int32_t delta);

// Each byte is a switch: 0 off, any other value on.
struct CaptureMode {
    uint8_t keyboard = 0;
    uint8_t mouse = 0;
    uint8_t cursor = 0;
    uint8_t text = 0;
    bool operator==(const CaptureMode&) const = default;
};

inline constexpr size_t kMostQueuedEvents = 256;

// The panel's side, any thread (a painter or the tick that runs the panel): a panel (by its
// id) takes the capture when no other holds it, changes its mode, takes its queued events and
// gives the capture back.
bool begin_input_capture(uint64_t owner, CaptureMode mode);
void set_input_capture_mode(uint64_t owner, CaptureMode mode);
std::vector<InputEvent> take_input_events(uint64_t owner);
void end_input_capture(uint64_t owner);

// The mouse buttons as the mouse callback last reported them (bit 0 left, bit 1 right, bit 2
// middle), whoever holds the capture. Any thread.
uint8_t held_mouse_buttons();

// The bodies of the host's key, mouse and frame-input callbacks: host callbacks only.
bool queue_key_event(uint32_t key, uint32_t pressed, uint32_t extra);
bool queue_mouse_event(uint32_t buttons, int32_t wheel);
// Tells the host what changed since the last report. The host's services are called outside
// every lock, so a host may call the frame-input callback again from inside one of them; the
// host hears the reports in the order they were made.
void report_input_capture();

}  // namespace marrowick
