#include "wyndrel/input_capture.hpp"

#include <atomic>
#include <deque>
#include <mutex>
#include <optional>

#include "lib/host.hpp"
#include "lib/once_cell.hpp"

namespace marrowick {
namespace {

struct Capture {
    uint64_t owner = 0;
    CaptureMode mode;
    std::deque<InputEvent> queue;
};

struct InputCapture {
    std::mutex mutex;
    std::optional<Capture> capture;
};

struct ReportedState {
    std::mutex mutex;
    CaptureMode last;
};

InputCapture& input_capture() {
    static auto* state = new InputCapture();
    return *state;
}

ReportedState& reported_state() {
    static auto* state = new ReportedState();
    return *state;
}
std::atomic<uint8_t> remembered_buttons{0};

// A panel may set a mode byte to any non-zero value; the host is told 0 or 1.
CaptureMode as_switches(CaptureMode mode) {
    auto one_or_zero = [](uint8_t byte) { return static_cast<uint8_t>(byte != 0 ? 1 : 0); };
    return {one_or_zero(mode.keyboard), one_or_zero(mode.mouse), one_or_zero(mode.cursor),
            one_or_zero(mode.text)};
}

void append(Capture& capture, InputEvent event) {
    if (capture.queue.size() < kMostQueuedEvents) capture.queue.push_back(event);
}

}  // namespace

InputEvent make_key_event(uint32_t key, uint32_t pressed, uint32_t extra) {
    return static_cast<uint64_t>(InputEventKind::Key) | (uint64_t{key & 0xFF} << 8) |
           (uint64_t{pressed & 0xFF} << 16) | (uint64_t{extra & 0xFFFF} << 32);
}

InputEvent make_button_event(uint8_t button, bool pressed) {
    return static_cast<uint64_t>(InputEventKind::MouseButton) | (uint64_t{button} << 8) |
           (uint64_t{pressed ? 1u : 0u} << 16);
}

InputEvent make_wheel_event(int32_t delta) {
    return static_cast<uint64_t>(InputEventKind::Wheel) |
           (uint64_t{static_cast<uint32_t>(delta)} << 32);
}

bool begin_input_capture(uint64_t owner, CaptureMode mode) {
    InputCapture& state = input_capture();
    std::lock_guard lock(state.mutex);
    if (state.capture && state.capture->owner != owner) return false;
    state.capture = Capture{owner, as_switches(mode), {}};
    return true;
}

void set_input_capture_mode(uint64_t owner, CaptureMode mode) {
    InputCapture& state = input_capture();
    std::lock_guard lock(state.mutex);
    if (state.capture && state.capture->owner == owner) state.capture->mode = as_switches(mode);
}

std::vector<InputEvent> take_input_events(uint64_t owner) {
    InputCapture& state = input_capture();
    std::lock_guard lock(state.mutex);
    if (!state.capture || state.capture->owner != owner) return {};
    std::vector<InputEvent> events(state.capture->queue.begin(), state.capture->queue.end());
    state.capture->queue.clear();
    return events;
}

void end_input_capture(uint64_t owner) {
    InputCapture& state = input_capture();
    std::lock_guard lock(state.mutex);
    if (state.capture && state.capture->owner == owner) state.capture.reset();
}

bool queue_key_event(uint32_t key, uint32_t pressed, uint32_t extra) {
    InputCapture& state = input_capture();
    std::lock_guard lock(state.mutex);
    if (!state.capture || !state.capture->mode.keyboard) return false;
    append(*state.capture, make_key_event(key, pressed, extra));
    return true;
}

bool queue_mouse_event(uint32_t buttons, int32_t wheel) {
    InputCapture& state = input_capture();
    std::lock_guard lock(state.mutex);
    const auto now_held = static_cast<uint8_t>(buttons & 0x07);
    const uint8_t before = remembered_buttons.exchange(now_held);
    if (!state.capture || !state.capture->mode.mouse) return false;
    const uint8_t changed = before ^ now_held;
    for (uint8_t bit = 0; bit < 3; ++bit) {
        if (changed & (1u << bit)) {
            append(*state.capture, make_button_event(bit, (now_held & (1u << bit)) != 0));
        }
    }
    if (wheel != 0) append(*state.capture, make_wheel_event(wheel));
    return true;
}

void report_input_capture() {
    const HostTable* host = current_host();
    if (host == nullptr) return;
    CaptureMode mode;
    {
        InputCapture& state = input_capture();
        std::lock_guard lock(state.mutex);
        if (state.capture) mode = state.capture->mode;
    }
    ReportedState& reported = reported_state();
    std::lock_guard lock(reported.mutex);
    const bool held = mode.keyboard || mode.mouse;
    const bool held_before = reported.last.keyboard || reported.last.mouse;
    if (held != held_before && host->capture_input != nullptr) {
        host->capture_input(host->input_user, held ? 1 : 0);
    }
    if (held && host->capture_flags != nullptr) {
        const auto flags = static_cast<uint8_t>(mode.keyboard | (mode.mouse * 8));
        host->capture_flags(host->input_user, flags, mode.mouse, mode.keyboard);
    }
    if (mode.cursor != reported.last.cursor && host->show_cursor != nullptr) {
        host->show_cursor(host->input_user, mode.cursor);
    }
    if (mode.text != reported.last.text && host->text_input != nullptr) {
        host->text_input(host->text_user, mode.text);
    }
    reported.last = mode;
}

}  // namespace marrowick
