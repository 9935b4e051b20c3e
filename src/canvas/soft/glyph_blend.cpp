#include "canvas/soft/glyph_blend.hpp"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "canvas/soft/compositing.hpp"

namespace marrowick {
namespace {

// One channel's results at one coverage for every destination byte d, times 256:
// channel_byte(source × a + d × keep) × 256, the float rule's own operations four bytes at a
// time. `channel_byte` is the whole part of the sum (held to 255), plus one where its fraction
// is at least a half; the sums are never negative.
void scaled_results(float source, float a, float keep, float* out) {
    const __m128 lifted = _mm_set1_ps(source * a);
    const __m128 kept = _mm_set1_ps(keep);
    const __m128 top = _mm_set1_ps(255.0f);
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 scale = _mm_set1_ps(256.0f);
    for (size_t d = 0; d < 256; d += 4) {
        const __m128 old = _mm_load_ps(kByteFloats.values.data() + d);
        const __m128 sum = _mm_min_ps(top, _mm_add_ps(lifted, _mm_mul_ps(old, kept)));
        const __m128 whole = _mm_cvtepi32_ps(_mm_cvttps_epi32(sum));
        const __m128 up = _mm_and_ps(_mm_cmpge_ps(_mm_sub_ps(sum, whole), half), one);
        _mm_store_ps(out + d, _mm_mul_ps(_mm_add_ps(whole, up), scale));
    }
}

// The lanes B, G, R, A of a word and the channel value each takes from the colour (the alpha
// channel takes 255).
std::array<float, 4> lane_sources(uint32_t colour) {
    return {static_cast<float>(blue_of(colour)), static_cast<float>(green_of(colour)),
            static_cast<float>(red_of(colour)), 255.0f};
}

// ---- The store ----------------------------------------------------------------------------

struct BlendStore {
    std::mutex mutex;
    std::unordered_map<uint32_t, std::shared_ptr<const GlyphBlend>> blends;
};

// Never destroyed: a painter may still draw while the process exits.
BlendStore& blend_store() {
    static auto* made = new BlendStore;
    return *made;
}

std::atomic<uint64_t> blends_made{0};

// Each thread's way to the blends it used last: a slot per colour's hash, so that a warm draw
// takes no lock.
struct RecentBlend {
    uint32_t colour = 0;
    std::shared_ptr<const GlyphBlend> blend;
};
constexpr size_t kRecentSlots = 64;

size_t recent_slot(uint32_t colour) {
    return (colour * 0x9E3779B1u) >> 26;  // the top 6 bits: 64 slots
}

std::shared_ptr<const GlyphBlend> stored_blend(uint32_t colour) {
    BlendStore& store = blend_store();
    {
        std::lock_guard lock(store.mutex);
        if (auto found = store.blends.find(colour); found != store.blends.end()) {
            return found->second;
        }
    }
    // Made outside the lock, so that another painter's warm colours never wait for it; a
    // painter that made the same colour meanwhile wins and this one is dropped.
    auto made = std::make_shared<const GlyphBlend>(make_glyph_blend(colour));
    blends_made.fetch_add(1, std::memory_order_relaxed);
    std::lock_guard lock(store.mutex);
    if (store.blends.size() >= kMostGlyphBlends && !store.blends.contains(colour)) {
        store.blends.clear();
    }
    return store.blends.emplace(colour, std::move(made)).first->second;
}

}  // namespace

GlyphBlend make_glyph_blend(uint32_t colour, bool use_pairs) {
    GlyphBlend blend;
    blend.colour = colour;
    const float alpha = static_cast<float>(alpha_of(colour)) / 255.0f;
    // Coverage 0 (and any coverage whose alpha comes to 0) leaves the pixel as it is.
    const std::array<uint16_t, 8> identity = {65535, 65535, 65535, 65535, 1, 1, 1, 1};
    blend.factors.fill(identity);
    blend.nothing = !(alpha > 0.0f);
    if (blend.nothing) return blend;

    const std::array<float, 4> sources = lane_sources(colour);
    // Each lane's results come from the first lane of the same channel value.
    std::array<int, 4> from{};
    for (int lane = 0; lane < 4; ++lane) {
        from[lane] = lane;
        for (int earlier = 0; earlier < lane; ++earlier) {
            if (sources[earlier] == sources[lane]) {
                from[lane] = earlier;
                break;
            }
        }
    }
    struct Scaled {
        alignas(16) std::array<float, 256> values;
    };
    std::array<Scaled, 4> scaled;
    for (int c = 1; c < 256; ++c) {
        // The float rule without a mask: its weight of 1 leaves the alpha as it is.
        const float a = static_cast<float>(c) / 255.0f * alpha * 1.0f;
        if (!(a > 0.0f)) continue;
        const float keep = 1.0f - a;
        uint16_t* f = blend.factors[c].data();
        bool paired = use_pairs;
        for (int lane = 0; lane < 4; ++lane) {
            if (from[lane] != lane) {
                f[lane] = f[from[lane]];
                f[lane + 4] = f[from[lane] + 4];
                continue;
            }
            scaled_results(sources[lane], a, keep, scaled[lane].values.data());
            if (!paired) continue;
            const std::optional<ChannelPair> pair = fit_scaled_channel(scaled[lane].values, keep);
            if (!pair) {
                paired = false;
                continue;
            }
            f[lane] = pair->m;
            f[lane + 4] = pair->b;
        }
        if (paired) continue;
        std::array<ChannelTable, 4> tables{};
        for (int lane = 0; lane < 4; ++lane) {
            const std::array<float, 256>& values = scaled[from[lane]].values;
            for (size_t d = 0; d < 256; ++d)
                tables[lane][d] = static_cast<uint8_t>(values[d] / 256.0f);
        }
        blend.tabled.set(static_cast<size_t>(c));
        blend.table_of[c] = static_cast<uint8_t>(blend.tables.size());
        blend.tables.push_back(tables);
    }
    return blend;
}

const GlyphBlend& glyph_blend_for(uint32_t colour) {
    thread_local std::array<RecentBlend, kRecentSlots> recent;
    RecentBlend& slot = recent[recent_slot(colour)];
    if (!slot.blend || slot.colour != colour) {
        slot.blend = stored_blend(colour);
        slot.colour = colour;
    }
    return *slot.blend;
}

uint64_t glyph_blends_made() {
    return blends_made.load(std::memory_order_relaxed);
}

}  // namespace marrowick
