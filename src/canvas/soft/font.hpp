// One font parsed by FreeType from the bytes of a TrueType or OpenType file (the first face
// of a collection): its character map, advances, kerning pairs, units per em and line
// metrics, and its glyphs rasterised to coverage bitmaps.
// Threads: any thread; glyph indexes, advances and kerning are looked up without a lock once
// known, and FreeType is asked (a first lookup, rasterising) behind the font's own lock.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "lib/result.hpp"

namespace marrowick {

// Ascent (positive upwards) and descent (negative) in font units.
struct LineMetrics {
    float ascent = 0;
    float descent = 0;
};

// A glyph's coverage at one size: one byte a pixel, row by row, each row `stride` bytes from the
// last (its width rounded up to a multiple of four, the bytes past the width 0, so that the
// painters can blend whole groups of four); `left` is the column of the bitmap's left edge from
// the pen and `top` the row of its top edge from the baseline (negative above it).
struct RasterGlyph {
    std::vector<uint8_t> coverage;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    int32_t left = 0;
    int32_t top = 0;
};

// A fixed table of 32-bit keys to 32-bit values that any thread reads without a lock while one
// writer at a time (holding the font's lock) adds to it. Each entry is one 64-bit word, so a
// reader sees an entry whole or not at all. Once three quarters full it takes no more entries.
class MemoTable {
public:
    explicit MemoTable(size_t capacity);  // a power of two
    std::optional<uint32_t> find(uint32_t key) const;
    void insert(uint32_t key, uint32_t value);  // with the writer's lock held

private:
    static constexpr uint64_t kEmpty = ~uint64_t{0};  // no key has the value ~0 here
    // The key's first slot from the top bits of its product: a kerning key's low bits are the
    // right glyph alone, so its low bits would crowd every pair ending in one glyph together.
    size_t slot_of(uint32_t key) const { return (key * 0x9E3779B1u) >> shift_; }
    std::unique_ptr<std::atomic<uint64_t>[]> slots_;
    size_t mask_ = 0;
    unsigned shift_ = 0;  // 32 less the bits of the capacity
    size_t used_ = 0;     // guarded by the writer's lock
};

// The pixel box that any glyph of a font may ink, as font units: the face's bounding box.
struct FontBox {
    float x_min = 0;
    float y_min = 0;
    float x_max = 0;
    float y_max = 0;
};

class Font {
public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // A number that no other font of the process has.
    uint64_t id() const { return id_; }
    float units_per_em() const { return units_per_em_; }
    const std::optional<LineMetrics>& line_metrics() const { return line_metrics_; }

    // The face's bounding box, when it gives a sensible one.
    const std::optional<FontBox>& box() const { return box_; }

    // The glyph of the character, 0 when the character map lacks it.
    uint32_t glyph_index(char32_t character) const;
    // The advance width in font units.
    float advance(uint32_t glyph) const;
    // The kerning value of the pair in font units, 0 when the font has none for it.
    float kerning(uint32_t left, uint32_t right) const;
    // The three answers above are kept per font as they are first asked for and read back
    // without the font's lock; only rasterising holds it throughout.
    // The glyph at `size` pixels per em, unhinted; empty when it has no outline, the size is
    // not a positive number or the bitmap would be absurdly large.
    RasterGlyph rasterize(uint32_t glyph, float size) const;

private:
    friend Result<std::unique_ptr<Font>> load_font(std::string bytes);
    Font() = default;

    std::string bytes_;  // FreeType reads the face from these bytes for its whole life
    void* face_ = nullptr;
    uint64_t id_ = 0;
    float units_per_em_ = 0;
    std::optional<LineMetrics> line_metrics_;
    bool has_kerning_ = false;
    std::optional<FontBox> box_;
    mutable std::mutex mutex_;          // a FreeType face serves one thread at a time
    mutable MemoTable glyphs_{8192};    // character to glyph
    mutable MemoTable advances_{8192};  // glyph to advance (float bits)
    mutable MemoTable kerning_{8192};   // glyph pair (16 bits each) to kerning (float bits)
    // The same answers for the first characters and glyphs, where most of a Latin text lies,
    // in plain arrays small enough to stay near the processor: each entry 0 until known, then
    // 1 << 32 and the answer.
    static constexpr uint32_t kNearCharacters = 0x300;
    static constexpr uint32_t kNearGlyphs = 0x400;
    mutable std::array<std::atomic<uint64_t>, kNearCharacters> near_glyphs_{};
    mutable std::array<std::atomic<uint64_t>, kNearGlyphs> near_advances_{};
};

// Parses the bytes as a scalable font, taking the first face of a collection.
Result<std::unique_ptr<Font>> load_font(std::string bytes);

}  // namespace marrowick
