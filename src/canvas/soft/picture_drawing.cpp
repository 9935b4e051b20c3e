/*
 * Draws picture files by asking the file system for the file's current stamp, fetching the scaled
 * picture from the thread's cache and compositing it under the canvas's mask. Both public
 * functions share `look_up` and the guard against failed allocations. The centred drawing places
 * whole pixels, while the turned one walks the canvas pixels around the box and maps each back
 * into the picture.
 */
#include "canvas/soft/picture_drawing.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "canvas/soft/compositing.hpp"
#include "canvas/soft/float_math.hpp"
#include "canvas/soft/float_pixel.hpp"
#include "canvas/soft/picture_cache.hpp"

namespace marrowick {
namespace {

// The cached picture for the box, or none when nothing is to be drawn; `drawn` is the answer
// for that case.
struct Lookup {
    const Picture* picture = nullptr;
    bool drawn = false;
};

Result<Lookup> look_up(const std::string& path, const Rect& box) {
    const int32_t w = round_i32(box.w);
    const int32_t h = round_i32(box.h);
    struct stat info {};
    // Checked before the box size, so a missing file answers false even for an empty box. Asking
    // on every drawing gives the cache a fresh stamp to compare.
    if (::stat(path.c_str(), &info) != 0) return Lookup{};
    if (!S_ISREG(info.st_mode)) return Lookup{};
    if (w <= 0 || h <= 0) return Lookup{nullptr, true};
    FileStamp stamp;
    stamp.modified_ns = static_cast<int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 +
                        static_cast<int64_t>(info.st_mtim.tv_nsec);
    stamp.size = static_cast<uint64_t>(info.st_size);
    auto picture = cached_picture(path, w, h, stamp);
    if (!picture) return fail(picture.error());
    return Lookup{*picture, true};
}

// A painter is never handed an exception: a failed allocation is the drawing's failure.
template <class Draw>
Result<bool> draw_without_throwing(const std::string& path, Draw&& draw) {
    try {
        return draw();
    } catch (const std::bad_alloc&) {
        return fail(format_picture_error(path, "not enough memory"));
    }
}

Result<bool> draw_centred(Canvas& canvas, const std::string& path, const Rect& box) {
    auto found = look_up(path, box);
    if (!found) return fail(found.error());
    const Picture* picture = found->picture;
    if (picture == nullptr) return found->drawn;
    // A picture larger than the box sticks out equally on both sides: 120 wide in a box of 100 at
    // x = 10 starts at 0.
    const int32_t x = round_i32((box.w - static_cast<float>(picture->width)) * 0.5f + box.x);
    const int32_t y = round_i32((box.h - static_cast<float>(picture->height)) * 0.5f + box.y);
    blit_masked(canvas, picture->canvas.pixels, picture->width, picture->height, x, y);
    return true;
}

Result<bool> draw_turned(Canvas& canvas, const std::string& path, const Rect& box, float degrees) {
    auto found = look_up(path, box);
    if (!found) return fail(found.error());
    if (found->picture == nullptr) return found->drawn;
    const Picture& picture = *found->picture;
    const std::vector<FloatPixel> pixels = picture_float_pixels(picture);
    const float pw = static_cast<float>(picture.width);
    const float ph = static_cast<float>(picture.height);

    const float cx = box.x + box.w * 0.5f;
    const float cy = box.y + box.h * 0.5f;
    // The picture's left edge relative to the box's centre, in whole pixels: 81 wide in a box of
    // 100 gives 9.5 − 50 = −40.5, rounded to −41.
    const float ox = std::round((box.w - pw) * 0.5f - box.w * 0.5f);
    const float oy = std::round((box.h - ph) * 0.5f - box.h * 0.5f);
    // Half the diagonal covers every angle, and the extra 1 covers the rounding of the offsets. A
    // 60 by 80 picture reaches 51.
    const float reach = 1.0f + std::hypot(pw, ph) / 2.0f;
    const PixelBox drawable = drawable_box(canvas);
    const int32_t row_begin = std::max(drawable.y0, floor_i32(cy - reach));
    const int32_t row_end = std::min(drawable.y1, ceil_i32(cy + reach));
    const int32_t column_begin = std::max(drawable.x0, floor_i32(cx - reach));
    const int32_t column_end = std::min(drawable.x1, ceil_i32(cx + reach));

    const float radians = degrees * 0.017453292f;
    const float cos_t = std::cos(radians);
    const float sin_t = std::sin(radians);
    for (int32_t py = row_begin; py < row_end; ++py) {
        uint32_t* row = canvas.pixels.data() + static_cast<size_t>(py) * canvas.width;
        const float dy = static_cast<float>(py) + 0.5f - cy;
        for (int32_t px = column_begin; px < column_end; ++px) {
            const float dx = static_cast<float>(px) + 0.5f - cx;
            // Turns the pixel's offset back by the angle, then measures it from the picture's
            // corner. At 90 degrees a pixel 10 to the right of the centre has v = −10 − oy, above
            // the picture's middle, so the top ends up on the right.
            const float u = dx * cos_t + dy * sin_t - ox;
            const float v = dy * cos_t - dx * sin_t - oy;
            // Written as a negation so that NaN coordinates are skipped too.
            if (!(u >= 0.0f && u < pw && v >= 0.0f && v < ph)) continue;
            const FloatPixel s =
                sample_bilinear(pixels, picture.width, picture.height, u - 0.5f, v - 0.5f);
            const float t = mask_weight(canvas, px, py);
            const float a = s.a * t;
            if (!(a > 0.0f)) continue;
            row[px] = composite_over(row[px], a, s.r * t, s.g * t, s.b * t);
        }
    }
    return true;
}

}  // namespace

Result<bool> draw_picture_file(Canvas& canvas, const std::string& path, const Rect& box) {
    return draw_without_throwing(path, [&] { return draw_centred(canvas, path, box); });
}

Result<bool> draw_picture(Canvas& canvas, const std::string& path, const Rect& box, float degrees) {
    return draw_without_throwing(path, [&] { return draw_turned(canvas, path, box, degrees); });
}

}  // namespace marrowick
