/*
 * Turns a furniture kind and a model into a price in dollars. furniture_price reads the settings,
 * gets the model's box from cached_model_extents, has list_furniture_price scale and round the
 * kind's base price, and applies the percentage last. A kind without a row, or a model without a
 * usable box, still gets a price. The only state that changes here is the box cache, guarded by
 * its mutex.
 */
#include "home/bill/price_list.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "lib/numbers.hpp"
#include "settings/settings.hpp"

namespace marrowick {
namespace {

// The size is part of the type: a row removed without lowering 100 leaves a last row with an empty
// kind and zero prices, which an empty name would match.
constexpr std::array<PriceListEntry, 100> kPriceList = {{
    {"Armchair", 450, 0.75f},
    {"Leather sofa", 2400, 1.9f},
    {"Wicker chair", 180, 0.5f},
    {"Bamboo sofa", 900, 1.7f},
    {"Office chair", 250, 0.55f},
    {"Gaming chair", 350, 0.65f},
    {"Lounge chair", 600, 0.8f},
    {"Leather chair", 700, 0.75f},
    {"Camp chair", 40, 0.45f},
    {"Wood chair", 120, 0.45f},
    {"Metal chair", 90, 0.45f},
    {"Stool", 70, 0.3f},
    {"Chair", 110, 0.45f},
    {"Sofa", 1200, 1.9f},
    {"Desk lamp", 45, 0.12f},
    {"Table lamp", 70, 0.2f},
    {"Floor lamp", 140, 0.6f},
    {"Chandelier", 1200, 0.7f},
    {"Wall light", 90, 0.08f},
    {"Pendant light", 160, 0.2f},
    {"Lantern", 50, 0.1f},
    {"Ceiling light", 120, 0.18f},
    {"Candle", 15, 0.02f},
    {"Fan", 80, 0.4f},
    {"TV stand", 250, 0.75f},
    {"Coffee table", 250, 0.65f},
    {"Dining table", 800, 1.6f},
    {"Side table", 120, 0.3f},
    {"Console table", 300, 0.9f},
    {"Folding table", 60, 1.3f},
    {"Wicker table", 150, 0.55f},
    {"Wood table", 400, 1.1f},
    {"Vanity", 450, 1},
    {"Table", 300, 1},
    {"Office desk", 500, 1.3f},
    {"Desk", 250, 0.9f},
    {"Double bed", 900, 2.8f},
    {"Queen bed", 1300, 3.4f},
    {"Twin bed", 500, 2},
    {"Pet bed", 60, 0.5f},
    {"Folding bed", 180, 1.5f},
    {"Mattress", 400, 2.8f},
    {"Headboard", 250, 1.8f},
    {"Bookcase", 220, 1.4f},
    {"Glass shelves", 280, 1.4f},
    {"Wall shelf", 50, 0.2f},
    {"Shelving", 150, 1.5f},
    {"Wardrobe", 700, 2},
    {"Chest of drawers", 400, 0.9f},
    {"Display case", 600, 1.4f},
    {"File cabinet", 180, 0.8f},
    {"Cabinet", 300, 0.9f},
    {"Rug", 250, 2.8f},
    {"Vase", 60, 0.08f},
    {"Flowers", 45, 0.15f},
    {"Figurine", 50, 0.05f},
    {"Clock", 70, 0.12f},
    {"Curtains", 120, 3.6f},
    {"Curtain", 70, 1.9f},
    {"Mirror", 180, 0.7f},
    {"Books", 30, 0.05f},
    {"Painting", 600, 0.7f},
    {"Wall art", 200, 0.5f},
    {"Poster", 25, 0.5f},
    {"Photo frame", 20, 0.05f},
    {"Picture", 80, 0.3f},
    {"Frame", 35, 0.2f},
    {"Refrigerator", 1400, 1.4f},
    {"Microwave", 150, 0.2f},
    {"Cooker", 900, 0.55f},
    {"Washing machine", 700, 0.5f},
    {"Laundry basket", 25, 0.2f},
    {"Television", 700, 0.85f},
    {"Game console", 500, 0.1f},
    {"Coffee maker", 150, 0.1f},
    {"Sink", 350, 0.4f},
    {"Shower", 450, 1.8f},
    {"Shower basket", 25, 0.05f},
    {"Drinks fridge", 450, 0.45f},
    {"Cash safe", 900, 0.3f},
    {"Radio", 60, 0.06f},
    {"Stereo", 350, 0.25f},
    {"Boombox", 120, 0.15f},
    {"Jukebox", 2500, 1.3f},
    {"Speaker", 220, 0.3f},
    {"Portable speaker", 90, 0.05f},
    {"Kettlebell (35 lb)", 70, 0.07f},
    {"Treadmill", 1500, 2.6f},
    {"Weight bench", 350, 1.8f},
    {"Exercise bike", 800, 1.45f},
    {"Chest fly machine", 1800, 3.2f},
    {"Dog bed", 60, 0.5f},
    {"Round bed", 50, 0.4f},
    {"Pet bowl", 15, 0.05f},
    {"Dog house", 250, 1},
    {"Dog toy", 10, 0.02f},
    {"Cat toy", 10, 0.05f},
    {"Pet carrier", 60, 0.25f},
    {"Litter tray", 30, 0.2f},
    {"Food tray", 20, 0.1f},
}};

constexpr uint32_t kUnlistedBase = 100;
constexpr float kUnlistedReference = 0.5f;
constexpr float kLargestSide = 20;  // metres, exclusive
constexpr uint32_t kLeastPrice = 5;

struct ExtentsCache {
    std::mutex mutex;
    std::unordered_map<uint64_t, ModelExtents> corners;
};

// Allocated once and never deleted, so the cache stays usable while other static objects are
// destroyed at exit.
ExtentsCache& extents_cache() {
    static auto* cache = new ExtentsCache();
    return *cache;
}

// The footprint of a sensible box: the product of its two largest sides.
std::optional<float> footprint_of(const ModelExtents& extents) {
    std::array<float, 3> sides = {extents.maximum.x - extents.minimum.x,
                                  extents.maximum.y - extents.minimum.y,
                                  extents.maximum.z - extents.minimum.z};
    for (float side : sides) {
        // Swapped corners give a negative side, refused here like zero, NaN and infinity. This
        // comes before the sort, whose ordering NaN would break.
        if (!std::isfinite(side) || side <= 0 || side >= kLargestSide) return std::nullopt;
    }
    // The smallest side is dropped, so a tall piece is measured by its face and not by the floor
    // it covers: 0.3 x 0.3 x 1.8 m gives 0.3 * 1.8 = 0.54 m².
    std::sort(sides.begin(), sides.end());
    return sides[1] * sides[2];
}

}  // namespace

std::span<const PriceListEntry> built_in_price_list() {
    return kPriceList;
}

const PriceListEntry* find_price_list_entry(std::string_view kind) {
    for (const PriceListEntry& entry : kPriceList) {
        if (entry.kind == kind) return &entry;
    }
    return nullptr;
}

float furniture_size_factor(float footprint, float reference) {
    // Twice the reference footprint gives 2^0.6, about 1.52; the clamp takes hold below roughly
    // 0.31 and above roughly 4.6 times the reference.
    return std::clamp(std::pow(footprint / reference, 0.6f), 0.5f, 2.5f);
}

uint32_t round_furniture_price(float raw) {
    // The step follows the raw price, not the rounded one: 996 takes step 10 and becomes 1,000.
    const float step = raw < 100 ? 5 : raw < 1000 ? 10 : raw < 10000 ? 50 : 100;
    // A raw 2 rounds to 0 and is lifted to 5. The rounded value stands first so that std::max
    // passes NaN on to the check below, which returns 0.
    const float price = std::max(std::round(raw / step) * step, static_cast<float>(kLeastPrice));
    // As unsigned 32-bit: the largest float below 2^32 is 4,294,967,040.
    if (!(price >= 0)) return 0;
    // Casting a float that does not fit is undefined behaviour, so larger values, infinity
    // included, are held here.
    if (price > 4294967040.0f) return UINT32_MAX;
    return static_cast<uint32_t>(price);
}

uint32_t apply_furniture_percent(uint32_t price, uint32_t percent) {
    return scale_price_by_percent(price, percent);
}

uint32_t list_furniture_price(std::string_view kind, const std::optional<ModelExtents>& extents) {
    const PriceListEntry* entry = find_price_list_entry(kind);
    const uint32_t base = entry != nullptr ? entry->base_price : kUnlistedBase;
    const float reference = entry != nullptr ? entry->reference_footprint : kUnlistedReference;
    float raw = static_cast<float>(base);
    if (extents) {
        if (auto footprint = footprint_of(*extents)) {
            // A Coffee table (250, reference 0.65) measuring 1.3 x 1 x 0.45 m has footprint 1.3
            // and factor 1.52; its raw price of about 379 rounds to 380.
            raw = static_cast<float>(base) * furniture_size_factor(*footprint, reference);
        }
    }
    return round_furniture_price(raw);
}

std::optional<ModelExtents> cached_model_extents(uint64_t model) {
    ExtentsCache& cache = extents_cache();
    {
        // The lock covers only the lookup and is taken again to store the answer, so it is not
        // held during the native call.
        std::lock_guard lock(cache.mutex);
        auto found = cache.corners.find(model);
        if (found != cache.corners.end()) return found->second;
    }
    // The game's model hashes are 32-bit; the native reads the low half of the cell.
    auto asked = get_model_extents(static_cast<uint32_t>(model));
    // Neither a failure nor an empty answer is stored, so the next call for the model asks again.
    if (!asked || !*asked) return std::nullopt;
    std::lock_guard lock(cache.mutex);
    cache.corners.insert_or_assign(model, **asked);
    return **asked;
}

uint32_t furniture_price(std::string_view kind, uint64_t model) {
    uint32_t percent;
    {
        auto settings = read_settings();
        // The bit switches prices off: when it is set, the piece costs 0.
        if ((settings->feature_flags & feature::kFurniturePrices) != 0) return 0;
        percent = settings->furniture_price_percent;
    }
    // Returns before the percentage step, which has a minimum of 1, so that 0 percent really means
    // free.
    if (percent == 0) return 0;
    return apply_furniture_percent(list_furniture_price(kind, cached_model_extents(model)),
                                   percent);
}

}  // namespace marrowick
