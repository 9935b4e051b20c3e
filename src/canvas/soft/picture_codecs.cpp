#include "canvas/soft/picture_codecs.hpp"

#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <memory>

static_assert(sizeof(unsigned long) >= sizeof(size_t), "TurboJPEG takes sizes as unsigned long");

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

struct JpegHandle {
    tjhandle handle = tjInitDecompress();
    ~JpegHandle() {
        if (handle != nullptr) tjDestroy(handle);
    }
};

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
    JpegHandle jpeg;
    if (jpeg.handle == nullptr) return fail(tjGetErrorStr2(nullptr));
    int width = 0, height = 0, subsampling = 0, colour_space = 0;
    if (tjDecompressHeader3(jpeg.handle, bytes.data(), bytes.size(), &width, &height, &subsampling,
                            &colour_space) != 0) {
        return fail(tjGetErrorStr2(jpeg.handle));
    }
    if (width <= 0 || height <= 0) return fail("no size");
    if (Status size = check_picture_size(width, height); !size) return fail(size.error());
    const bool cmyk = colour_space == TJCS_CMYK || colour_space == TJCS_YCCK;
    const int pixel_format = colour_space == TJCS_GRAY ? TJPF_GRAY : cmyk ? TJPF_CMYK : TJPF_RGB;
    std::vector<uint8_t> samples(static_cast<size_t>(width) * static_cast<size_t>(height) *
                                 static_cast<size_t>(tjPixelSize[pixel_format]));
    // Warnings (corrupt or missing data, which the decoder fills in) still give the picture.
    if (tjDecompress2(jpeg.handle, bytes.data(), bytes.size(), samples.data(), width, 0, height,
                      pixel_format, 0) != 0 &&
        tjGetErrorCode(jpeg.handle) != TJERR_WARNING) {
        return fail(tjGetErrorStr2(jpeg.handle));
    }
    if (cmyk) samples = cmyk_to_rgb(samples);
    return expand_jpeg_samples(std::move(samples), width, height);
}

}  // namespace marrowick
