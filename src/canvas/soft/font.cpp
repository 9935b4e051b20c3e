/*
 * Opens a face over bytes that the font owns and answers questions about its glyphs. A character,
 * glyph or pair is first looked up without a lock in an atomic array or a MemoTable; on a miss the
 * font's mutex is taken, FreeType is asked and the answer is stored for later readers. Those
 * answers do not depend on a size, while rasterize sets one on the face and copies the bitmap out
 * under the same mutex. Opening and closing faces use a second mutex, shared by all fonts.
 */
#include "canvas/soft/font.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_ADVANCES_H

#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>

#include "canvas/soft/float_math.hpp"

namespace marrowick {
namespace {

// Glyph bitmaps beyond this side are not made (a broken font could ask for gigabytes).
constexpr long kMaxGlyphSide = 4096;

struct FreeType {
    FT_Library library = nullptr;
    FT_Error error = 0;
    std::mutex mutex;  // faces are made and dropped one at a time
};

// Never destroyed, so that a font dropped while the process exits still finds the library and its
// mutex. A failed start stays in error, which load_font checks first.
FreeType& freetype() {
    static auto* shared = [] {
        auto* made = new FreeType();
        made->error = FT_Init_FreeType(&made->library);
        return made;
    }();
    return *shared;
}

// The FreeType header has already included FT_ERRORS_H, so its guard is undefined to expand it
// again, now as a switch whose cases return the message; an unlisted code reaches the format line.
std::string freetype_error_text(FT_Error error) {
#undef FTERRORS_H_
#define FT_ERRORDEF(e, v, s) \
    case v:                  \
        return s;
#define FT_ERROR_START_LIST switch (error) {
#define FT_ERROR_END_LIST }
#include FT_ERRORS_H
    return fmt::format("FreeType error {}", error);
}

FT_Face as_face(void* face) {
    return static_cast<FT_Face>(face);
}

std::atomic<uint64_t> next_font_id{1};

}  // namespace

// A power of two makes mask and shift agree: 8192 is 2^13, so the mask is 8191 and the shift 19,
// which leaves the product's top 13 bits as a slot from 0 to 8191.
MemoTable::MemoTable(size_t capacity)
    : slots_(new std::atomic<uint64_t>[capacity]),
      mask_(capacity - 1),
      shift_(32 - static_cast<unsigned>(std::countr_zero(capacity))) {
    for (size_t i = 0; i < capacity; ++i)
        slots_[i].store(kEmpty, std::memory_order_relaxed);
}

// Probes from the key's slot to the first empty one. The loop ends because insert keeps a quarter
// of the slots empty and entries are never removed.
std::optional<uint32_t> MemoTable::find(uint32_t key) const {
    for (size_t i = slot_of(key);; i = (i + 1) & mask_) {
        const uint64_t slot = slots_[i].load(std::memory_order_acquire);
        if (slot == kEmpty) return std::nullopt;
        if (static_cast<uint32_t>(slot >> 32) == key) return static_cast<uint32_t>(slot);
    }
}

void MemoTable::insert(uint32_t key, uint32_t value) {
    const uint64_t entry = static_cast<uint64_t>(key) << 32 | value;
    // An entry equal to kEmpty could not be told from a free slot. Of 8192 slots the 6144th entry
    // still fits (24576 is not above 24576); later ones are dropped, which costs a FreeType call
    // at each lookup.
    if (entry == kEmpty || (used_ + 1) * 4 > (mask_ + 1) * 3) return;
    for (size_t i = slot_of(key);; i = (i + 1) & mask_) {
        const uint64_t slot = slots_[i].load(std::memory_order_relaxed);
        if (slot != kEmpty && static_cast<uint32_t>(slot >> 32) == key) return;
        if (slot == kEmpty) {
            slots_[i].store(entry, std::memory_order_release);
            ++used_;
            return;
        }
    }
}

// The face is closed before bytes_ goes, since members are destroyed after this body. face_ is
// null when load_font could not open one.
Font::~Font() {
    if (face_ == nullptr) return;
    FreeType& ft = freetype();
    std::lock_guard lock(ft.mutex);
    FT_Done_Face(as_face(face_));
}

Result<std::unique_ptr<Font>> load_font(std::string bytes) {
    FreeType& ft = freetype();
    if (ft.error != 0) return failf("no font rasterizer: {}", freetype_error_text(ft.error));
    std::unique_ptr<Font> font(new Font());
    // The bytes move to their final place before the face is opened, because FreeType keeps the
    // pointer and makes no copy.
    font->bytes_ = std::move(bytes);
    FT_Face face = nullptr;
    {
        std::lock_guard lock(ft.mutex);
        FT_Error error =
            FT_New_Memory_Face(ft.library, reinterpret_cast<const FT_Byte*>(font->bytes_.data()),
                               static_cast<FT_Long>(font->bytes_.size()), 0, &face);
        if (error != 0) return failf("not a font: {}", freetype_error_text(error));
    }
    // From here on a failing return closes the face through ~Font.
    font->face_ = face;
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) return fail("not a scalable font");
    if (face->charmap == nullptr) FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    font->id_ = next_font_id.fetch_add(1);
    font->units_per_em_ = static_cast<float>(face->units_per_EM);
    if (face->ascender != 0 || face->descender != 0) {
        font->line_metrics_ =
            LineMetrics{static_cast<float>(face->ascender), static_cast<float>(face->descender)};
    }
    font->has_kerning_ = FT_HAS_KERNING(face);
    if (face->bbox.xMax > face->bbox.xMin && face->bbox.yMax > face->bbox.yMin) {
        font->box_ =
            FontBox{static_cast<float>(face->bbox.xMin), static_cast<float>(face->bbox.yMin),
                    static_cast<float>(face->bbox.xMax), static_cast<float>(face->bbox.yMax)};
    }
    return font;
}

namespace {

// Marks an entry as known, so that an answer of 0 is stored as 0x100000000 and not taken for one
// never asked; the cast to 32 bits drops the mark.
constexpr uint64_t kKnown = uint64_t{1} << 32;

}  // namespace

uint32_t Font::glyph_index(char32_t character) const {
    std::atomic<uint64_t>* near = character < kNearCharacters ? &near_glyphs_[character] : nullptr;
    if (near != nullptr) {
        if (const uint64_t known = near->load(std::memory_order_acquire); known != 0) {
            return static_cast<uint32_t>(known);
        }
    } else if (auto known = glyphs_.find(character)) {
        return *known;
    }
    std::lock_guard lock(mutex_);
    const uint32_t glyph = FT_Get_Char_Index(as_face(face_), character);
    if (near != nullptr) {
        near->store(kKnown | glyph, std::memory_order_release);
    } else {
        glyphs_.insert(character, glyph);
    }
    return glyph;
}

float Font::advance(uint32_t glyph) const {
    std::atomic<uint64_t>* near = glyph < kNearGlyphs ? &near_advances_[glyph] : nullptr;
    if (near != nullptr) {
        if (const uint64_t known = near->load(std::memory_order_acquire); known != 0) {
            return std::bit_cast<float>(static_cast<uint32_t>(known));
        }
    } else if (auto known = advances_.find(glyph)) {
        return std::bit_cast<float>(*known);
    }
    std::lock_guard lock(mutex_);
    FT_Fixed advance = 0;
    float value = 0.0f;
    // Unscaled advances come in font units and do not depend on the size rasterize last set. A
    // failure is remembered as 0.
    if (FT_Get_Advance(as_face(face_), glyph, FT_LOAD_NO_SCALE, &advance) == 0) {
        value = static_cast<float>(advance);
    }
    if (near != nullptr) {
        near->store(kKnown | std::bit_cast<uint32_t>(value), std::memory_order_release);
    } else {
        advances_.insert(glyph, std::bit_cast<uint32_t>(value));
    }
    return value;
}

float Font::kerning(uint32_t left, uint32_t right) const {
    if (!has_kerning_) return 0.0f;
    const bool keyed = left < 0x10000 && right < 0x10000;
    // Left 5 and right 7 make 0x00050007. Indexes of 0x10000 and up would overlap in the key, so
    // such pairs go to FreeType each time.
    const uint32_t key = left << 16 | right;
    if (keyed) {
        if (auto known = kerning_.find(key)) return std::bit_cast<float>(*known);
    }
    std::lock_guard lock(mutex_);
    FT_Vector kern{};
    float value = 0.0f;
    if (FT_Get_Kerning(as_face(face_), left, right, FT_KERNING_UNSCALED, &kern) == 0) {
        value = static_cast<float>(kern.x);
    }
    if (keyed) kerning_.insert(key, std::bit_cast<uint32_t>(value));
    return value;
}

RasterGlyph Font::rasterize(uint32_t glyph, float size) const {
    RasterGlyph out;
    // The negated tests also turn NaN away.
    if (!(size > 0.0f) || !(size <= 16384.0f)) return out;
    std::lock_guard lock(mutex_);
    FT_Face face = as_face(face_);
    // In 64ths of a pixel, since at 72 dpi a point is a pixel: 12.5 gives 800. The minimum of 1
    // keeps a tiny size from rounding to 0.
    const auto size_26_6 = std::max<FT_F26Dot6>(std::lround(size * 64.0f), 1);
    if (FT_Set_Char_Size(face, 0, size_26_6, 72, 72) != 0) return out;
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return out;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return out;
    FT_BBox box{};
    FT_Outline_Get_CBox(&slot->outline, &box);
    if ((box.xMax - box.xMin) / 64 > kMaxGlyphSide || (box.yMax - box.yMin) / 64 > kMaxGlyphSide) {
        return out;
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return out;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.buffer == nullptr) return out;
    out.width = static_cast<int32_t>(bitmap.width);
    out.height = static_cast<int32_t>(bitmap.rows);
    out.stride = (out.width + 3) & ~3;
    out.left = slot->bitmap_left;
    out.top = -slot->bitmap_top;
    // The resize fills with 0 and the copy below writes only the width, so the bytes past it stay
    // 0.
    out.coverage.resize(static_cast<size_t>(out.stride) * bitmap.rows);
    const long pitch = std::labs(bitmap.pitch);
    for (unsigned r = 0; r < bitmap.rows; ++r) {
        // A negative pitch stores the rows from the bottom up.
        const unsigned from = bitmap.pitch >= 0 ? r : bitmap.rows - 1 - r;
        std::memcpy(out.coverage.data() + static_cast<size_t>(r) * out.stride,
                    bitmap.buffer + static_cast<size_t>(from) * static_cast<size_t>(pitch),
                    bitmap.width);
    }
    return out;
}

}  // namespace marrowick
