// The glyph blends of the colours that text is drawn in: each made once, on the first use of its
// colour anywhere in the process, and shared by every painter from then on.
//
// A blend holds, for each of the 255 coverage values, the pair of every channel that gives the
// float rule's result (or a table where no pair fits), found by checking the float rule against
// all 256 destination bytes; the checks run four destination bytes at a time, and channels of
// equal value (the alpha channel and white's three, say) share one check.
// Threads: any thread; the store of blends has its own lock, held only to look a colour up or to
// add one, never while a blend is made.
#pragma once

#include <cstddef>
#include <cstdint>

#include "canvas/soft/pixel_kernels.hpp"

namespace marrowick {

// The blend of one straight colour. `use_pairs` false builds the tables even where pairs exist
// (the tests check both).
GlyphBlend make_glyph_blend(uint32_t colour, bool use_pairs = true);

// The process keeps the blends of at most this many colours; the next colour after them starts
// the store afresh (a painter still holding a blend keeps it).
inline constexpr size_t kMostGlyphBlends = 1024;

// The colour's blend, made on its first use and kept for every painter. The reference stays
// valid until the calling thread's next call.
const GlyphBlend& glyph_blend_for(uint32_t colour);

// ---- For tests and diagnostics ----

// How many blends the process has made so far (the store's misses).
uint64_t glyph_blends_made();

}  // namespace marrowick
