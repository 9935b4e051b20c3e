// Exact integer forms of the float compositing rule, for the runs where it is the same function
// for every pixel: a constant colour at full coverage, and a glyph's coverage values.
//
// For a given source, each channel's result is a function f of the destination byte d alone.
// It is matched by f(d) = ((((d << 8) · M) >> 16) + B) >> 8 for a pair (M, B) that is searched
// for and checked against all 256 values of d; where no pair is found, a 256-entry table built
// with the float rule stands in. The kernels run on SSE2 and, where the processor has it, AVX2.
// Threads: any thread (in practice the painters); a kernel belongs to the one that made it, and
// the choice of the processor's kernels is made once, on first use.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace marrowick {

// One channel's function as its 256 results, and the pair that computes it, if any.
using ChannelTable = std::array<uint8_t, 256>;
struct ChannelPair {
    uint16_t m = 0;
    uint16_t b = 0;
};
std::optional<ChannelPair> fit_channel(const ChannelTable& f, float inv);
// The same for the results given times 256, as floats (exact): the check runs four destination
// bytes at a time.
std::optional<ChannelPair> fit_scaled_channel(const std::array<float, 256>& scaled, float inv);

// Each destination byte d as a float, at d.
struct ByteFloats {
    alignas(16) std::array<float, 256> values;
};
inline constexpr ByteFloats kByteFloats = [] {
    ByteFloats bytes{};
    for (int d = 0; d < 256; ++d)
        bytes.values[d] = static_cast<float>(d);
    return bytes;
}();
inline uint32_t apply_pair(uint32_t d, ChannelPair p) {
    return ((((d << 8) * p.m) >> 16) + p.b) >> 8;
}

// A straight colour composited at full coverage without a mask.
struct FillKernel {
    enum class Kind : uint8_t { Nothing, Constant, Pairs, Tables };
    Kind kind = Kind::Nothing;
    uint32_t word = 0;                        // Constant: the result whatever the destination
    alignas(16) std::array<uint16_t, 8> m{};  // Pairs: lanes B, G, R, A, twice
    alignas(16) std::array<uint16_t, 8> b{};
    std::array<ChannelTable, 4> tables{};  // Tables: channels B, G, R, A
};
// `use_pairs` false builds the tables even where pairs exist (the tests check both).
FillKernel make_fill_kernel(uint32_t colour, bool use_pairs = true);

// One pixel through the kernel, as `fill_run` writes it: for a few pixels, where a call of the
// run's kernel would cost more than the pixels.
inline uint32_t fill_pixel(uint32_t d, const FillKernel& k) {
    switch (k.kind) {
        case FillKernel::Kind::Nothing:
            return d;
        case FillKernel::Kind::Constant:
            return k.word;
        case FillKernel::Kind::Pairs: {
            uint32_t out = 0;
            for (int lane = 0; lane < 4; ++lane) {
                const uint32_t c = (d >> (8 * lane)) & 0xFF;
                out |=
                    apply_pair(c, {k.m[static_cast<size_t>(lane)], k.b[static_cast<size_t>(lane)]})
                    << (8 * lane);
            }
            return out;
        }
        case FillKernel::Kind::Tables: {
            uint32_t out = 0;
            for (int lane = 0; lane < 4; ++lane) {
                const uint32_t c = (d >> (8 * lane)) & 0xFF;
                out |= static_cast<uint32_t>(k.tables[static_cast<size_t>(lane)][c]) << (8 * lane);
            }
            return out;
        }
    }
    return d;
}

// A straight colour for glyph coverage without a mask: per coverage value, the pairs of the
// four channels, or a table where no pair fits. Coverage 0 leaves the pixel as it is. Made by
// `make_glyph_blend` (glyph_blend.hpp).
struct GlyphBlend {
    uint32_t colour = 0;
    bool nothing = false;                                            // alpha 0: no pixel changes
    alignas(16) std::array<std::array<uint16_t, 8>, 256> factors{};  // m B, G, R, A; b B, G, R, A
    std::bitset<256> tabled;
    std::array<uint8_t, 256> table_of{};
    std::vector<std::array<ChannelTable, 4>> tables;
};

// The kernels of one instruction set.
struct PaintKernels {
    const char* name;
    void (*fill_run)(uint32_t* pixels, size_t count, const FillKernel& kernel);
    void (*blend_glyph_row)(uint32_t* pixels, const uint8_t* coverage, size_t count,
                            const GlyphBlend& blend);
    // `rows` rows of `count` pixels, the pixel and coverage rows `pixel_stride` and
    // `coverage_stride` apart.
    void (*blend_glyph_rows)(uint32_t* pixels, size_t pixel_stride, const uint8_t* coverage,
                             size_t coverage_stride, size_t count, size_t rows,
                             const GlyphBlend& blend);
};
const PaintKernels& scalar_kernels();
const PaintKernels& sse2_kernels();
// Null where the processor lacks AVX2.
const PaintKernels* avx2_kernels();
// The fastest set this processor runs.
const PaintKernels& paint_kernels();

// The calling thread's fill kernel for a colour, built on first use and kept for a few colours
// (a fill kernel is made in microseconds; a glyph blend is kept for every painter, see
// glyph_blend.hpp).
const FillKernel& fill_kernel_for(uint32_t colour);

}  // namespace marrowick
