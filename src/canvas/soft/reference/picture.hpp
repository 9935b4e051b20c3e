// Pictures as first converted: straight RGBA samples premultiplied into float pixels, scaled
// pixel by pixel through `sample_bilinear` or the area average, then rounded into words. The
// fast decoding must give the same words.
// Threads: any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "canvas/soft/picture.hpp"
#include "canvas/soft/picture_codecs.hpp"

namespace marrowick::reference {

Result<Picture> picture_from_rgba(std::string_view path, const RgbaImage& image, int32_t max_width,
                                  int32_t max_height);

// The bytes decoded to RGBA samples and converted as above.
Result<Picture> decode_picture_bytes(std::string_view path, std::span<const uint8_t> bytes,
                                     int32_t max_width, int32_t max_height);

}  // namespace marrowick::reference
