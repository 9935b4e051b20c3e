/*
 * Turns PNG or JPEG bytes into a picture of premultiplied words, scaled to fit the given limits.
 * `decode_picture_bytes` picks the decoder from the leading bytes and rejects empty sizes;
 * `picture_from_rgba` then premultiplies, settles the output size and resamples into a new canvas.
 * Pixels stay floats until `pack`, so each output word is rounded once. Failures are returned as
 * messages formatted with the path.
 */
#include "canvas/soft/reference/picture.hpp"

#include <algorithm>
#include <cmath>

#include "canvas/soft/compositing.hpp"
#include "canvas/soft/float_math.hpp"

namespace marrowick::reference {
namespace {

// Premultiplying before the scaling keeps the hidden colour of transparent pixels out of the
// averages. A sample of (200, 100, 0) with alpha 128 becomes about (100.4, 50.2, 0). `image.rgba`
// must hold four bytes for each pixel.
std::vector<FloatPixel> premultiply(const RgbaImage& image) {
    const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    std::vector<FloatPixel> pixels(count);
    const uint8_t* p = image.rgba.data();
    for (size_t i = 0; i < count; ++i, p += 4) {
        const float a = p[3];
        const float k = a / 255.0f;
        pixels[i] = {a, static_cast<float>(p[0]) * k, static_cast<float>(p[1]) * k,
                     static_cast<float>(p[2]) * k};
    }
    return pixels;
}

uint32_t pack(const FloatPixel& p) {
    return pack_argb(channel_byte(p.a), channel_byte(p.r), channel_byte(p.g), channel_byte(p.b));
}

// The area-weighted average over the source footprint of output pixel (x, y).
FloatPixel average(const std::vector<FloatPixel>& source, int32_t width, int32_t height, int32_t x,
                   int32_t y, float rx, float ry) {
    const float left = static_cast<float>(x) * rx;
    // Computed from `x + 1` rather than as `left + rx`, so it is exactly the next pixel's `left`
    // and footprints neither gap nor overlap. Scaling width 5 to 2 gives rx = 2.5: pixel 0 takes
    // columns 0 and 1 whole and half of column 2.
    const float right = static_cast<float>(x + 1) * rx;
    const float top = static_cast<float>(y) * ry;
    const float bottom = static_cast<float>(y + 1) * ry;
    // Rounding in the product can carry the edge past the last row, so the end is held to the
    // source.
    const int32_t row_end = std::min(height, ceil_i32(bottom));
    const int32_t column_end = std::min(width, ceil_i32(right));
    FloatPixel sum;
    float weights = 0.0f;
    for (int32_t j = std::max(floor_i32(top), 0); j < row_end; ++j) {
        const float fj = static_cast<float>(j);
        // The part of source row `j` inside the footprint, from 0 to 1.
        const float wy = std::fmax(0.0f, std::fmin(bottom, fj + 1.0f) - std::fmax(top, fj));
        const FloatPixel* row = source.data() + static_cast<size_t>(j) * width;
        for (int32_t i = std::max(floor_i32(left), 0); i < column_end; ++i) {
            const float fi = static_cast<float>(i);
            const float wx = std::fmax(0.0f, std::fmin(right, fi + 1.0f) - std::fmax(left, fi));
            const float weight = wx * wy;
            sum.a += row[i].a * weight;
            sum.r += row[i].r * weight;
            sum.g += row[i].g * weight;
            sum.b += row[i].b * weight;
            weights += weight;
        }
    }
    // An empty footprint gives a transparent pixel instead of a division by zero.
    if (!(weights > 0.0f)) return {};
    // Divides by the weights actually summed, so a footprint cut off at the border is still a true
    // average.
    return {sum.a / weights, sum.r / weights, sum.g / weights, sum.b / weights};
}

}  // namespace

Result<Picture> picture_from_rgba(std::string_view path, const RgbaImage& image, int32_t max_width,
                                  int32_t max_height) {
    const int32_t width = image.width;
    const int32_t height = image.height;
    const std::vector<FloatPixel> source = premultiply(image);

    const PictureSize size = fitted_picture_size(width, height, max_width, max_height);
    const int32_t new_width = size.width;
    const int32_t new_height = size.height;
    // The size is checked before the canvas is allocated.
    if (Status checked = check_picture_size(new_width, new_height); !checked) {
        return fail(format_picture_error(path, checked.error()));
    }
    auto canvas = make_canvas(new_width, new_height);
    if (!canvas) return fail(format_picture_error(path, canvas.error()));

    uint32_t* out = canvas->pixels.data();
    if (new_width == width && new_height == height) {
        // At its own size every sample falls on a pixel centre with no weight on its
        // neighbours: the bilinear result is the pixel itself.
        for (const FloatPixel& p : source)
            *out++ = pack(p);
        return Picture{std::move(*canvas), new_width, new_height};
    }
    // Source pixels per output pixel: below 1 enlarges, above 1 shrinks.
    const float rx = static_cast<float>(width) / static_cast<float>(new_width);
    const float ry = static_cast<float>(height) / static_cast<float>(new_height);
    // Bilinear sampling is used only if neither axis shrinks; with one axis shrinking, both go
    // through the area average.
    const bool enlarging = rx <= 1.0f && ry <= 1.0f;
    for (int32_t y = 0; y < new_height; ++y) {
        for (int32_t x = 0; x < new_width; ++x) {
            // The half-pixel shifts map centre to centre. When doubling, output column 0 samples
            // at 0.5 * 0.5 - 0.5 = -0.25, so the sampler is also asked for positions just outside
            // the source.
            const FloatPixel p = enlarging
                                     ? sample_bilinear(source, width, height,
                                                       (static_cast<float>(x) + 0.5f) * rx - 0.5f,
                                                       (static_cast<float>(y) + 0.5f) * ry - 0.5f)
                                     : average(source, width, height, x, y, rx, ry);
            *out++ = pack(p);
        }
    }
    return Picture{std::move(*canvas), new_width, new_height};
}

Result<Picture> decode_picture_bytes(std::string_view path, std::span<const uint8_t> bytes,
                                     int32_t max_width, int32_t max_height) {
    // The length is tested first, so short or empty input is never indexed and falls through to
    // the error.
    const bool png = bytes.size() >= 4 && bytes[0] == 0x89 && bytes[1] == 0x50 &&
                     bytes[2] == 0x4E && bytes[3] == 0x47;
    const bool jpeg = bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8;
    Result<RgbaImage> image = png    ? decode_png(bytes)
                              : jpeg ? decode_jpeg(bytes)
                                     : fail("not a PNG or JPEG picture");
    if (!image) return fail(format_picture_error(path, image.error()));
    // A negative width would turn into a huge count in `premultiply`.
    if (image->width <= 0 || image->height <= 0) return fail(format_picture_error(path, "no size"));
    return picture_from_rgba(path, *image, max_width, max_height);
}

}  // namespace marrowick::reference
