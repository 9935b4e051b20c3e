// Loads arbitrary bytes as a font and, when they parse, lays out and draws a short text with
// it: character map, advances, kerning, line metrics and glyph rasterising.
#include <cstddef>
#include <cstdint>
#include <string>

#include "canvas/soft/canvas.hpp"
#include "canvas/soft/font.hpp"
#include "canvas/soft/glyph_cache.hpp"
#include "canvas/soft/glyph_drawing.hpp"
#include "canvas/soft/text_shaping.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto font = marrowick::load_font(std::string(reinterpret_cast<const char*>(data), size));
    if (!font) return 0;
    const marrowick::Font* fonts[] = {font->get()};
    static auto* canvas = new marrowick::Canvas(*marrowick::make_canvas(96, 32));
    const marrowick::ShapedText shaped =
        marrowick::shape_with_fonts("AVa\u00E9\u4E2D\u2026 !", fonts, 14.5f);
    marrowick::draw_shaped_text(*canvas, shaped, 14.5f, 2.0f, 22.0f, {0, 0, 96, 32}, 0xC0FFFFFF);
    // Each input has its own glyphs: keep the cache from growing over the run.
    marrowick::this_thread_glyph_cache().clear();
    return 0;
}
