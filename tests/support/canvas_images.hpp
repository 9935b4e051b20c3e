// Pictures made and read back in the canvas tests: PNG through libpng's simplified API, JPEG
// through TurboJPEG.
#pragma once

#include <png.h>
#include <turbojpeg.h>

#include <cstdint>
#include <string>
#include <vector>

#include "canvas/soft/canvas.hpp"

namespace canvas_test {

// An image in libpng's simplified format (PNG_FORMAT_*), `channels` bytes a pixel.
inline std::string encode_png(const std::vector<uint8_t>& samples, int width, int height,
                              uint32_t format, const std::vector<uint8_t>& colormap = {},
                              int colormap_entries = 0) {
    // The zeroed struct matters: libpng expects its opaque pointer to be null and the version to
    // be set before the first call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format;
    image.colormap_entries = static_cast<png_uint_32>(colormap_entries);
    png_alloc_size_t size = 0;
    const void* map = colormap.empty() ? nullptr : colormap.data();
    // With a null buffer libpng writes nothing and only stores the needed byte count in size. The
    // row stride of 0 tells it that rows are packed without gaps.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, samples.data(), 0, map)) return {};
    std::string bytes(size, '\0');
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, samples.data(), 0, map)) {
        return {};
    }
    // The second call stores the length really written, so the text is cut to it.
    bytes.resize(size);
    return bytes;
}

inline std::string encode_rgba_png(const std::vector<uint8_t>& rgba, int width, int height) {
    return encode_png(rgba, width, height, PNG_FORMAT_RGBA);
}

// TurboJPEG pixel format and subsampling; quality 100.
inline std::string encode_jpeg(const std::vector<uint8_t>& samples, int width, int height,
                               int pixel_format, int subsampling = TJSAMP_444) {
    tjhandle handle = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    std::string bytes;
    // A null out makes TurboJPEG allocate the buffer itself, which is why it is released with
    // tjFree. The pitch of 0 means packed rows. On failure the result stays empty.
    if (tjCompress2(handle, samples.data(), width, 0, height, pixel_format, &out, &size,
                    subsampling, 100, 0) == 0) {
        bytes.assign(reinterpret_cast<const char*>(out), size);
    }
    tjFree(out);
    tjDestroy(handle);
    return bytes;
}

// A canvas's words as R, G, B, A bytes (premultiplied as they are).
inline std::vector<uint8_t> canvas_bytes(const marrowick::Canvas& canvas) {
    std::vector<uint8_t> bytes;
    bytes.reserve(canvas.pixels.size() * 4);
    // Alpha sits in the top byte and blue in the lowest, so the word 0x80402010 gives the bytes
    // 40, 20, 10, 80 in hex. Shifting keeps this independent of the machine's byte order.
    for (uint32_t w : canvas.pixels) {
        bytes.push_back(static_cast<uint8_t>(w >> 16));
        bytes.push_back(static_cast<uint8_t>(w >> 8));
        bytes.push_back(static_cast<uint8_t>(w));
        bytes.push_back(static_cast<uint8_t>(w >> 24));
    }
    return bytes;
}

// RGBA bytes of a PNG file, empty when it cannot be read.
inline std::vector<uint8_t> read_png_file(const std::string& path, int& width, int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    // Set after the header has been read, which fills in the file's own format, and before the
    // size is computed, which depends on it. libpng then converts the pixels to four bytes each.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return {};
    // Width and height are written only on success; after a failure the caller's values are
    // unchanged.
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return bytes;
}

// The samples must hold width * height * 4 bytes in packed rows, since the stride is passed as 0.
// False means that libpng could not write the file.
inline bool write_png_file(const std::string& path, const std::vector<uint8_t>& rgba, int width,
                           int height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

}  // namespace canvas_test
