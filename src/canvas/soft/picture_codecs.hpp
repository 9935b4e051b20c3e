// PNG and JPEG bytes to straight samples, through libpng's full API and libjpeg-turbo's libjpeg
// API: as RGBA bytes, or as 0xAARRGGBB words written straight into a caller's buffer. Failures
// are the decoder's own texts (the caller adds the path).
// Threads: any thread.
#pragma once

#include <cstdint>
#include <memory>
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
// 8-bit samples and 16-bit samples reduced (rounded), gray spread to R, G and B, and no other
// change: the samples are read as stored, whatever gamma or colour space chunks the file has.
Result<RgbaImage> decode_png(std::span<const uint8_t> bytes);

// A PNG read in two steps: the header, then every row into a buffer of the caller's as words
// (B, G, R, A bytes in memory), alpha 255 where the file has none.
class PngWords {
public:
    PngWords();
    ~PngWords();
    PngWords(const PngWords&) = delete;
    PngWords& operator=(const PngWords&) = delete;

    // Reads the header; refuses a size that `check_picture_size` refuses.
    Status open(std::span<const uint8_t> bytes);
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    // Whether the pixels may have an alpha below 255 (an alpha channel or a transparency chunk).
    bool has_alpha() const { return has_alpha_; }
    // Writes width × height words, row after row.
    Status read(uint32_t* words);

    struct State;  // libpng's structures and the bytes being read

private:
    Status read_samples(uint8_t* first_row, bool bgr);
    friend Result<RgbaImage> decode_png(std::span<const uint8_t> bytes);

    std::unique_ptr<State> state_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    bool has_alpha_ = false;
};

// A JPEG read in two steps like a PNG; every pixel is opaque.
class JpegWords {
public:
    JpegWords();
    ~JpegWords();
    JpegWords(const JpegWords&) = delete;
    JpegWords& operator=(const JpegWords&) = delete;

    Status open(std::span<const uint8_t> bytes);
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    bool has_alpha() const { return false; }
    Status read(uint32_t* words);

    struct State;  // libjpeg's structures

private:
    std::unique_ptr<State> state_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    bool cmyk_ = false;
};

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
