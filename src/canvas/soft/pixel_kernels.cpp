/*
 * Paints solid colours and glyph coverage onto runs of 32-bit pixels with integer arithmetic
 * fitted to the float compositing rule. `make_fill_kernel` evaluates that rule for all 256
 * destination values and reduces it to one word, to a multiplier M and an offset B per channel, or
 * to lookup tables. The scalar, SSE2 and AVX2 functions then apply the result, the wider ones
 * passing their leftover pixels to narrower code. `paint_kernels` picks the set for the processor,
 * and `fill_kernel_for` keeps recent fill kernels per thread.
 */
#include "canvas/soft/pixel_kernels.hpp"

#include <emmintrin.h>
#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "canvas/soft/compositing.hpp"

namespace marrowick {
namespace {

// How far from the slope's own estimate the search for M goes.
constexpr long kReach = 4096;

// Lane 0 is the lowest byte and lane 3 the highest, the order in which the bytes lie in a
// little-endian register.
uint32_t channel(uint32_t word, int lane) {
    return (word >> (8 * lane)) & 0xFF;
}

uint32_t apply_tables(uint32_t d, const std::array<ChannelTable, 4>& t) {
    return static_cast<uint32_t>(t[0][channel(d, 0)]) |
           static_cast<uint32_t>(t[1][channel(d, 1)]) << 8 |
           static_cast<uint32_t>(t[2][channel(d, 2)]) << 16 |
           static_cast<uint32_t>(t[3][channel(d, 3)]) << 24;
}

// Reads the first four entries of `m` and `b`, one per lane.
uint32_t apply_pairs(uint32_t d, const uint16_t* m, const uint16_t* b) {
    uint32_t out = 0;
    for (int lane = 0; lane < 4; ++lane)
        out |= apply_pair(channel(d, lane), {m[lane], b[lane]}) << (8 * lane);
    return out;
}

// Splits 256 result words into the tables of their channels.
std::array<ChannelTable, 4> split_channels(const std::array<uint32_t, 256>& words) {
    std::array<ChannelTable, 4> tables{};
    for (int d = 0; d < 256; ++d) {
        for (int lane = 0; lane < 4; ++lane)
            tables[lane][d] = static_cast<uint8_t>(channel(words[d], lane));
    }
    return tables;
}

// One channel without a pair fails the whole colour. `m` and `b` may then be partly written, which
// does no harm because the caller switches to the tables.
bool fit_all(const std::array<ChannelTable, 4>& tables, float inv, uint16_t* m, uint16_t* b) {
    for (int lane = 0; lane < 4; ++lane) {
        const std::optional<ChannelPair> pair = fit_channel(tables[lane], inv);
        if (!pair) return false;
        m[lane] = pair->m;
        b[lane] = pair->b;
    }
    return true;
}

// The reference for one pixel, and the fallback of the vector code for groups with a tabled
// coverage value. `factors[c]` holds the four M and then the four B.
uint32_t blend_pixel(uint32_t d, uint8_t c, const GlyphBlend& g) {
    if (c == 0) return d;
    if (g.tabled[c]) return apply_tables(d, g.tables[g.table_of[c]]);
    return apply_pairs(d, g.factors[c].data(), g.factors[c].data() + 4);
}

// --- scalar ---

void fill_run_scalar(uint32_t* pixels, size_t count, const FillKernel& k) {
    switch (k.kind) {
        case FillKernel::Kind::Nothing:
            return;
        case FillKernel::Kind::Constant:
            std::fill_n(pixels, count, k.word);
            return;
        case FillKernel::Kind::Pairs:
            for (size_t i = 0; i < count; ++i)
                pixels[i] = apply_pairs(pixels[i], k.m.data(), k.b.data());
            return;
        case FillKernel::Kind::Tables:
            for (size_t i = 0; i < count; ++i)
                pixels[i] = apply_tables(pixels[i], k.tables);
            return;
    }
}

void blend_glyph_rows_scalar(uint32_t* pixels, size_t pixel_stride, const uint8_t* coverage,
                             size_t coverage_stride, size_t count, size_t rows,
                             const GlyphBlend& g) {
    if (g.nothing) return;
    for (size_t r = 0; r < rows; ++r) {
        // Both strides count elements, so `pixel_stride` is in pixels and not in bytes.
        uint32_t* p = pixels + r * pixel_stride;
        const uint8_t* c = coverage + r * coverage_stride;
        for (size_t i = 0; i < count; ++i)
            p[i] = blend_pixel(p[i], c[i], g);
    }
}

void blend_glyph_row_scalar(uint32_t* pixels, const uint8_t* coverage, size_t count,
                            const GlyphBlend& g) {
    // With a single row the strides are multiplied by 0, so their value does not matter.
    blend_glyph_rows_scalar(pixels, 0, coverage, 0, count, 1, g);
}

// --- SSE2 ---

// Four pixels through the pairs: each byte d becomes the 16-bit d << 8 by unpacking it above
// a zero byte, then (x · M) >> 16, + B, >> 8, and back to bytes.
[[gnu::always_inline]] inline __m128i pairs_sse2(__m128i v, __m128i m_lo, __m128i b_lo,
                                                 __m128i m_hi, __m128i b_hi) {
    const __m128i zero = _mm_setzero_si128();
    __m128i lo = _mm_unpacklo_epi8(zero, v);
    __m128i hi = _mm_unpackhi_epi8(zero, v);
    // With M = 32768 and B = 32640 a byte of 200 becomes 51200, then 25600, then 58240, and
    // finally 227. The addition stays within 16 bits for fitted pairs, because B is bounded so
    // that the sum is at most f(d) × 256 + 255.
    lo = _mm_srli_epi16(_mm_add_epi16(_mm_mulhi_epu16(lo, m_lo), b_lo), 8);
    hi = _mm_srli_epi16(_mm_add_epi16(_mm_mulhi_epu16(hi, m_hi), b_hi), 8);
    // After the shift each value is at most 255, so the saturating pack changes nothing.
    return _mm_packus_epi16(lo, hi);
}

void fill_run_sse2(uint32_t* pixels, size_t count, const FillKernel& k) {
    if (k.kind != FillKernel::Kind::Pairs) {
        if (k.kind == FillKernel::Kind::Constant) {
            const __m128i word = _mm_set1_epi32(static_cast<int>(k.word));
            size_t i = 0;
            for (; i + 4 <= count; i += 4)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + i), word);
            std::fill_n(pixels + i, count - i, k.word);
            return;
        }
        // Only `Nothing` and `Tables` are left here.
        fill_run_scalar(pixels, count, k);
        return;
    }
    // Aligned loads of eight values: `m` and `b` must lie on 16-byte boundaries and hold the four
    // channels twice, since each unpacked half contains two pixels.
    const __m128i m = _mm_load_si128(reinterpret_cast<const __m128i*>(k.m.data()));
    const __m128i b = _mm_load_si128(reinterpret_cast<const __m128i*>(k.b.data()));
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        auto* at = reinterpret_cast<__m128i*>(pixels + i);
        _mm_storeu_si128(at, pairs_sse2(_mm_loadu_si128(at), m, b, m, b));
    }
    for (; i < count; ++i)
        pixels[i] = apply_pairs(pixels[i], k.m.data(), k.b.data());
}

[[gnu::always_inline]] inline __m128i factors_of(const GlyphBlend& g, uint8_t c) {
    // An aligned load, so each entry of `factors` must start on a 16-byte boundary. M fills the
    // low 64 bits and B the high 64.
    return _mm_load_si128(reinterpret_cast<const __m128i*>(g.factors[c].data()));
}

bool any_tabled(const GlyphBlend& g, const uint8_t* c, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (g.tabled[c[i]]) return true;
    }
    return false;
}

// Four pixels through the pairs of their coverage values.
[[gnu::always_inline]] inline __m128i blend_four_sse2(__m128i v, const uint8_t* c,
                                                      const GlyphBlend& g) {
    const __m128i f0 = factors_of(g, c[0]), f1 = factors_of(g, c[1]);
    const __m128i f2 = factors_of(g, c[2]), f3 = factors_of(g, c[3]);
    // Joining the low halves gives the M of two neighbouring pixels, joining the high halves their
    // B. A group may mix zero and nonzero coverage, so unless coverage 0 is tabled its pair has to
    // map every byte to itself.
    return pairs_sse2(v, _mm_unpacklo_epi64(f0, f1), _mm_unpackhi_epi64(f0, f1),
                      _mm_unpacklo_epi64(f2, f3), _mm_unpackhi_epi64(f2, f3));
}

// The last one to three pixels of a row through a buffer of four, the missing ones at
// coverage 0.
[[gnu::always_inline]] inline void blend_tail_sse2(uint32_t* pixels, const uint8_t* coverage,
                                                   size_t rest, const GlyphBlend& g, bool tabled) {
    // `rest` is 1 to 3. Only that many coverage bytes and pixels are read or written, as the row
    // may end where its buffer does.
    const uint8_t c[4] = {coverage[0], rest > 1 ? coverage[1] : uint8_t{0},
                          rest > 2 ? coverage[2] : uint8_t{0}, 0};
    if (tabled && any_tabled(g, c, 4)) {
        for (size_t j = 0; j < rest; ++j)
            pixels[j] = blend_pixel(pixels[j], c[j], g);
        return;
    }
    const __m128i v =
        _mm_setr_epi32(static_cast<int>(pixels[0]), rest > 1 ? static_cast<int>(pixels[1]) : 0,
                       rest > 2 ? static_cast<int>(pixels[2]) : 0, 0);
    const __m128i out = blend_four_sse2(v, c, g);
    pixels[0] = static_cast<uint32_t>(_mm_cvtsi128_si32(out));
    if (rest > 1) pixels[1] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(out, 4)));
    if (rest > 2) pixels[2] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(out, 8)));
}

[[gnu::always_inline]] inline void blend_row_sse2(uint32_t* pixels, const uint8_t* coverage,
                                                  size_t count, const GlyphBlend& g, bool tabled,
                                                  size_t i) {
    // `i` is where to begin, which lets the AVX2 row continue with the pixels it left over.
    for (; i + 4 <= count; i += 4) {
        uint32_t four = 0;
        std::memcpy(&four, coverage + i, 4);
        // Four uncovered pixels are skipped without being loaded or stored, a frequent case around
        // glyph outlines.
        if (four == 0) continue;
        const uint8_t* c = coverage + i;
        // `tabled` is false when the blend has no tables at all, which spares the look at each
        // coverage value.
        if (tabled && any_tabled(g, c, 4)) {
            for (int j = 0; j < 4; ++j)
                pixels[i + j] = blend_pixel(pixels[i + j], c[j], g);
            continue;
        }
        auto* at = reinterpret_cast<__m128i*>(pixels + i);
        _mm_storeu_si128(at, blend_four_sse2(_mm_loadu_si128(at), c, g));
    }
    // One to three pixels remain here; the tail code reads its first element unconditionally and
    // must not be called with none.
    if (count > i) blend_tail_sse2(pixels + i, coverage + i, count - i, g, tabled);
}

void blend_glyph_rows_sse2(uint32_t* pixels, size_t pixel_stride, const uint8_t* coverage,
                           size_t coverage_stride, size_t count, size_t rows, const GlyphBlend& g) {
    if (g.nothing) return;
    const bool tabled = !g.tables.empty();
    for (size_t r = 0; r < rows; ++r)
        blend_row_sse2(pixels + r * pixel_stride, coverage + r * coverage_stride, count, g, tabled,
                       0);
}

void blend_glyph_row_sse2(uint32_t* pixels, const uint8_t* coverage, size_t count,
                          const GlyphBlend& g) {
    blend_glyph_rows_sse2(pixels, 0, coverage, 0, count, 1, g);
}

// --- AVX2 ---

__attribute__((target("avx2"), always_inline)) inline __m256i pairs_avx2(__m256i v, __m256i m_lo,
                                                                         __m256i b_lo, __m256i m_hi,
                                                                         __m256i b_hi) {
    const __m256i zero = _mm256_setzero_si256();
    // AVX2 unpacks within each 128-bit half, hence the split order in `lo` and `hi`. The pack
    // below also works by halves and restores pixels 0 to 7.
    __m256i lo = _mm256_unpacklo_epi8(zero, v);  // pixels 0, 1 | 4, 5
    __m256i hi = _mm256_unpackhi_epi8(zero, v);  // pixels 2, 3 | 6, 7
    lo = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mulhi_epu16(lo, m_lo), b_lo), 8);
    hi = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mulhi_epu16(hi, m_hi), b_hi), 8);
    return _mm256_packus_epi16(lo, hi);
}

__attribute__((target("avx2"))) void fill_run_avx2(uint32_t* pixels, size_t count,
                                                   const FillKernel& k) {
    if (k.kind == FillKernel::Kind::Constant) {
        const __m256i word = _mm256_set1_epi32(static_cast<int>(k.word));
        size_t i = 0;
        for (; i + 8 <= count; i += 8)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels + i), word);
        std::fill_n(pixels + i, count - i, k.word);
        return;
    }
    if (k.kind != FillKernel::Kind::Pairs) {
        fill_run_scalar(pixels, count, k);
        return;
    }
    // The same eight values go into both halves, matching the four pixels that each unpacked
    // register holds.
    const __m256i m =
        _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(k.m.data())));
    const __m256i b =
        _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(k.b.data())));
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        auto* at = reinterpret_cast<__m256i*>(pixels + i);
        _mm256_storeu_si256(at, pairs_avx2(_mm256_loadu_si256(at), m, b, m, b));
    }
    // At most seven pixels are left: a run of 15 is done as 8, then 4, then 3 single ones.
    fill_run_sse2(pixels + i, count - i, k);
}

// The factors of pixels k and k + 4 side by side, one in each half, so that one unpack of two
// such pairs gives the M (or the B) of four pixels in the order the pixels' unpack has them.
__attribute__((target("avx2"), always_inline)) inline __m256i factor_pair_avx2(const GlyphBlend& g,
                                                                               const uint8_t* c,
                                                                               int k) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(factors_of(g, c[k])),
                                   factors_of(g, c[k + 4]), 1);
}

__attribute__((target("avx2"), always_inline)) inline void blend_row_avx2(
    uint32_t* pixels, const uint8_t* coverage, size_t count, const GlyphBlend& g, bool tabled) {
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t eight = 0;
        std::memcpy(&eight, coverage + i, 8);
        if (eight == 0) continue;
        const uint8_t* c = coverage + i;
        // A single tabled value sends all eight pixels through the scalar path, because the pairs
        // of that value are not to be used.
        if (tabled && any_tabled(g, c, 8)) {
            for (int j = 0; j < 8; ++j)
                pixels[i + j] = blend_pixel(pixels[i + j], c[j], g);
            continue;
        }
        const __m256i f04 = factor_pair_avx2(g, c, 0), f15 = factor_pair_avx2(g, c, 1);
        const __m256i f26 = factor_pair_avx2(g, c, 2), f37 = factor_pair_avx2(g, c, 3);
        // Within each half this puts the M of pixels 0 and 1, and of 4 and 5, side by side, in
        // line with `lo` in `pairs_avx2`.
        const __m256i m_lo = _mm256_unpacklo_epi64(f04, f15);  // pixels 0, 1 | 4, 5
        const __m256i b_lo = _mm256_unpackhi_epi64(f04, f15);
        const __m256i m_hi = _mm256_unpacklo_epi64(f26, f37);  // pixels 2, 3 | 6, 7
        const __m256i b_hi = _mm256_unpackhi_epi64(f26, f37);
        auto* at = reinterpret_cast<__m256i*>(pixels + i);
        _mm256_storeu_si256(at, pairs_avx2(_mm256_loadu_si256(at), m_lo, b_lo, m_hi, b_hi));
    }
    // The pointers are passed without an offset because `i` already carries the position.
    blend_row_sse2(pixels, coverage, count, g, tabled, i);
}

__attribute__((target("avx2"))) void blend_glyph_rows_avx2(uint32_t* pixels, size_t pixel_stride,
                                                           const uint8_t* coverage,
                                                           size_t coverage_stride, size_t count,
                                                           size_t rows, const GlyphBlend& g) {
    if (g.nothing) return;
    const bool tabled = !g.tables.empty();
    for (size_t r = 0; r < rows; ++r)
        blend_row_avx2(pixels + r * pixel_stride, coverage + r * coverage_stride, count, g, tabled);
}

__attribute__((target("avx2"))) void blend_glyph_row_avx2(uint32_t* pixels, const uint8_t* coverage,
                                                          size_t count, const GlyphBlend& g) {
    blend_glyph_rows_avx2(pixels, 0, coverage, 0, count, 1, g);
}

// Filled by position: the name, the fill, the single glyph row and the block of rows.
const PaintKernels kScalar{"scalar", fill_run_scalar, blend_glyph_row_scalar,
                           blend_glyph_rows_scalar};
const PaintKernels kSse2{"SSE2", fill_run_sse2, blend_glyph_row_sse2, blend_glyph_rows_sse2};
const PaintKernels kAvx2{"AVX2", fill_run_avx2, blend_glyph_row_avx2, blend_glyph_rows_avx2};

// A few fill kernels per thread, replaced in turn.
template <class Kernel, size_t N>
struct KernelShelf {
    std::array<uint32_t, N> colours{};
    std::array<std::unique_ptr<Kernel>, N> kernels;
    // The slot for the next miss. Slots are replaced in the order they were filled, however often
    // they are used.
    size_t next = 0;

    template <class Make>
    const Kernel& get(uint32_t colour, Make make) {
        for (size_t i = 0; i < N; ++i) {
            // The null test comes first because an empty slot's colour is 0, which is also a
            // colour that can be asked for.
            if (kernels[i] && colours[i] == colour) return *kernels[i];
        }
        const size_t at = next;
        next = (next + 1) % N;
        colours[at] = colour;
        kernels[at] = std::make_unique<Kernel>(make(colour));
        // The reference lasts until the slot is refilled: after N further misses on this shelf its
        // kernel is gone.
        return *kernels[at];
    }
};

}  // namespace

std::optional<ChannelPair> fit_channel(const ChannelTable& f, float inv) {
    alignas(16) std::array<float, 256> scaled;
    for (size_t d = 0; d < 256; ++d)
        scaled[d] = static_cast<float>(f[d]) * 256.0f;
    return fit_scaled_channel(scaled, inv);
}

std::optional<ChannelPair> fit_scaled_channel(const std::array<float, 256>& scaled, float inv) {
    // B must lie in [f(d) × 256 − q(d), f(d) × 256 + 255 − q(d)] for every d, with
    // q(d) = ((d << 8) · M) >> 16 = floor(d × M / 256). Every value is a whole number below
    // 2^24 (d × M is), so the floats hold each exactly and truncation is the floor.
    const long centre = std::clamp(std::lround(inv * 65536.0f), 0L, 65535L);
    const __m128 ceiling = _mm_set1_ps(255.0f);
    // The estimate first, then alternately above and below it.
    for (long i = 0; i <= 2 * kReach; ++i) {
        // Runs centre, +1, −1, +2, −2 and so on, up to 4096 away on each side, so the first M that
        // works is among the closest to the estimate.
        const long m = centre + ((i & 1) != 0 ? (i + 1) / 2 : -(i / 2));
        if (m < 0 || m > 65535) continue;
        const __m128 step = _mm_set1_ps(static_cast<float>(m) / 256.0f);
        // Four bounds of each kind at a time, apart, so that the maxima and minima need not
        // wait for one another.
        __m128 lo[4], hi[4];
        for (size_t k = 0; k < 4; ++k) {
            // The starting bounds are the range of a 16-bit B, so any result can be stored without
            // a further check.
            lo[k] = _mm_setzero_ps();
            hi[k] = _mm_set1_ps(65535.0f);
        }
        for (size_t at = 0; at < 256; at += 16) {
            for (size_t k = 0; k < 4; ++k) {
                const __m128 d = _mm_load_ps(kByteFloats.values.data() + at + 4 * k);
                const __m128 q = _mm_cvtepi32_ps(_mm_cvttps_epi32(_mm_mul_ps(d, step)));
                const __m128 low = _mm_sub_ps(_mm_load_ps(scaled.data() + at + 4 * k), q);
                // Each d narrows the interval: B must reach the largest lower bound and stay at or
                // under the smallest upper bound.
                lo[k] = _mm_max_ps(lo[k], low);
                hi[k] = _mm_min_ps(hi[k], _mm_add_ps(low, ceiling));
            }
        }
        alignas(16) float los[4], his[4];
        _mm_store_ps(los, _mm_max_ps(_mm_max_ps(lo[0], lo[1]), _mm_max_ps(lo[2], lo[3])));
        _mm_store_ps(his, _mm_min_ps(_mm_min_ps(hi[0], hi[1]), _mm_min_ps(hi[2], hi[3])));
        const float low = std::max(std::max(los[0], los[1]), std::max(los[2], los[3]));
        const float high = std::min(std::min(his[0], his[1]), std::min(his[2], his[3]));
        // Any B in the interval reproduces the whole table, and the smallest is taken. For f(d) =
        // d and a slope of 1, M is 65535 and q(d) is 256 × d − 1 for every d above 0, so the
        // bounds are 1 and 255 and the first try gives B = 1.
        if (low <= high) {
            return ChannelPair{static_cast<uint16_t>(m), static_cast<uint16_t>(low)};
        }
    }
    // No M within reach fits all 256 values; `make_fill_kernel` then keeps the tables.
    return std::nullopt;
}

FillKernel make_fill_kernel(uint32_t colour, bool use_pairs) {
    FillKernel kernel;
    // The float rule at coverage 1 and mask weight 1.
    const float weight = 1.0f;
    const float k = weight * (static_cast<float>(alpha_of(colour)) / 255.0f);
    // A fully transparent colour returns the kernel in its default state.
    if (!(k > 0.0f)) return kernel;
    const float a = k * 255.0f;
    const float r = k * static_cast<float>(red_of(colour));
    const float g = k * static_cast<float>(green_of(colour));
    const float b = k * static_cast<float>(blue_of(colour));
    std::array<uint32_t, 256> words{};
    for (uint32_t d = 0; d < 256; ++d)
        words[d] = composite_over(d * 0x01010101u, a, r, g, b);
    // The result ignores the destination, as with an opaque colour, so a plain store replaces any
    // arithmetic.
    if (std::all_of(words.begin(), words.end(), [&](uint32_t w) { return w == words[0]; })) {
        kernel.kind = FillKernel::Kind::Constant;
        kernel.word = words[0];
        return kernel;
    }
    // Filled before the fit because the pairs are fitted to these tables; they also remain in a
    // kernel that ends up using pairs.
    kernel.tables = split_channels(words);
    // The share of the destination that shows through, which is the slope of every channel. Alpha
    // 128 gives about 0.498, so the search for M starts near 32639.
    const float inv = 1.0f - a / 255.0f;
    if (use_pairs && fit_all(kernel.tables, inv, kernel.m.data(), kernel.b.data())) {
        // Repeats the four channels in the upper half for the vector loads, which cover two pixels
        // at once.
        std::copy_n(kernel.m.data(), 4, kernel.m.data() + 4);
        std::copy_n(kernel.b.data(), 4, kernel.b.data() + 4);
        kernel.kind = FillKernel::Kind::Pairs;
    } else {
        kernel.kind = FillKernel::Kind::Tables;
    }
    return kernel;
}

const PaintKernels& scalar_kernels() {
    return kScalar;
}

const PaintKernels& sse2_kernels() {
    return kSse2;
}

const PaintKernels* avx2_kernels() {
    // The processor is asked once, on the first call. Callers must be ready for a null result.
    static const bool has = __builtin_cpu_supports("avx2");
    return has ? &kAvx2 : nullptr;
}

const PaintKernels& paint_kernels() {
    // Chosen once for the whole process; SSE2 is the fallback, and the scalar set is reached only
    // through `scalar_kernels`.
    static const PaintKernels* best = avx2_kernels() != nullptr ? avx2_kernels() : &kSse2;
    return *best;
}

const FillKernel& fill_kernel_for(uint32_t colour) {
    // One shelf per thread needs no lock. The returned reference belongs to the calling thread and
    // may be replaced after 16 more colours that are not on the shelf, so it is meant for
    // immediate use.
    thread_local KernelShelf<FillKernel, 16> shelf;
    return shelf.get(colour, [](uint32_t c) { return make_fill_kernel(c); });
}

}  // namespace marrowick
