// A PNG or JPEG picture decoded into the canvas's premultiplied pixels and scaled to fit a
// box. Every failure is a text "picture {path}: {message}".
// Threads: any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "canvas/soft/canvas.hpp"
#include "canvas/soft/float_pixel.hpp"
#include "lib/result.hpp"

namespace marrowick {

struct Picture {
    Canvas canvas;  // the scaled picture, without a mask
    int32_t width = 0;
    int32_t height = 0;
};

// "picture {}: {}" with the path and the message.
std::string format_picture_error(std::string_view path, std::string_view message);

// Reads the file and decodes it, scaled to fit the largest width and height.
Result<Picture> decode_picture(const std::string& path, int32_t max_width, int32_t max_height);

// The same for the bytes of a file; `path` only names it in error texts.
Result<Picture> decode_picture_bytes(std::string_view path, std::span<const uint8_t> bytes,
                                     int32_t max_width, int32_t max_height);

// The size a picture of width × height takes in the box: scaled by the smaller of the two
// ratios (a NaN one ignored), each side rounded and at least 1.
struct PictureSize {
    int32_t width = 0;
    int32_t height = 0;
};
PictureSize fitted_picture_size(int32_t width, int32_t height, int32_t max_width,
                                int32_t max_height);

// The picture's words as float pixels (each byte of each word as a float).
std::vector<FloatPixel> picture_float_pixels(const Picture& picture);

}  // namespace marrowick
