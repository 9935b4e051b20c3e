/*
 * A lookup tries the small table of recent finds, then the map, and rasterises only when both
 * miss. The table points into the map, whose elements stay put when it rehashes, so clearing must
 * empty both together.
 */
#include "canvas/soft/glyph_cache.hpp"

namespace marrowick {

const RasterGlyph& GlyphCache::glyph(const Font& font, uint32_t index, float size) {
    const Key key{font.id(), index, std::bit_cast<uint32_t>(size)};
    Recent& recent = recent_[recent_slot(key)];
    if (recent.glyph != nullptr && recent.key == key) return *recent.glyph;
    auto found = glyphs_.find(key);
    if (found != glyphs_.end()) {
        recent = {key, &found->second};
        return found->second;
    }
    RasterGlyph made = font.rasterize(index, size);
    const size_t cost = made.coverage.size() + kGlyphCharge;
    if (cost > budget_) {
        oversized_ = std::move(made);
        return oversized_;
    }
    if (bytes_ + cost > budget_) clear();
    bytes_ += cost;
    const RasterGlyph& kept = glyphs_.emplace(key, std::move(made)).first->second;
    recent_[recent_slot(key)] = {key, &kept};
    return kept;
}

void GlyphCache::trim() {
    // `glyph` enforces only the byte budget, so between trims the map can hold more than
    // kMostGlyphs.
    if (glyphs_.size() > kMostGlyphs || bytes_ > budget_) clear();
    oversized_ = RasterGlyph{};
}

GlyphCache& this_thread_glyph_cache() {
    thread_local GlyphCache cache;
    return cache;
}

}  // namespace marrowick
