/*
 * Turns what the host reports about a pad and about keys into XInput-style values and yes-or-no
 * answers. Each read asks for the current host again and checks that the service exists, so a
 * missing one gives no reading or false. The activity check builds on both reads and looks at the
 * pad before a fixed list of keys.
 */
#include "wyndrel/gamepad.hpp"

#include <algorithm>
#include <cmath>

#include "lib/host.hpp"

namespace marrowick {
namespace {

int16_t stick_axis(float value) {
    float limited = std::clamp(value, -1.0f, 1.0f);
    // Converting NaN to an integer is undefined, so it counts as a centred stick. Of the ordinary
    // values, 0.5 scales to 16383.5 and rounds to 16384, and -1 gives -32767.
    if (std::isnan(value)) limited = 0.0f;
    float scaled = std::round(limited * 32767.0f);
    return static_cast<int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

// The upper limit is applied after scaling: 0.5 gives 127.5 and rounds to 128, while 2.0 gives 510
// and ends at 255.
uint8_t trigger(float value) {
    float limited = std::isnan(value) ? 0.0f : std::max(value, 0.0f);
    float scaled = std::round(limited * 255.0f);
    return static_cast<uint8_t>(std::clamp(scaled, 0.0f, 255.0f));
}

uint16_t xinput_buttons(uint16_t host) {
    // Host bit i lands on XInput bit kMap[i]; host bits 14 and 15 are dropped.
    static constexpr int kMap[14] = {4, 5, 12, 13, 14, 15, 0, 1, 2, 3, 8, 9, 6, 7};
    uint16_t out = 0;
    // Host buttons 0x0041 have bits 0 and 6 set, which go to bits 4 and 0 and give 0x0011.
    for (int bit = 0; bit < 14; ++bit) {
        if (host & (1u << bit)) out = static_cast<uint16_t>(out | (1u << kMap[bit]));
    }
    return out;
}

bool ask_key(const HostTable* host, uint32_t key) {
    return host->key_down(static_cast<uint8_t>(key));
}

}  // namespace

std::optional<PadState> read_gamepad() {
    const HostTable* host = current_host();
    if (host == nullptr || host->gamepad == nullptr) return std::nullopt;
    HostPadRecord record{};
    if (!host->gamepad(0, &record)) return std::nullopt;
    PadState pad;
    pad.left_x = stick_axis(record.left_x);
    pad.left_y = stick_axis(record.left_y);
    pad.right_x = stick_axis(record.right_x);
    pad.right_y = stick_axis(record.right_y);
    pad.buttons = xinput_buttons(record.buttons);
    pad.left_trigger = trigger(record.left_trigger);
    pad.right_trigger = trigger(record.right_trigger);
    return pad;
}

bool is_key_down(uint32_t virtual_key) {
    // ask_key keeps only the low byte, so 0x110 would otherwise be asked as 0x10.
    if (virtual_key > 255) return false;
    const HostTable* host = current_host();
    if (host == nullptr || host->key_down == nullptr) return false;
    if (ask_key(host, virtual_key)) return true;
    switch (virtual_key) {
        case 0x10:
            return ask_key(host, 0xA0) || ask_key(host, 0xA1);
        case 0x11:
            return ask_key(host, 0xA2) || ask_key(host, 0xA3);
        case 0x12:
            return ask_key(host, 0xA4) || ask_key(host, 0xA5);
        default:
            return false;
    }
}

bool has_any_input() {
    if (!host_game_active()) return false;
    if (const std::optional<PadState> pad = read_gamepad()) {
        // 9000 of 32767 is about 27 percent of the stick's way; a stick at exactly 9000 still
        // counts as at rest.
        auto moved = [](int16_t axis) { return std::abs(static_cast<int>(axis)) > 9000; };
        if (pad->buttons != 0 || moved(pad->left_x) || moved(pad->left_y) || moved(pad->right_x) ||
            moved(pad->right_y) || pad->left_trigger > 30 || pad->right_trigger > 30) {
            return true;
        }
    }
    static constexpr uint8_t kKeys[] = {0x01, 0x02, 0x09, 0x0D, 0x10, 0x11, 0x12, 0x1B, 0x20,
                                        0x25, 0x26, 0x27, 0x28, 0x41, 0x44, 0x45, 0x46, 0x53};
    return std::any_of(std::begin(kKeys), std::end(kKeys),
                       [](uint8_t key) { return is_key_down(key); });
}

}  // namespace marrowick
