#include "canvas/soft/glyph_cache.hpp"

namespace marrowick {

const RasterGlyph& GlyphCache::glyph(const Font& font, uint32_t index, float size) {
    const Key key{font.id(), index, std::bit_cast<uint32_t>(size)};
    auto found = glyphs_.find(key);
    if (found != glyphs_.end()) return found->second;
    return glyphs_.emplace(key, font.rasterize(index, size)).first->second;
}

void GlyphCache::trim() {
    if (glyphs_.size() > kMostGlyphs) glyphs_.clear();
}

GlyphCache& this_thread_glyph_cache() {
    thread_local GlyphCache cache;
    return cache;
}

}  // namespace marrowick
