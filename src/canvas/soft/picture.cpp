/*
 * Decodes PNG or JPEG bytes into a premultiplied canvas fitted to a box. The leading bytes pick
 * the decoder, and `decode_into_picture` opens it and works out the fitted size. At the picture's
 * own size it decodes straight into the canvas and premultiplies there; otherwise it decodes into
 * a buffer of straight words that `scale_words` resamples. Scaling premultiplies each source pixel
 * as floats before mixing, bilinear when neither side shrinks and by area average otherwise.
 */
#include "canvas/soft/picture.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "canvas/soft/compositing.hpp"
#include "canvas/soft/compositing_simd.hpp"
#include "canvas/soft/float_math.hpp"
#include "canvas/soft/picture_codecs.hpp"
#include "lib/files.hpp"

namespace marrowick {
namespace {

// The size test comes first, so a short or empty input is never indexed.
bool is_png(std::span<const uint8_t> bytes) {
    return bytes.size() >= 4 && bytes[0] == 0x89 && bytes[1] == 0x50 && bytes[2] == 0x4E &&
           bytes[3] == 0x47;
}

bool is_jpeg(std::span<const uint8_t> bytes) {
    return bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8;
}

// round(c × (a / 255)) for every alpha and channel byte, as the float premultiply gives it.
using PremultiplyTable = std::array<std::array<uint8_t, 256>, 256>;
const PremultiplyTable& premultiply_table() {
    // Built once, even when several threads arrive together, and never deleted, so the reference
    // holds until the process ends. Row a, column c: alpha 128 and channel 200 give 200 × 0.50196
    // = 100.39, stored as 100.
    static const auto* table = [] {
        auto* t = new PremultiplyTable();
        for (int a = 0; a < 256; ++a) {
            const float k = static_cast<float>(a) / 255.0f;
            for (int c = 0; c < 256; ++c)
                (*t)[a][c] = static_cast<uint8_t>(channel_byte(static_cast<float>(c) * k));
        }
        return t;
    }();
    return *table;
}

// Straight words to premultiplied ones where they stand; alpha 255 is left as it is.
void premultiply_in_place(PixelWords& words) {
    const PremultiplyTable& table = premultiply_table();
    for (uint32_t& w : words) {
        const uint32_t a = alpha_of(w);
        // At alpha 255 the factor is exactly 1, so the table would only give the same bytes back.
        if (a == 255) continue;
        // Alpha 0 picks a row of zeros: a fully transparent pixel loses its colour and becomes the
        // word 0.
        const auto& row = table[a];
        w = pack_argb(a, row[red_of(w)], row[green_of(w)], row[blue_of(w)]);
    }
}

// k = a / 255 for each alpha byte.
const std::array<float, 256>& alpha_fractions() {
    static const std::array<float, 256> k = [] {
        std::array<float, 256> t{};
        for (int a = 0; a < 256; ++a)
            t[a] = static_cast<float>(a) / 255.0f;
        return t;
    }();
    return k;
}

// The float premultiplied pixel of a straight word: lanes b·k, g·k, r·k, a.
inline __m128 premultiplied(uint32_t word, const std::array<float, 256>& k) {
    const float f = k[alpha_of(word)];
    // Alpha is multiplied by 1, so all four lanes stay on the 0 to 255 scale that the packing
    // expects.
    return _mm_mul_ps(word_lanes(word), _mm_setr_ps(f, f, f, 1.0f));
}

// Where each output column (or row) of a bilinear enlargement samples.
struct BilinearTap {
    int32_t first = 0;
    int32_t second = 0;
    float fraction = 0;
};
// Pixel centres are matched, hence the two halves. Enlarging 2 pixels to 4 has ratio 0.5 and gives
// positions -0.25, 0.25, 0.75 and 1.25, clamped to 0, 0.25, 0.75 and 1. Output 1 then mixes pixels
// 0 and 1 with fraction 0.25.
std::vector<BilinearTap> bilinear_taps(int32_t count, int32_t size, float ratio) {
    std::vector<BilinearTap> taps(static_cast<size_t>(count));
    const float last = static_cast<float>(size - 1);
    for (int32_t i = 0; i < count; ++i) {
        float v = (static_cast<float>(i) + 0.5f) * ratio - 0.5f;
        // As `sample_bilinear` clamps its position: below 0 or NaN is 0.
        v = !(v >= 0.0f) ? 0.0f : (v > last ? last : v);
        BilinearTap& tap = taps[static_cast<size_t>(i)];
        tap.first = static_cast<int32_t>(std::floor(v));
        // On the last source pixel both taps name that pixel, so nothing past the edge is read.
        tap.second = std::min(tap.first + 1, size - 1);
        tap.fraction = v - static_cast<float>(tap.first);
    }
    return taps;
}

// The source columns (or rows) under each output column of an area average, with weights.
struct Footprint {
    std::vector<int32_t> first;    // per output: the first source index
    std::vector<uint32_t> offset;  // per output: where its weights start; one more at the end
    std::vector<float> weights;    // max(0, min(end, i + 1) − max(start, i)) per source index
};
// Shrinking 3 pixels to 2 has ratio 1.5: output 0 covers 0 to 1.5 with weights 1 and 0.5, output 1
// covers 1.5 to 3 with weights 0.5 and 1. That gives first {0, 1} and offset {0, 2, 4}.
Footprint footprints(int32_t count, int32_t size, float ratio) {
    Footprint f;
    f.first.resize(static_cast<size_t>(count));
    f.offset.resize(static_cast<size_t>(count) + 1);
    for (int32_t x = 0; x < count; ++x) {
        const float start = static_cast<float>(x) * ratio;
        const float end = static_cast<float>(x + 1) * ratio;
        // The float product can round to just past the source's end, so the last index is held to
        // the size.
        const int32_t stop = std::min(size, ceil_i32(end));
        const int32_t first = std::max(floor_i32(start), 0);
        f.first[static_cast<size_t>(x)] = first;
        f.offset[static_cast<size_t>(x)] = static_cast<uint32_t>(f.weights.size());
        for (int32_t i = first; i < stop; ++i) {
            const float fi = static_cast<float>(i);
            f.weights.push_back(std::fmax(0.0f, std::fmin(end, fi + 1.0f) - std::fmax(start, fi)));
        }
    }
    // The closing offset lets the last output find the end of its weights as the others do, at
    // offset[x + 1].
    f.offset[static_cast<size_t>(count)] = static_cast<uint32_t>(f.weights.size());
    return f;
}

// Scales straight words into the premultiplied picture, with the float operations of the
// per-pixel rule in the same order, the four channels in one register.
void scale_words(const PixelWords& source, int32_t width, int32_t height, Canvas& out) {
    const auto& k = alpha_fractions();
    // Source pixels per output pixel: above 1 the side shrinks, below 1 it grows.
    const float rx = static_cast<float>(width) / static_cast<float>(out.width);
    const float ry = static_cast<float>(height) / static_cast<float>(out.height);
    uint32_t* dst = out.pixels.data();
    auto at = [&](int32_t x, int32_t y) {
        return source[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    };
    // One shrinking side is enough to send both to the area average. A 1000 × 1 picture in a 100 ×
    // 100 box becomes 100 × 1, with rx 10 and ry 1, and takes the path below.
    if (rx <= 1.0f && ry <= 1.0f) {
        const std::vector<BilinearTap> columns = bilinear_taps(out.width, width, rx);
        const std::vector<BilinearTap> rows = bilinear_taps(out.height, height, ry);
        for (const BilinearTap& row : rows) {
            const __m128 fy = _mm_set1_ps(row.fraction);
            const __m128 gy = _mm_set1_ps(1.0f - row.fraction);
            for (const BilinearTap& column : columns) {
                const __m128 fx = _mm_set1_ps(column.fraction);
                const __m128 gx = _mm_set1_ps(1.0f - column.fraction);
                // Mixes along x on the two source rows, then along y. As the inputs are
                // premultiplied, the hidden colour of a transparent pixel does not bleed into its
                // neighbours.
                const __m128 top =
                    _mm_add_ps(_mm_mul_ps(gx, premultiplied(at(column.first, row.first), k)),
                               _mm_mul_ps(fx, premultiplied(at(column.second, row.first), k)));
                const __m128 bottom =
                    _mm_add_ps(_mm_mul_ps(gx, premultiplied(at(column.first, row.second), k)),
                               _mm_mul_ps(fx, premultiplied(at(column.second, row.second), k)));
                *dst++ =
                    pack_channel_bytes(_mm_add_ps(_mm_mul_ps(gy, top), _mm_mul_ps(fy, bottom)));
            }
        }
        return;
    }
    const Footprint columns = footprints(out.width, width, rx);
    const Footprint rows = footprints(out.height, height, ry);
    for (int32_t y = 0; y < out.height; ++y) {
        // These two bound the output row's part of rows.weights; they are indices, while `ry` is
        // the ratio.
        const auto ry0 = rows.offset[static_cast<size_t>(y)];
        const auto ry1 = rows.offset[static_cast<size_t>(y) + 1];
        const int32_t first_row = rows.first[static_cast<size_t>(y)];
        for (int32_t x = 0; x < out.width; ++x) {
            const auto cx0 = columns.offset[static_cast<size_t>(x)];
            const auto cx1 = columns.offset[static_cast<size_t>(x) + 1];
            const int32_t first_column = columns.first[static_cast<size_t>(x)];
            __m128 sum = _mm_setzero_ps();
            float weights = 0.0f;
            for (auto j = ry0; j < ry1; ++j) {
                const float wy = rows.weights[j];
                const uint32_t* src =
                    source.data() +
                    static_cast<size_t>(first_row + static_cast<int32_t>(j - ry0)) *
                        static_cast<size_t>(width) +
                    static_cast<size_t>(first_column);
                for (auto i = cx0; i < cx1; ++i) {
                    // A source pixel counts by the area covered: half its width and half its
                    // height give 0.25.
                    const float weight = columns.weights[i] * wy;
                    sum = _mm_add_ps(
                        sum, _mm_mul_ps(premultiplied(src[i - cx0], k), _mm_set1_ps(weight)));
                    // Dividing by the weights really summed, not by rx × ry, keeps the average
                    // right where a footprint is cut at the source's edge. With no weight at all
                    // the pixel is 0, which also avoids dividing by zero.
                    weights += weight;
                }
            }
            *dst++ =
                weights > 0.0f ? pack_channel_bytes(_mm_div_ps(sum, _mm_set1_ps(weights))) : 0u;
        }
    }
}

// Decodes with the decoder's two steps: at the picture's own size straight into the picture's
// canvas, otherwise into a buffer that is then scaled.
template <class Decoder>
Result<Picture> decode_into_picture(std::string_view path, std::span<const uint8_t> bytes,
                                    int32_t max_width, int32_t max_height) {
    Decoder decoder;
    if (Status opened = decoder.open(bytes); !opened) {
        return fail(format_picture_error(path, opened.error()));
    }
    const int32_t width = decoder.width();
    const int32_t height = decoder.height();
    const PictureSize size = fitted_picture_size(width, height, max_width, max_height);
    if (size.width == width && size.height == height) {
        auto canvas = make_canvas_for_overwrite(width, height);
        if (!canvas) return fail(format_picture_error(path, canvas.error()));
        if (Status read = decoder.read(canvas->pixels.data()); !read) {
            return fail(format_picture_error(path, read.error()));
        }
        // Only a picture with an alpha channel or a transparency chunk needs premultiplying.
        if (decoder.has_alpha()) premultiply_in_place(canvas->pixels);
        return Picture{std::move(*canvas), width, height};
    }
    // Widened before multiplying, since 50000 × 50000 is already past the range of int32_t.
    PixelWords source(static_cast<size_t>(width) * static_cast<size_t>(height));
    if (Status read = decoder.read(source.data()); !read) {
        return fail(format_picture_error(path, read.error()));
    }
    // Fitting can enlarge, so the output size is checked in its own right before its canvas is
    // made.
    if (Status checked = check_picture_size(size.width, size.height); !checked) {
        return fail(format_picture_error(path, checked.error()));
    }
    auto canvas = make_canvas_for_overwrite(size.width, size.height);
    if (!canvas) return fail(format_picture_error(path, canvas.error()));
    // The scaling premultiplies as it samples; calling `premultiply_in_place` on this path too
    // would apply alpha twice.
    scale_words(source, width, height, *canvas);
    return Picture{std::move(*canvas), size.width, size.height};
}

}  // namespace

std::string format_picture_error(std::string_view path, std::string_view message) {
    return fmt::format("picture {}: {}", path, message);
}

PictureSize fitted_picture_size(int32_t width, int32_t height, int32_t max_width,
                                int32_t max_height) {
    // A 400 × 300 picture in a 200 × 200 box has ratios 0.5 and 0.667, so s is 0.5 and the result
    // 200 × 150. A small picture gets s above 1 and grows to the box.
    const float s = std::fmin(static_cast<float>(max_width) / static_cast<float>(width),
                              static_cast<float>(max_height) / static_cast<float>(height));
    return {std::max(round_i32(s * static_cast<float>(width)), 1),
            std::max(round_i32(s * static_cast<float>(height)), 1)};
}

Result<Picture> decode_picture(const std::string& path, int32_t max_width, int32_t max_height) {
    // Decoding allocates buffers for the whole picture; running out of memory throws, and is
    // turned into an ordinary error text here.
    try {
        auto bytes = read_file(path, FileKind::Picture);
        // The read's refusal names the file already: it is named once.
        if (!bytes) return failf("picture {}", name_file_in(path, bytes.error()));
        // The span only borrows the file's bytes, which live until the decode has returned.
        return decode_picture_bytes(
            path, {reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()}, max_width,
            max_height);
    } catch (const std::bad_alloc&) {
        return fail(format_picture_error(path, "not enough memory"));
    }
}

Result<Picture> decode_picture_bytes(std::string_view path, std::span<const uint8_t> bytes,
                                     int32_t max_width, int32_t max_height) {
    // The content decides the format, whatever extension the path has.
    if (is_png(bytes)) return decode_into_picture<PngWords>(path, bytes, max_width, max_height);
    if (is_jpeg(bytes)) return decode_into_picture<JpegWords>(path, bytes, max_width, max_height);
    return fail(format_picture_error(path, "not a PNG or JPEG picture"));
}

std::vector<FloatPixel> picture_float_pixels(const Picture& picture) {
    std::vector<FloatPixel> pixels;
    pixels.reserve(picture.canvas.pixels.size());
    for (uint32_t word : picture.canvas.pixels) {
        // The values stay premultiplied and on the 0 to 255 scale, in the order alpha, red, green,
        // blue.
        pixels.push_back({static_cast<float>(alpha_of(word)), static_cast<float>(red_of(word)),
                          static_cast<float>(green_of(word)), static_cast<float>(blue_of(word))});
    }
    return pixels;
}

}  // namespace marrowick
