// Each painter thread's rasterised glyphs, by font, glyph and size.
// Threads: a painter; each thread has a cache of its own.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "canvas/soft/font.hpp"

namespace marrowick {

class GlyphCache {
public:
    // Emptied by `trim` once it holds more than this many glyphs.
    static constexpr size_t kMostGlyphs = 4096;
    // Nor does it keep more coverage than this: a glyph that would pass it empties the cache
    // first, and one larger than all of it is drawn without being kept.
    static constexpr size_t kByteBudget = size_t{32} << 20;

    explicit GlyphCache(size_t byte_budget = kByteBudget) : budget_(byte_budget) {}

    // The glyph, rasterised at the exact size and kept on first use. The reference stays
    // valid until the next call of `glyph`, `trim` or `clear`.
    const RasterGlyph& glyph(const Font& font, uint32_t index, float size);

    size_t size() const { return glyphs_.size(); }
    // The coverage bytes held, with a small charge for each glyph's bookkeeping.
    size_t bytes() const { return bytes_; }
    void clear() {
        glyphs_.clear();
        recent_.fill({});
        bytes_ = 0;
    }
    // Empties the cache when it holds more than kMostGlyphs or more than its byte budget.
    void trim();

private:
    static constexpr size_t kGlyphCharge = 64;
    struct Key {
        uint64_t font;
        uint32_t glyph;
        uint32_t size_bits;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& key) const {
            uint64_t h = key.font * 0x9E3779B97F4A7C15ull;
            h ^= (static_cast<uint64_t>(key.glyph) << 32 | key.size_bits) + (h << 6) + (h >> 2);
            return static_cast<size_t>(h);
        }
    };
    std::unordered_map<Key, RasterGlyph, KeyHash> glyphs_;
    // The glyphs found last, by the top bits of their key's hash: a warm line finds each of its
    // glyphs with one hash and one compare. The kept glyphs stay where they are until `clear`.
    struct Recent {
        Key key{};
        const RasterGlyph* glyph = nullptr;
    };
    static constexpr unsigned kRecentBits = 8;
    static size_t recent_slot(const Key& key) {
        const uint32_t mixed = key.glyph * 0x9E3779B1u + key.size_bits * 0x85EBCA77u +
                               static_cast<uint32_t>(key.font) * 0xC2B2AE3Du;
        return (mixed * 0x27D4EB2Fu) >> (32 - kRecentBits);
    }
    std::array<Recent, size_t{1} << kRecentBits> recent_{};
    size_t bytes_ = 0;
    size_t budget_;
    RasterGlyph oversized_;  // the last glyph too large to keep
};

// The calling thread's glyph cache.
GlyphCache& this_thread_glyph_cache();

template <class Use>
decltype(auto) with_glyph_cache(Use&& use) {
    return use(this_thread_glyph_cache());
}

}  // namespace marrowick
