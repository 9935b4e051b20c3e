#include "canvas/soft/picture_codecs.hpp"

#include <png.h>
// jpeglib.h needs the size types first.
#include <jpeglib.h>
#include <cstddef>
#include <cstdio>

#include <algorithm>
#include <csetjmp>
#include <memory>

static_assert(sizeof(unsigned long) >= sizeof(size_t), "libjpeg takes sizes as unsigned long");

namespace marrowick {
namespace {

// Spreads `channels` samples a pixel into RGBA in place of the samples.
RgbaImage spread(const std::vector<uint8_t>& samples, int channels, int32_t width, int32_t height) {
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    RgbaImage image;
    image.width = width;
    image.height = height;
    image.rgba.resize(count * 4);
    const uint8_t* in = samples.data();
    uint8_t* out = image.rgba.data();
    for (size_t i = 0; i < count; ++i, in += channels, out += 4) {
        switch (channels) {
            case 1:
                out[0] = out[1] = out[2] = in[0];
                out[3] = 255;
                break;
            case 2:
                out[0] = out[1] = out[2] = in[0];
                out[3] = in[1];
                break;
            case 3:
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
                out[3] = 255;
                break;
            default:
                std::copy_n(in, 4, out);
                break;
        }
    }
    return image;
}

struct PngImage {
    png_image image{};
    PngImage() { image.version = PNG_IMAGE_VERSION; }
    ~PngImage() { png_image_free(&image); }
};

// One JPEG decoding with libjpeg-turbo's libjpeg API. Its errors leave the decoder through a
// long jump back to `run_jpeg_decoder`, so everything the decoding changes lives here, outside
// that function's own frame.
struct JpegDecoding {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    std::jmp_buf jump{};
    bool created = false;
    char message[JMSG_LENGTH_MAX] = {};
    std::vector<uint8_t> samples;
    int32_t width = 0;
    int32_t height = 0;
    bool cmyk = false;
    Status refusal;  // a size that is refused before the pixels are allocated
    ~JpegDecoding() {
        if (created) jpeg_destroy_decompress(&info);
    }
};

extern "C" void leave_jpeg_decoder(j_common_ptr info) {
    auto* decoding = reinterpret_cast<JpegDecoding*>(info->client_data);
    (*info->err->format_message)(info, decoding->message);
    std::longjmp(decoding->jump, 1);
}

// The decoder's messages (the first warning of a picture) are not printed: the failure text
// is taken from `leave_jpeg_decoder`.
extern "C" void drop_jpeg_message(j_common_ptr) {}

// The decoder's run with the default options; false when it failed (the text is in
// `message`) or the size was refused. Nothing with a destructor lives in this frame.
bool run_jpeg_decoder(JpegDecoding& d, const uint8_t* data, size_t size) {
    d.info.err = jpeg_std_error(&d.errors);
    d.errors.error_exit = leave_jpeg_decoder;
    d.errors.output_message = drop_jpeg_message;
    d.info.client_data = &d;
    if (setjmp(d.jump) != 0) return false;
    jpeg_create_decompress(&d.info);
    d.created = true;
    jpeg_mem_src(&d.info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&d.info, TRUE);
    d.width = static_cast<int32_t>(d.info.image_width);
    d.height = static_cast<int32_t>(d.info.image_height);
    if (d.width <= 0 || d.height <= 0) {
        d.refusal = fail("no size");
        return false;
    }
    if (Status allowed = check_picture_size(d.width, d.height); !allowed) {
        d.refusal = std::move(allowed);
        return false;
    }
    const J_COLOR_SPACE space = d.info.jpeg_color_space;
    d.cmyk = space == JCS_CMYK || space == JCS_YCCK;
    d.info.out_color_space = space == JCS_GRAYSCALE ? JCS_GRAYSCALE : d.cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&d.info);
    const size_t row = static_cast<size_t>(d.width) * static_cast<size_t>(d.info.output_components);
    d.samples.resize(row * static_cast<size_t>(d.height));
    // Corrupt or missing data is a warning: the decoder fills it in and the picture stands.
    while (d.info.output_scanline < d.info.output_height) {
        JSAMPROW rows[1] = {d.samples.data() + row * d.info.output_scanline};
        jpeg_read_scanlines(&d.info, rows, 1);
    }
    jpeg_finish_decompress(&d.info);
    return true;
}

// CMYK samples as the JPEG decoder gives them (inverted, as Adobe writes them) to RGB.
std::vector<uint8_t> cmyk_to_rgb(const std::vector<uint8_t>& cmyk) {
    std::vector<uint8_t> rgb(cmyk.size() / 4 * 3);
    for (size_t i = 0, o = 0; i + 3 < cmyk.size(); i += 4, o += 3) {
        const unsigned k = cmyk[i + 3];
        for (int c = 0; c < 3; ++c)
            rgb[o + c] = static_cast<uint8_t>((cmyk[i + c] * k + 127) / 255);
    }
    return rgb;
}

}  // namespace

Status check_picture_size(int64_t width, int64_t height) {
    if (width > kMaxPictureSide || height > kMaxPictureSide || width * height > kMaxPicturePixels) {
        return failf("{} by {} pixels is too large", width, height);
    }
    return {};
}

Result<RgbaImage> expand_png_samples(uint32_t format, std::vector<uint8_t> samples, int32_t width,
                                     int32_t height) {
    if ((format & PNG_FORMAT_FLAG_COLORMAP) != 0) return fail("an indexed picture left unexpanded");
    const int channels = static_cast<int>(PNG_IMAGE_SAMPLE_CHANNELS(format));
    if (samples.size() / static_cast<size_t>(channels) <
        static_cast<size_t>(width) * static_cast<size_t>(height)) {
        return fail("the decoded picture is short of samples");
    }
    if (channels == 4) return RgbaImage{std::move(samples), width, height};
    return spread(samples, channels, width, height);
}

Result<RgbaImage> expand_jpeg_samples(std::vector<uint8_t> samples, int32_t width, int32_t height) {
    const size_t pixels = std::max<size_t>(static_cast<size_t>(width) * height, 1);
    const size_t channels = samples.size() / pixels;
    if (channels != 1 && channels != 3 && channels != 4) return failf("{} channels", channels);
    if (channels == 4) return RgbaImage{std::move(samples), width, height};
    return spread(samples, static_cast<int>(channels), width, height);
}

Result<RgbaImage> decode_png(std::span<const uint8_t> bytes) {
    PngImage png;
    if (png_image_begin_read_from_memory(&png.image, bytes.data(), bytes.size()) == 0) {
        return fail(png.image.message);
    }
    if (png.image.width == 0 || png.image.height == 0) return fail("no size");
    if (Status size = check_picture_size(png.image.width, png.image.height); !size) {
        return fail(size.error());
    }
    const auto width = static_cast<int32_t>(png.image.width);
    const auto height = static_cast<int32_t>(png.image.height);
    // Keep the file's channels, expanded from a palette and reduced to 8-bit samples; 16-bit
    // samples without colour space information are taken as they are, not as linear light.
    const uint32_t format = png.image.format & ~(PNG_FORMAT_FLAG_COLORMAP | PNG_FORMAT_FLAG_LINEAR);
    png.image.format = format;
    png.image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    std::vector<uint8_t> samples(PNG_IMAGE_SIZE(png.image));
    if (png_image_finish_read(&png.image, nullptr, samples.data(), 0, nullptr) == 0) {
        return fail(png.image.message);
    }
    return expand_png_samples(format, std::move(samples), width, height);
}

Result<RgbaImage> decode_jpeg(std::span<const uint8_t> bytes) {
    auto decoding = std::make_unique<JpegDecoding>();
    if (!run_jpeg_decoder(*decoding, bytes.data(), bytes.size())) {
        if (!decoding->refusal) return fail(decoding->refusal.error());
        return fail(decoding->message);
    }
    if (decoding->cmyk) decoding->samples = cmyk_to_rgb(decoding->samples);
    return expand_jpeg_samples(std::move(decoding->samples), decoding->width, decoding->height);
}

}  // namespace marrowick
