/*
 * Turns PNG and JPEG bytes in memory into 8-bit pixels. Each word reader works in a fixed order:
 * `open` parses the header and checks the size, then `read` runs the decoder over every row. The
 * input span is not copied, so it must outlive both steps. An error inside either C library jumps
 * back to the setjmp of a small helper, which returns false with the text left in the `State`.
 * `decode_png` goes through `PngWords`, while `decode_jpeg` drives the JPEG helpers itself.
 */
#include "canvas/soft/picture_codecs.hpp"

#include <png.h>
// jpeglib.h needs the size types first.
#include <jpeglib.h>
#include <cstddef>
#include <cstdio>

#include <algorithm>
#include <csetjmp>
#include <cstring>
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
    // Reads count × channels samples without a bounds check; both callers settle the sample count
    // before they get here.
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
            // Four samples a pixel; the callers in this file hand such pictures over whole and do
            // not come here.
            default:
                std::copy_n(in, 4, out);
                break;
        }
    }
    return image;
}

// CMYK samples as the JPEG decoder gives them (inverted, as Adobe writes them) to RGB.
std::vector<uint8_t> cmyk_to_rgb(const std::vector<uint8_t>& cmyk) {
    std::vector<uint8_t> rgb(cmyk.size() / 4 * 3);
    for (size_t i = 0, o = 0; i + 3 < cmyk.size(); i += 4, o += 3) {
        // Inverted samples make 255 mean no ink, so multiplying by K darkens; adding 127 rounds to
        // nearest. A sample of 200 with K 128 gives (25600 + 127) / 255 = 100.
        const unsigned k = cmyk[i + 3];
        for (int c = 0; c < 3; ++c)
            rgb[o + c] = static_cast<uint8_t>((cmyk[i + c] * k + 127) / 255);
    }
    return rgb;
}

// CMYK samples to opaque words.
void cmyk_to_words(const std::vector<uint8_t>& cmyk, uint32_t* words) {
    for (size_t i = 0; i + 3 < cmyk.size(); i += 4) {
        const unsigned k = cmyk[i + 3];
        // Alpha is set from the start; the three samples then land at shifts 16, 8 and 0, with the
        // same rounding as `cmyk_to_rgb`.
        uint32_t word = 0xFF000000u;
        for (int c = 0; c < 3; ++c)
            word |= static_cast<uint32_t>((cmyk[i + c] * k + 127) / 255) << (16 - 8 * c);
        *words++ = word;
    }
}

}  // namespace

// libpng reports failures by a long jump back into the function that set it up; the functions
// that set one up below hold nothing that needs destroying.
struct PngWords::State {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::span<const uint8_t> bytes;
    // Offset of the next unread byte. It does not pass the end of `bytes`, so the subtraction in
    // `png_read_bytes` cannot wrap.
    size_t at = 0;
    char message[256] = "";

    ~State() {
        // `info` is still null when its creation failed, and then only the read structure is
        // destroyed.
        if (png != nullptr)
            png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    }
};

namespace {

using PngState = PngWords::State;

void png_failed(png_structp png, png_const_charp text) {
    auto* state = static_cast<PngState*>(png_get_error_ptr(png));
    // The text is copied before the jump, since `open` and `read_samples` report it afterwards.
    // libpng requires that an error handler does not return.
    std::snprintf(state->message, sizeof state->message, "%s", text);
    png_longjmp(png, 1);
}

void png_warned(png_structp, png_const_charp) {}

void png_read_bytes(png_structp png, png_bytep out, size_t count) {
    auto* state = static_cast<PngState*>(png_get_io_ptr(png));
    // Truncated input ends here as a decoder failure instead of a read past the span.
    if (count > state->bytes.size() - state->at) png_error(png, "read beyond end of data");
    std::memcpy(out, state->bytes.data() + state->at, count);
    state->at += count;
}

bool png_read_header(PngState* state) {
    // A jump target is valid only while the function that called setjmp is still running, so each
    // helper sets its own and does all its failing calls before returning.
    if (setjmp(png_jmpbuf(state->png)) != 0) return false;
    png_read_info(state->png, state->info);
    return true;
}

// Palettes, low bit depths and transparency chunks expanded, 16-bit samples reduced with
// rounding, gray spread to three channels, a filler where there is no alpha; no gamma.
bool png_read_rows(PngState* state, png_bytepp rows, size_t row_bytes, bool bgr, bool filler) {
    if (setjmp(png_jmpbuf(state->png)) != 0) return false;
    png_structp png = state->png;
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    if (filler) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    if (bgr) png_set_bgr(png);
    // Must come before the update below, so that `png_read_image` runs all the passes of an
    // interlaced file over the same rows.
    png_set_interlace_handling(png);
    // Applies the transformations asked for above to `info`; the two checks that follow look at
    // the output layout, not at the file's.
    png_read_update_info(png, state->info);
    if (png_get_color_type(png, state->info) == PNG_COLOR_TYPE_PALETTE) {
        std::snprintf(state->message, sizeof state->message, "an indexed picture left unexpanded");
        return false;
    }
    // libpng writes this many bytes through each row pointer, so a mismatch would overrun or leave
    // gaps. A width of 10 must give 40.
    if (png_get_rowbytes(png, state->info) != row_bytes) {
        std::snprintf(state->message, sizeof state->message, "an unexpected sample layout");
        return false;
    }
    png_read_image(png, rows);
    return true;
}

}  // namespace

PngWords::PngWords() = default;
PngWords::~PngWords() = default;

Status PngWords::open(std::span<const uint8_t> bytes) {
    // A new state replaces any earlier one, whose destructor frees its decoder. Its heap address
    // stays fixed, which matters because libpng keeps it as both the error and the read pointer.
    state_ = std::make_unique<State>();
    State* state = state_.get();
    state->bytes = bytes;
    state->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, state, png_failed, png_warned);
    if (state->png == nullptr) return fail("out of memory");
    state->info = png_create_info_struct(state->png);
    if (state->info == nullptr) return fail("out of memory");
    png_set_read_fn(state->png, state, png_read_bytes);
    if (!png_read_header(state)) return fail(state->message);
    const png_uint_32 width = png_get_image_width(state->png, state->info);
    const png_uint_32 height = png_get_image_height(state->png, state->info);
    // Tested here because `check_picture_size` has upper limits only.
    if (width == 0 || height == 0) return fail("no size");
    if (Status size = check_picture_size(width, height); !size) return fail(size.error());
    width_ = static_cast<int32_t>(width);
    height_ = static_cast<int32_t>(height);
    // A transparency chunk counts as alpha because expansion turns it into an alpha channel. When
    // this is false, `read_samples` asks for the opaque filler instead.
    has_alpha_ = (png_get_color_type(state->png, state->info) & PNG_COLOR_MASK_ALPHA) != 0 ||
                 png_get_valid(state->png, state->info, PNG_INFO_tRNS) != 0;
    return {};
}

Status PngWords::read_samples(uint8_t* first_row, bool bgr) {
    // A width of 0 means that no `open` has succeeded. The state reads its bytes forward only, so
    // one `open` serves one read.
    if (!state_ || width_ == 0) return fail("no picture opened");
    const size_t row_bytes = static_cast<size_t>(width_) * 4;
    // Kept in this frame, not in `png_read_rows`, so that a long jump skips no destructor.
    std::vector<png_bytep> rows(static_cast<size_t>(height_));
    for (size_t r = 0; r < rows.size(); ++r)
        rows[r] = first_row + r * row_bytes;
    if (!png_read_rows(state_.get(), rows.data(), row_bytes, bgr, !has_alpha_)) {
        return fail(state_->message);
    }
    return {};
}

Status PngWords::read(uint32_t* words) {
    // B, G, R, A bytes read as a little-endian word are 0xAARRGGBB.
    return read_samples(reinterpret_cast<uint8_t*>(words), true);
}

Result<RgbaImage> decode_png(std::span<const uint8_t> bytes) {
    PngWords png;
    if (Status opened = png.open(bytes); !opened) return fail(opened.error());
    RgbaImage image;
    image.width = png.width();
    image.height = png.height();
    image.rgba.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4);
    if (Status read = png.read_samples(image.rgba.data(), false); !read) return fail(read.error());
    return image;
}

// One JPEG being decoded with libjpeg-turbo's libjpeg API and its default options. Its errors
// leave the decoder through a long jump back into `read_jpeg_header` or `decode_jpeg_rows`,
// which hold nothing that needs destroying; everything the decoding changes lives here.
struct JpegWords::State {
    // Points to `errors` and, through `client_data`, to this whole struct, so a state must stay at
    // one address once the header is being read.
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    std::jmp_buf jump{};
    // Set only after creation returned, so the destructor leaves a decoder that was not created
    // alone.
    bool created = false;
    char message[JMSG_LENGTH_MAX] = "";

    ~State() {
        if (created) jpeg_destroy_decompress(&info);
    }
};

namespace {

using JpegState = JpegWords::State;

extern "C" void leave_jpeg_decoder(j_common_ptr info) {
    auto* state = static_cast<JpegState*>(info->client_data);
    (*info->err->format_message)(info, state->message);
    std::longjmp(state->jump, 1);
}

// The decoder's messages (its warnings: corrupt or missing data, which it fills in) are not
// printed, and the picture stands; a failure's text comes from `leave_jpeg_decoder`.
extern "C" void drop_jpeg_message(j_common_ptr) {}

bool read_jpeg_header(JpegState& state, std::span<const uint8_t> bytes) {
    state.info.err = jpeg_std_error(&state.errors);
    state.errors.error_exit = leave_jpeg_decoder;
    state.errors.output_message = drop_jpeg_message;
    // Set before the decoder is created, which keeps `err` and `client_data` while clearing the
    // rest; a failure during creation can thus already find its state.
    state.info.client_data = &state;
    if (setjmp(state.jump) != 0) return false;
    jpeg_create_decompress(&state.info);
    state.created = true;
    // The decoder keeps this pointer and goes on reading from it in `decode_jpeg_rows`. An empty
    // span fails here through the error exit.
    jpeg_mem_src(&state.info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&state.info, TRUE);
    return true;
}

// Every row, `row_bytes` apart, in the colour space asked for.
bool decode_jpeg_rows(JpegState& state, J_COLOR_SPACE space, uint8_t* out, size_t row_bytes) {
    if (setjmp(state.jump) != 0) return false;
    // Has to lie between the header, which sets a default colour space, and the start of
    // decompression, which fixes the output layout.
    state.info.out_color_space = space;
    jpeg_start_decompress(&state.info);
    while (state.info.output_scanline < state.info.output_height) {
        // `jpeg_read_scanlines` advances `output_scanline`, which therefore both picks the row's
        // address and ends the loop.
        JSAMPROW rows[1] = {out + row_bytes * state.info.output_scanline};
        jpeg_read_scanlines(&state.info, rows, 1);
    }
    jpeg_finish_decompress(&state.info);
    return true;
}

bool is_cmyk(const JpegState& state) {
    // libjpeg converts YCCK to CMYK but neither of them to RGB, so both are requested as CMYK and
    // converted here.
    return state.info.jpeg_color_space == JCS_CMYK || state.info.jpeg_color_space == JCS_YCCK;
}

// The header's size, refused as `check_picture_size` refuses it.
Status check_jpeg_size(const JpegState& state) {
    const auto width = static_cast<int64_t>(state.info.image_width);
    const auto height = static_cast<int64_t>(state.info.image_height);
    if (width <= 0 || height <= 0) return fail("no size");
    return check_picture_size(width, height);
}

}  // namespace

JpegWords::JpegWords() : state_(std::make_unique<State>()) {}

JpegWords::~JpegWords() = default;

Status JpegWords::open(std::span<const uint8_t> bytes) {
    if (!read_jpeg_header(*state_, bytes)) return fail(state_->message);
    if (Status size = check_jpeg_size(*state_); !size) return fail(size.error());
    width_ = static_cast<int32_t>(state_->info.image_width);
    height_ = static_cast<int32_t>(state_->info.image_height);
    cmyk_ = is_cmyk(*state_);
    return {};
}

Status JpegWords::read(uint32_t* words) {
    if (width_ == 0) return fail("no picture opened");
    const size_t row_bytes = static_cast<size_t>(width_) * 4;
    if (cmyk_) {
        // Decoded aside first, so a CMYK failure leaves the caller's words untouched; the direct
        // path below may already have written some rows.
        std::vector<uint8_t> cmyk(row_bytes * static_cast<size_t>(height_));
        if (!decode_jpeg_rows(*state_, JCS_CMYK, cmyk.data(), row_bytes)) {
            return fail(state_->message);
        }
        cmyk_to_words(cmyk, words);
        return {};
    }
    // B, G, R and an alpha of 255 in memory: the canvas's words.
    if (!decode_jpeg_rows(*state_, JCS_EXT_BGRA, reinterpret_cast<uint8_t*>(words), row_bytes)) {
        return fail(state_->message);
    }
    return {};
}

Status check_picture_size(int64_t width, int64_t height) {
    // The sides are tested first, which keeps the product at 2^28 or less. 16384 by 1024 is
    // exactly 2^24 pixels and passes; 5000 by 4000 is refused for its area.
    if (width > kMaxPictureSide || height > kMaxPictureSide || width * height > kMaxPicturePixels) {
        return failf("{} by {} pixels is too large", width, height);
    }
    return {};
}

Result<RgbaImage> expand_png_samples(uint32_t format, std::vector<uint8_t> samples, int32_t width,
                                     int32_t height) {
    if ((format & PNG_FORMAT_FLAG_COLORMAP) != 0) return fail("an indexed picture left unexpanded");
    const int channels = static_cast<int>(PNG_IMAGE_SAMPLE_CHANNELS(format));
    // Surplus samples are accepted, missing ones are not: 2 by 2 RGB needs 12 bytes, and 11 / 3 =
    // 3 is below 4 pixels.
    if (samples.size() / static_cast<size_t>(channels) <
        static_cast<size_t>(width) * static_cast<size_t>(height)) {
        return fail("the decoded picture is short of samples");
    }
    if (channels == 4) return RgbaImage{std::move(samples), width, height};
    return spread(samples, channels, width, height);
}

Result<RgbaImage> expand_jpeg_samples(std::vector<uint8_t> samples, int32_t width, int32_t height) {
    // At least 1, so an empty size does not divide by zero. The division drops a remainder: 13
    // bytes for 2 by 2 pixels count as 3 channels.
    const size_t pixels = std::max<size_t>(static_cast<size_t>(width) * height, 1);
    const size_t channels = samples.size() / pixels;
    if (channels != 1 && channels != 3 && channels != 4) return failf("{} channels", channels);
    if (channels == 4) return RgbaImage{std::move(samples), width, height};
    return spread(samples, static_cast<int>(channels), width, height);
}

Result<RgbaImage> decode_jpeg(std::span<const uint8_t> bytes) {
    auto state = std::make_unique<JpegWords::State>();
    if (!read_jpeg_header(*state, bytes)) return fail(state->message);
    if (Status size = check_jpeg_size(*state); !size) return fail(size.error());
    const auto width = static_cast<int32_t>(state->info.image_width);
    const auto height = static_cast<int32_t>(state->info.image_height);
    const bool cmyk = is_cmyk(*state);
    const bool gray = state->info.jpeg_color_space == JCS_GRAYSCALE;
    // Must agree with the colour space chosen below, because it sets the distance between rows and
    // the size of the buffer.
    const size_t channels = gray ? 1 : cmyk ? 4 : 3;
    const size_t row_bytes = static_cast<size_t>(width) * channels;
    std::vector<uint8_t> samples(row_bytes * static_cast<size_t>(height));
    const J_COLOR_SPACE space = gray ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    if (!decode_jpeg_rows(*state, space, samples.data(), row_bytes)) return fail(state->message);
    // Brings four samples a pixel down to three; otherwise `expand_jpeg_samples` would take the K
    // samples for alpha.
    if (cmyk) samples = cmyk_to_rgb(samples);
    return expand_jpeg_samples(std::move(samples), width, height);
}

}  // namespace marrowick
