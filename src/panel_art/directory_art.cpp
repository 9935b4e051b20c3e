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

// Stretches the picture, taken as opaque, over the target that keeps 16:9 and covers the canvas,
// blending each pixel by the share of it that the target covers (and the canvas's mask).
void cover_with_picture(Canvas& canvas, const Picture& picture) {
    const float w = static_cast<float>(canvas.width);
    const float h = static_cast<float>(canvas.height);
    const float tw = covering_width(w, h);
    const float th = 9.0f * tw / 16.0f;
    if (!(tw > 0.0f) || !(th > 0.0f)) return;
    const float tx = (w - tw) / 2.0f;
    const float ty = (h - th) / 2.0f;
    const float pw = static_cast<float>(picture.width);
    const float ph = static_cast<float>(picture.height);
    const std::vector<FloatPixel> pixels = picture_float_pixels(picture);

    const int32_t column_begin = std::max(0, static_cast<int32_t>(std::floor(tx)));
    const int32_t column_end = static_cast<int32_t>(std::min(w, std::ceil(tx + tw)));
    const int32_t row_begin = std::max(0, static_cast<int32_t>(std::floor(ty)));
    const int32_t row_end = static_cast<int32_t>(std::min(h, std::ceil(ty + th)));
    if (column_begin >= column_end) return;

    // What each column of the target takes: its share and where it samples.
    std::vector<float> column_share;
    std::vector<float> column_sample;
    column_share.reserve(static_cast<size_t>(column_end - column_begin));
    column_sample.reserve(static_cast<size_t>(column_end - column_begin));
    for (int32_t px = column_begin; px < column_end; ++px) {
        const float x = static_cast<float>(px);
        column_share.push_back(overlap(x, tx, tx + tw));
        column_sample.push_back((x + 0.5f - tx) * pw / tw - 0.5f);
    }

    for (int32_t py = row_begin; py < row_end; ++py) {
        const float y = static_cast<float>(py);
        const float row_share = overlap(y, ty, ty + th);
        if (!(row_share > 0.0f)) continue;
        const float sy = (y + 0.5f - ty) * ph / th - 0.5f;
        uint32_t* row = canvas.pixels.data() + static_cast<size_t>(py) * canvas.width;
        for (int32_t px = column_begin; px < column_end; ++px) {
            const size_t column = static_cast<size_t>(px - column_begin);
            const float coverage = column_share[column] * row_share * mask_weight(canvas, px, py);
            if (!(coverage > 0.0f)) continue;
            const FloatPixel s =
                sample_bilinear(pixels, picture.width, picture.height, column_sample[column], sy);
            const uint32_t dst = row[px];
            const float keep = 1.0f - coverage;
            auto mix = [&](int shift, float sample) {
                return static_cast<uint32_t>(rounded_byte(
                           static_cast<float>(channel(dst, shift)) * keep + sample * coverage))
                       << shift;
            };
            row[px] = mix(24, 255.0f) | mix(16, s.r) | mix(8, s.g) | mix(0, s.b);
        }
    }
}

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
