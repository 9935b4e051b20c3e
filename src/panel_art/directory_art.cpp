// The backdrop, its shading and cache, the illustration and the card pictures.
//
// Sections:
//   1. File names and colours
//   2. The picture over its 16:9 target
//   3. Shading
//   4. The backdrop
//   5. The illustration and the card pictures
#include "panel_art/directory_art.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "canvas/soft/compositing_simd.hpp"
#include "canvas/soft/float_pixel.hpp"
#include "lib/folders.hpp"

namespace marrowick {
namespace {

// ---- 1. File names and colours ---------------------------------------------------------------

constexpr uint32_t kPlum = 0xFF54304D;
constexpr uint32_t kAmber = 0xFFFFC179;
constexpr uint32_t kRose = 0xFFAC536B;
constexpr uint32_t kWine = 0xFF452440;
constexpr uint32_t kPeach = 0xFFFFBC88;

// The largest picture decoded for a backdrop, whatever the file's own size.
constexpr int32_t kMostBackdropWidth = 1920;
constexpr int32_t kMostBackdropHeight = 1080;

uint32_t channel(uint32_t word, int shift) {
    return (word >> shift) & 0xFF;
}

uint8_t rounded_byte(float value) {
    const float rounded = std::round(value);
    if (!(rounded > 0.0f)) return 0;
    return rounded >= 255.0f ? 255 : static_cast<uint8_t>(rounded);
}

// The wide side of the 16:9 rectangle that covers a canvas: the canvas's width or 16 / 9 of
// its height, whichever is larger (the width when that is no number).
float covering_width(float width, float height) {
    const float wide = 16.0f * height / 9.0f;
    const float chosen = wide > width ? wide : width;
    return std::isnan(chosen) ? width : chosen;
}

// The width of the 16:9 band that a listing's shading spans, centred on the canvas: the
// canvas's width or 16 / 9 of its height, whichever is smaller (the width when that is no
// number), so that a canvas wider than 16:9 is dark beside the band.
float shade_band_width(float width, float height) {
    const float wide = 16.0f * height / 9.0f;
    const float chosen = wide < width ? wide : width;
    return std::isnan(chosen) ? width : chosen;
}

// ---- 2. The picture over its 16:9 target -------------------------------------------------------

// The length of [cell, cell + 1] inside [start, end].
float overlap(float cell, float start, float end) {
    return std::max(0.0f, std::min(cell + 1.0f, end) - std::max(cell, start));
}

// The target that keeps 16:9 and covers the canvas, and the canvas's columns and rows it reaches;
// none when it has no size.
struct CoverTarget {
    float x = 0, y = 0, width = 0, height = 0;
    int32_t column_begin = 0, column_end = 0, row_begin = 0, row_end = 0;
};
std::optional<CoverTarget> cover_target(const Canvas& canvas) {
    const float w = static_cast<float>(canvas.width);
    const float h = static_cast<float>(canvas.height);
    CoverTarget t;
    t.width = covering_width(w, h);
    t.height = 9.0f * t.width / 16.0f;
    if (!(t.width > 0.0f) || !(t.height > 0.0f)) return std::nullopt;
    t.x = (w - t.width) / 2.0f;
    t.y = (h - t.height) / 2.0f;
    t.column_begin = std::max(0, static_cast<int32_t>(std::floor(t.x)));
    t.column_end = static_cast<int32_t>(std::min(w, std::ceil(t.x + t.width)));
    t.row_begin = std::max(0, static_cast<int32_t>(std::floor(t.y)));
    t.row_end = static_cast<int32_t>(std::min(h, std::ceil(t.y + t.height)));
    if (t.column_begin >= t.column_end) return std::nullopt;
    return t;
}

// What one column (or row) of the target takes: the share of it that the target covers, and the
// two picture columns its sample lies between with the fraction towards the second, as
// `sample_bilinear` takes them from the position (clamped to the picture, NaN as 0).
struct StretchTap {
    float share = 0;
    int32_t first = 0;
    int32_t second = 0;
    float fraction = 0;
};
StretchTap stretch_tap(int32_t cell, float start, float length, int32_t size) {
    const float c = static_cast<float>(cell);
    StretchTap tap;
    tap.share = overlap(c, start, start + length);
    float v = (c + 0.5f - start) * static_cast<float>(size) / length - 0.5f;
    const float last = static_cast<float>(size - 1);
    v = !(v >= 0.0f) ? 0.0f : (v > last ? last : v);
    tap.first = static_cast<int32_t>(std::floor(v));
    tap.second = std::min(tap.first + 1, size - 1);
    tap.fraction = v - static_cast<float>(tap.first);
    return tap;
}

// The float rule of one canvas pixel: the sample's channels (and 255 for alpha) over the pixel
// at the coverage, each channel rounded.
uint32_t stretch_pixel(uint32_t dst, float coverage, const FloatPixel& s) {
    const float keep = 1.0f - coverage;
    auto mix = [&](int shift, float sample) {
        return static_cast<uint32_t>(
                   rounded_byte(static_cast<float>(channel(dst, shift)) * keep + sample * coverage))
               << shift;
    };
    return mix(24, 255.0f) | mix(16, s.r) | mix(8, s.g) | mix(0, s.b);
}

// The same from the sample's lanes (b, g, r and anything), which give the same floats.
uint32_t stretch_pixel_lanes(uint32_t dst, float coverage, __m128 sample) {
    const float keep = 1.0f - coverage;
    // The alpha lane takes 255 in place of the sample's.
    const __m128 source =
        _mm_or_ps(_mm_and_ps(sample, _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0))),
                  _mm_setr_ps(0, 0, 0, 255.0f));
    return pack_channel_bytes(_mm_add_ps(_mm_mul_ps(word_lanes(dst), _mm_set1_ps(keep)),
                                         _mm_mul_ps(source, _mm_set1_ps(coverage))));
}

// One picture row scaled across the target's columns: per column the lanes
// (1 − fx) · first + fx · second, as `sample_bilinear` mixes a row.
void scale_picture_row(const uint32_t* source, std::span<const StretchTap> columns, float* out) {
    for (const StretchTap& c : columns) {
        const __m128 fx = _mm_set1_ps(c.fraction);
        const __m128 gx = _mm_set1_ps(1.0f - c.fraction);
        _mm_storeu_ps(out, _mm_add_ps(_mm_mul_ps(gx, word_lanes(source[c.first])),
                                      _mm_mul_ps(fx, word_lanes(source[c.second]))));
        out += 4;
    }
}

// (1 − fy) · top + fy · bottom for `count` whole pixels, rounded, opaque.
void blend_rows_opaque(const float* top, const float* bottom, float fraction, size_t count,
                       uint32_t* out) {
    const __m128 fy = _mm_set1_ps(fraction);
    const __m128 gy = _mm_set1_ps(1.0f - fraction);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    auto whole = [&](size_t i) {
        return rounded_lanes(_mm_add_ps(_mm_mul_ps(gy, _mm_loadu_ps(top + 4 * i)),
                                        _mm_mul_ps(fy, _mm_loadu_ps(bottom + 4 * i))));
    };
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i low = _mm_packs_epi32(whole(i), whole(i + 1));
        const __m128i high = _mm_packs_epi32(whole(i + 2), whole(i + 3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_or_si128(_mm_packus_epi16(low, high), opaque));
    }
    for (; i < count; ++i) {
        const __m128i halves = _mm_packs_epi32(whole(i), whole(i));
        out[i] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(halves, halves))) |
                 0xFF000000u;
    }
}

}  // namespace

void cover_with_picture_by_float_rule(Canvas& canvas, const Picture& picture) {
    const std::optional<CoverTarget> target = cover_target(canvas);
    if (!target) return;
    const std::vector<FloatPixel> pixels = picture_float_pixels(picture);
    const float pw = static_cast<float>(picture.width);
    const float ph = static_cast<float>(picture.height);
    const float tx = target->x;
    const float ty = target->y;
    const float tw = target->width;
    const float th = target->height;

    // What each column of the target takes: its share and where it samples.
    std::vector<float> column_share;
    std::vector<float> column_sample;
    for (int32_t px = target->column_begin; px < target->column_end; ++px) {
        const float x = static_cast<float>(px);
        column_share.push_back(overlap(x, tx, tx + tw));
        column_sample.push_back((x + 0.5f - tx) * pw / tw - 0.5f);
    }

    for (int32_t py = target->row_begin; py < target->row_end; ++py) {
        const float y = static_cast<float>(py);
        const float row_share = overlap(y, ty, ty + th);
        if (!(row_share > 0.0f)) continue;
        const float sy = (y + 0.5f - ty) * ph / th - 0.5f;
        uint32_t* row = canvas.pixels.data() + static_cast<size_t>(py) * canvas.width;
        for (int32_t px = target->column_begin; px < target->column_end; ++px) {
            const size_t column = static_cast<size_t>(px - target->column_begin);
            const float coverage = column_share[column] * row_share * mask_weight(canvas, px, py);
            if (!(coverage > 0.0f)) continue;
            const FloatPixel s =
                sample_bilinear(pixels, picture.width, picture.height, column_sample[column], sy);
            row[px] = stretch_pixel(row[px], coverage, s);
        }
    }
}

// Each picture row that a canvas row samples is scaled across once (and kept while the next
// canvas rows sample it too), and the two rows are blended down a pixel's four lanes at a time.
// The floats are the float rule's, operation for operation, and the rounding is
// `channel_byte`'s, so the words are the float rule's words.
void cover_with_picture(Canvas& canvas, const Picture& picture) {
    const std::optional<CoverTarget> target = cover_target(canvas);
    if (!target) return;
    std::vector<StretchTap> columns;
    columns.reserve(static_cast<size_t>(target->column_end - target->column_begin));
    for (int32_t px = target->column_begin; px < target->column_end; ++px)
        columns.push_back(stretch_tap(px, target->x, target->width, picture.width));
    // The columns that the target covers whole, between the partly covered ones at each end.
    size_t whole_begin = 0;
    while (whole_begin < columns.size() && columns[whole_begin].share != 1.0f)
        ++whole_begin;
    size_t whole_end = whole_begin;
    while (whole_end < columns.size() && columns[whole_end].share == 1.0f)
        ++whole_end;

    // Two scaled picture rows, and which picture row each holds (-1: none).
    std::vector<float> scaled(8 * columns.size());
    std::array<int32_t, 2> held = {-1, -1};
    auto scaled_row = [&](int32_t source_row, int32_t keep) -> const float* {
        for (size_t s = 0; s < 2; ++s) {
            if (held[s] == source_row) return scaled.data() + 4 * s * columns.size();
        }
        const size_t s = held[0] == keep ? 1 : 0;
        held[s] = source_row;
        float* out = scaled.data() + 4 * s * columns.size();
        scale_picture_row(
            picture.canvas.pixels.data() + static_cast<size_t>(source_row) * picture.width, columns,
            out);
        return out;
    };

    for (int32_t py = target->row_begin; py < target->row_end; ++py) {
        const StretchTap row = stretch_tap(py, target->y, target->height, picture.height);
        if (!(row.share > 0.0f)) continue;
        const float* top = scaled_row(row.first, -1);
        const float* bottom = scaled_row(row.second, row.first);
        uint32_t* out =
            canvas.pixels.data() + static_cast<size_t>(py) * canvas.width + target->column_begin;
        const __m128 fy = _mm_set1_ps(row.fraction);
        const __m128 gy = _mm_set1_ps(1.0f - row.fraction);
        auto blend_one = [&](size_t c) {
            const float coverage =
                columns[c].share * row.share *
                mask_weight(canvas, target->column_begin + static_cast<int32_t>(c), py);
            if (!(coverage > 0.0f)) return;
            out[c] = stretch_pixel_lanes(out[c], coverage,
                                         _mm_add_ps(_mm_mul_ps(gy, _mm_loadu_ps(top + 4 * c)),
                                                    _mm_mul_ps(fy, _mm_loadu_ps(bottom + 4 * c))));
        };
        if (canvas.mask || row.share != 1.0f) {
            for (size_t c = 0; c < columns.size(); ++c)
                blend_one(c);
            continue;
        }
        // Without a mask a whole pixel's coverage is 1, which keeps nothing of the canvas.
        for (size_t c = 0; c < whole_begin; ++c)
            blend_one(c);
        blend_rows_opaque(top + 4 * whole_begin, bottom + 4 * whole_begin, row.fraction,
                          whole_end - whole_begin, out + whole_begin);
        for (size_t c = whole_end; c < columns.size(); ++c)
            blend_one(c);
    }
}

namespace {

// ---- 3. Shading ------------------------------------------------------------------------------

// (D × c + (256 − D) × ink) / 256 for each colour channel, rounded down; alpha 0xFF.
uint32_t shade_word(uint32_t word, uint32_t weight) {
    const uint32_t rest = 256 - weight;
    auto mixed = [&](int shift) {
        return ((weight * channel(word, shift) + rest * channel(kBackdropInk, shift)) >> 8)
               << shift;
    };
    return 0xFF000000u | mixed(16) | mixed(8) | mixed(0);
}

void shade_listing_backdrop(Canvas& canvas) {
    const float w = static_cast<float>(canvas.width);
    const float h = static_cast<float>(canvas.height);
    const float band = shade_band_width(w, h);
    const std::vector<uint32_t> curve = make_shade_curve(canvas.width, band);
    for (int32_t py = 0; py < canvas.height; ++py) {
        const float fy = static_cast<float>(py) / h;
        const float r = std::min((1.0f - fy) * 2.45f + 0.14f, std::min(fy * 2.65f + 0.08f, 1.0f));
        const float scaled = 256.0f * r;
        const uint32_t row_weight = scaled > 0.0f ? static_cast<uint32_t>(scaled) : 0;
        uint32_t* row = canvas.pixels.data() + static_cast<size_t>(py) * canvas.width;
        for (int32_t px = 0; px < canvas.width; ++px) {
            row[px] = shade_word(row[px], (row_weight * curve[static_cast<size_t>(px)]) / 256);
        }
    }
}

void shade_general_backdrop(Canvas& canvas) {
    const float h = static_cast<float>(canvas.height);
    for (int32_t py = 0; py < canvas.height; ++py) {
        const float weight = 34.0f - 23.0f * static_cast<float>(py) / h;
        const uint32_t d = weight > 0.0f ? static_cast<uint32_t>(weight) : 0;
        uint32_t* row = canvas.pixels.data() + static_cast<size_t>(py) * canvas.width;
        for (int32_t px = 0; px < canvas.width; ++px)
            row[px] = shade_word(row[px], d);
    }
}

// ---- 4. The backdrop -------------------------------------------------------------------------

bool holds(const BackdropCache& slot, const Canvas& canvas, const BackdropSubject& subject) {
    return slot.pixels && slot.width == canvas.width && slot.height == canvas.height &&
           slot.subject == subject && slot.pixels->size() == canvas.pixels.size();
}

}  // namespace

std::string listing_backdrop_file(PropertyKey key) {
    return fmt::format("{:08x}.jpg", key);
}

std::string listing_card_file(PropertyKey key) {
    return fmt::format("{:08x}-card.jpg", key);
}

std::vector<uint32_t> make_shade_curve(int32_t width, float band) {
    std::vector<uint32_t> curve;
    if (width <= 0) return curve;
    curve.reserve(static_cast<size_t>(width));
    const float start = (static_cast<float>(width) - band) / 2.0f;
    for (int32_t x = 0; x < width; ++x) {
        const float t = (static_cast<float>(x) - start) / band;
        const float v = t < 0.29f ? 0.52f * t + 0.03f : 1.55f * (t - 0.29f) + 0.18f;
        const float weight = 256.0f * std::min(1.0f, std::max(0.0f, v));
        curve.push_back(weight > 0.0f ? static_cast<uint32_t>(weight) : 0);
    }
    return curve;
}

Status paint_backdrop(Canvas& canvas, DirectoryArt& art, const BackdropSubject& subject) {
    BackdropCache& slot = subject.listing ? art.listing_backdrop : art.general_backdrop;
    const BackdropSubject kept = subject.listing ? subject : BackdropSubject{};
    if (canvas.clip && !holds(slot, canvas, kept)) {
        // The whole backdrop is painted aside first, and kept; its part in the clip is copied.
        Result<Canvas> aside = make_canvas_for_overwrite(canvas.width, canvas.height);
        if (!aside) return fail(aside.error());
        if (Status painted = paint_backdrop(*aside, art, subject); !painted) return painted;
    }
    if (holds(slot, canvas, kept)) {
        const PixelBox drawable = drawable_box(canvas);
        if (drawable.empty()) return {};
        const auto width = static_cast<size_t>(canvas.width);
        const auto columns = static_cast<size_t>(drawable.x1 - drawable.x0);
        for (int32_t py = drawable.y0; py < drawable.y1; ++py) {
            const size_t at = static_cast<size_t>(py) * width + static_cast<size_t>(drawable.x0);
            std::copy_n(slot.pixels->begin() + static_cast<ptrdiff_t>(at), columns,
                        canvas.pixels.begin() + static_cast<ptrdiff_t>(at));
        }
        return {};
    }

    std::fill(canvas.pixels.begin(), canvas.pixels.end(), kBackdropInk);
    std::optional<Picture> picture;
    if (!art.properties_folder.empty()) {
        const std::string file = join_path(
            art.properties_folder, subject.listing ? listing_backdrop_file(subject.key) : kSkyFile);
        // A missing or unreadable picture is no failure: the illustration stands in for it.
        if (Result<Picture> decoded = art.decode(file, kMostBackdropWidth, kMostBackdropHeight)) {
            picture = std::move(*decoded);
        }
    }
    if (picture) {
        const size_t count = picture->canvas.pixels.size();
        if (picture->width < 1 || picture->height < 1 ||
            count != static_cast<size_t>(picture->width) * static_cast<size_t>(picture->height)) {
            return failf("{} pixels for a picture of {} by {}", count, picture->width,
                         picture->height);
        }
        cover_with_picture(canvas, *picture);
    } else {
        CanvasSurface surface(canvas);
        if (Status drawn = paint_illustration(surface, {0, 0, static_cast<float>(canvas.width),
                                                        static_cast<float>(canvas.height)});
            !drawn) {
            return drawn;
        }
    }

    if (subject.listing) {
        shade_listing_backdrop(canvas);
    } else {
        shade_general_backdrop(canvas);
    }
    slot.subject = kept;
    slot.width = canvas.width;
    slot.height = canvas.height;
    slot.pixels = canvas.pixels;
    return {};
}

// ---- 5. The illustration and the card pictures -------------------------------------------------

Status paint_illustration(DirectorySurface& surface, const Rect& rect) {
    const float x = rect.x;
    const float y = rect.y;
    const float w = rect.w;
    const float h = rect.h;
    surface.fill(rect, kPlum, 0);
    surface.fill({x + 0.53f * w, y + 0.19f * h, 0.49f * h, 0.49f * h}, kAmber, 0.245f * h);

    struct House {
        float x, y, width, height;
        uint32_t colour;
    };
    const std::array<House, 3> houses = {{
        {x + 0.01f * w, y + 0.64f * h, 0.44f * w, 0.36f * h, kRose},
        {x + 0.54f * w, y + 0.57f * h, 0.46f * w, 0.43f * h, kWine},
        {x + 0.24f * w, y + 0.48f * h, 0.51f * w, 0.52f * h, kBackdropInk},
    }};
    for (const House& house : houses) {
        const float bx = house.x;
        const float by = house.y;
        const float bw = house.width;
        surface.fill({bx, by, bw, house.height}, house.colour, 0);
        const std::array<Point, 3> roof = {{{bx - 0.08f * bw, by + 0.015f * h},
                                            {bx + 0.5f * bw, by - 0.29f * bw},
                                            {bx + 1.08f * bw, by + 0.015f * h}}};
        surface.polyline(roof, house.colour, 0.045f * h);
        for (float f : {0.19f, 0.37f, 0.68f})
            surface.fill({bx + f * bw, by + 0.1f * h, 0.12f * bw, 0.18f * h}, kPeach, 0);
    }
    return {};
}

Status draw_listing_picture(DirectorySurface& surface, const std::string& properties_folder,
                            const Rect& rect, PropertyKey key) {
    if (!properties_folder.empty()) {
        const Result<bool> drawn =
            surface.picture_file(join_path(properties_folder, listing_card_file(key)), rect);
        if (drawn && *drawn) return {};
    }
    return paint_illustration(surface, rect);
}

Status draw_rounded_picture(DirectorySurface& surface, const DirectoryArt& art, const Rect& rect,
                            float radius, PropertyKey key) {
    surface.clip_to_rounded_rect(rect, radius);
    const Status drawn = draw_listing_picture(surface, art.properties_folder, rect, key);
    surface.clear_clip();
    return drawn;
}

}  // namespace marrowick
