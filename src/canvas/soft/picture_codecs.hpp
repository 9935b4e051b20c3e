// PNG and JPEG bytes to straight RGBA samples, through libpng's simplified API and
// libjpeg-turbo's libjpeg API. Failures are the decoder's own texts (the caller adds the path).
// Threads: any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "lib/result.hpp"

namespace marrowick {

// Pictures larger than this are refused before anything is allocated for their pixels.
inline constexpr int32_t kMaxPictureSide = 16384;
inline constexpr int64_t kMaxPicturePixels = int64_t{1} << 24;

// Straight R, G, B, A bytes, row-major from the top left.
struct RgbaImage {
    std::vector<uint8_t> rgba;
    int32_t width = 0;
    int32_t height = 0;
};

// The refusal of a picture size, or nothing when it may be decoded ("{} by {} pixels is too
// large"). Sizes of 0 are left to the caller.
Status check_picture_size(int64_t width, int64_t height);

// The file's first image with palettes, low bit depths and transparency chunks expanded to
// 8-bit samples and 16-bit samples reduced.
Result<RgbaImage> decode_png(std::span<const uint8_t> bytes);

// Decoded with the decoder's default options. The text "no size" stands for a picture that
// has no width or height.
Result<RgbaImage> decode_jpeg(std::span<const uint8_t> bytes);

// Samples that libpng gave in `format` (its PNG_FORMAT_* flags) to RGBA: gray g gives
// (g, g, g, 255), gray with alpha (g, a) gives (g, g, g, a), RGB gives (r, g, b, 255).
Result<RgbaImage> expand_png_samples(uint32_t format, std::vector<uint8_t> samples, int32_t width,
                                     int32_t height);

// Decoded JPEG samples to RGBA; the channel count is the byte count over width × height:
// 1 gray, 3 RGB, 4 kept as RGBA, any other "{} channels".
Result<RgbaImage> expand_jpeg_samples(std::vector<uint8_t> samples, int32_t width, int32_t height);

}  // namespace marrowick
