/*
 * Lets one owner at a time take over keyboard and mouse input, and tells the host what is
 * captured. The key and mouse handlers pack events into the owner's bounded queue and answer
 * whether the input was taken; the owner drains the queue with take_input_events.
 * report_input_capture compares the wanted mode with the last one reported and lists the calls to
 * make. The capture and the reported state have separate mutexes that are never held together, and
 * the host's services are called with neither held.
 */
#include "wyndrel/input_capture.hpp"

#include <array>
#include <atomic>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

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

// One call of the host's capture services that a report decided on.
struct HostCaptureCall {
    enum class Service : uint8_t { Capture, Flags, Cursor, Text };
    Service service;
    std::array<uint8_t, 3> values;
};

// The host is called outside the lock, since a host may call the frame-input callback again
// from inside one of its services. The calls wait in `pending` in the order the reports made
// them; the report that finds no delivery going on delivers them all, its own and those of
// reports made meanwhile (from inside a host service or on another thread).
struct ReportedState {
    std::mutex mutex;
    CaptureMode last;
    std::vector<HostCaptureCall> pending;  // kept between frames: no allocation once warm
    size_t delivered = 0;
    bool delivering = false;
};

InputCapture& input_capture() {
    static auto* state = new InputCapture();
    return *state;
}

ReportedState& reported_state() {
    static auto* state = new ReportedState();
    return *state;
}
// The buttons of the last mouse callback, kept up to date without a capture too, so that a new
// capture gets only later changes as events.
std::atomic<uint8_t> remembered_buttons{0};

// A panel may set a mode byte to any non-zero value; the host is told 0 or 1.
CaptureMode as_switches(CaptureMode mode) {
    auto one_or_zero = [](uint8_t byte) { return static_cast<uint8_t>(byte != 0 ? 1 : 0); };
    return {one_or_zero(mode.keyboard), one_or_zero(mode.mouse), one_or_zero(mode.cursor),
            one_or_zero(mode.text)};
}

// A full queue drops the new event and keeps the older ones; the callers still answer that the
// input was taken.
void append(Capture& capture, InputEvent event) {
    if (capture.queue.size() < kMostQueuedEvents) capture.queue.push_back(event);
}

// Each service is looked up anew: the host may have unloaded the mod meanwhile.
void call_host(const HostCaptureCall& call) {
    const HostTable* host = current_host();
    if (host == nullptr) return;
    const auto& v = call.values;
    switch (call.service) {
        case HostCaptureCall::Service::Capture:
            if (host->capture_input != nullptr) host->capture_input(host->input_user, v[0]);
            break;
        case HostCaptureCall::Service::Flags:
            if (host->capture_flags != nullptr) {
                host->capture_flags(host->input_user, v[0], v[1], v[2]);
            }
            break;
        case HostCaptureCall::Service::Cursor:
            if (host->show_cursor != nullptr) host->show_cursor(host->input_user, v[0]);
            break;
        case HostCaptureCall::Service::Text:
            if (host->text_input != nullptr) host->text_input(host->text_user, v[0]);
            break;
    }
}

}  // namespace

// The kind sits at the bottom, the key from bit 8, pressed from bit 16 and extra from bit 32. Key
// 0x41 with pressed 1 and extra 0 adds 0x14100 to the kind. The masks keep an oversized value out
// of the neighbouring fields.
InputEvent make_key_event(uint32_t key, uint32_t pressed, uint32_t extra) {
    return static_cast<uint64_t>(InputEventKind::Key) | (uint64_t{key & 0xFF} << 8) |
           (uint64_t{pressed & 0xFF} << 16) | (uint64_t{extra & 0xFFFF} << 32);
}

InputEvent make_button_event(uint8_t button, bool pressed) {
    return static_cast<uint64_t>(InputEventKind::MouseButton) | (uint64_t{button} << 8) |
           (uint64_t{pressed ? 1u : 0u} << 16);
}

InputEvent make_wheel_event(int32_t delta) {
    // The delta's 32 bits go to the upper half in two's complement: -120 is stored there as
    // 0xFFFFFF88, and a cast back to int32_t returns it.
    return static_cast<uint64_t>(InputEventKind::Wheel) |
           (uint64_t{static_cast<uint32_t>(delta)} << 32);
}

int32_t wheel_notches(int32_t delta) {
    const int32_t notches = delta / kWheelDeltaPerNotch;
    // Division drops the remainder, so a turn smaller than a notch would be lost; it counts as one
    // notch in its direction.
    if (notches != 0 || delta == 0) return notches;
    return delta > 0 ? 1 : -1;
}

bool begin_input_capture(uint64_t owner, CaptureMode mode) {
    InputCapture& state = input_capture();
    std::lock_guard lock(state.mutex);
    if (state.capture && state.capture->owner != owner) return false;
    // The same owner may begin again: that sets the new mode and drops the events still queued.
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

uint8_t held_mouse_buttons() {
    return remembered_buttons.load();
}

bool queue_mouse_event(uint32_t buttons, int32_t wheel) {
    InputCapture& state = input_capture();
    std::lock_guard lock(state.mutex);
    const auto now_held = static_cast<uint8_t>(buttons & 0x07);
    const uint8_t before = remembered_buttons.exchange(now_held);
    if (!state.capture || !state.capture->mode.mouse) return false;
    // From 0b001 to 0b100 the difference is 0b101: a release of bit 0 and a press of bit 2 are
    // queued, and bit 1 gives nothing.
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
    if (current_host() == nullptr) return;
    CaptureMode mode;
    {
        InputCapture& state = input_capture();
        std::lock_guard lock(state.mutex);
        if (state.capture) mode = state.capture->mode;
    }
    using Service = HostCaptureCall::Service;
    ReportedState& reported = reported_state();
    {
        std::lock_guard lock(reported.mutex);
        const bool held = mode.keyboard || mode.mouse;
        const bool held_before = reported.last.keyboard || reported.last.mouse;
        if (held != held_before) {
            reported.pending.push_back({Service::Capture, {static_cast<uint8_t>(held ? 1 : 0)}});
        }
        // Listed at every report while something is held, unlike the other calls, which need a
        // change. Both modes are 0 or 1 here, so keyboard and mouse together give 1 + 8 = 9.
        if (held) {
            const auto flags = static_cast<uint8_t>(mode.keyboard | (mode.mouse * 8));
            reported.pending.push_back({Service::Flags, {flags, mode.mouse, mode.keyboard}});
        }
        if (mode.cursor != reported.last.cursor) {
            reported.pending.push_back({Service::Cursor, {mode.cursor}});
        }
        if (mode.text != reported.last.text)
            reported.pending.push_back({Service::Text, {mode.text}});
        // Updated when the calls are listed, not when they are delivered, so a report made
        // meanwhile compares with this mode and does not list the same change twice.
        reported.last = mode;
        if (reported.delivering) return;
        reported.delivering = true;
    }
    while (true) {
        HostCaptureCall call;
        {
            std::lock_guard lock(reported.mutex);
            // The end of the list is found and the delivery marked as over under one lock. A
            // report thus comes either before, and its calls are delivered here, or after, and it
            // delivers its own.
            if (reported.delivered == reported.pending.size()) {
                reported.pending.clear();
                reported.delivered = 0;
                reported.delivering = false;
                return;
            }
            // Copied out, since a report made during the call may grow the list and move its
            // entries.
            call = reported.pending[reported.delivered++];
        }
        call_host(call);
    }
}

}  // namespace marrowick
