// Decodes arbitrary bytes as a picture file, scaled to a box taken from the first two bytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "canvas/soft/picture.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int32_t box_w = 1 + data[0] % 96;
    const int32_t box_h = 1 + data[1] % 96;
    auto picture =
        marrowick::decode_picture_bytes("fuzz", std::span(data + 2, size - 2), box_w, box_h);
    if (picture) {
        if (picture->width < 1 || picture->width > box_w || picture->height < 1 ||
            picture->height > box_h ||
            picture->canvas.pixels.size() != size_t(picture->width) * size_t(picture->height)) {
            __builtin_trap();
        }
        // Premultiplied: no colour channel above alpha.
        for (uint32_t p : picture->canvas.pixels) {
            const uint32_t a = p >> 24;
            if (((p >> 16) & 0xFF) > a || ((p >> 8) & 0xFF) > a || (p & 0xFF) > a) __builtin_trap();
        }
    } else if (!picture.error().starts_with("picture fuzz: ")) {
        __builtin_trap();
    }
    return 0;
}
