// The float compositing rule of compositing.hpp on the four channels of a word at once. Each
// lane does the same single-precision operations in the same order as the scalar code, so the
// results are the same bit for bit. Lanes are in the word's byte order: B, G, R, A.
// Threads: any thread (pure functions; in practice the painters).
#pragma once

#include <emmintrin.h>

#include <cstdint>

namespace marrowick {

inline __m128 word_lanes(uint32_t word) {
    const __m128i zero = _mm_setzero_si128();
    __m128i v = _mm_cvtsi32_si128(static_cast<int>(word));
    v = _mm_unpacklo_epi8(v, zero);
    v = _mm_unpacklo_epi16(v, zero);
    return _mm_cvtepi32_ps(v);
}

// `channel_byte` of each lane before the packing into bytes: the lane at most 255 rounded to
// nearest, halves away from zero; a lane below 0 or NaN ends at or below 0, which the packing
// (`_mm_packs_epi32`, then `_mm_packus_epi16`) takes to 0.
inline __m128i rounded_lanes(__m128 v) {
    v = _mm_min_ps(_mm_set1_ps(255.0f), v);  // a NaN lane stays NaN and ends as 0
    const __m128i whole = _mm_cvttps_epi32(v);
    const __m128 fraction = _mm_sub_ps(v, _mm_cvtepi32_ps(whole));
    // All ones (minus one) where the fraction rounds up.
    return _mm_sub_epi32(whole, _mm_castps_si128(_mm_cmpge_ps(fraction, _mm_set1_ps(0.5f))));
}

// `channel_byte` of each lane, packed into a word.
inline uint32_t pack_channel_bytes(__m128 v) {
    const __m128i whole = rounded_lanes(v);
    const __m128i halves = _mm_packs_epi32(whole, whole);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(halves, halves)));
}

// `composite_over` with the source's lanes (b, g, r, a) and inv = 1 - a / 255.
inline uint32_t composite_over_lanes(uint32_t dst, __m128 source, float inv) {
    return pack_channel_bytes(_mm_add_ps(_mm_mul_ps(word_lanes(dst), _mm_set1_ps(inv)), source));
}

}  // namespace marrowick
