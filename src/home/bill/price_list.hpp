// The built-in furniture price list and the price of one piece: the kind's base price scaled by
// the model's size in the game, rounded to a price step, times the furniture price percentage.
// Threads: any thread; `cached_model_extents` and `furniture_price` the script thread only
// (natives).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "natives/model_extents.hpp"

namespace marrowick {

struct PriceListEntry {
    std::string_view kind;      // exact, case-sensitive
    uint32_t base_price;        // dollars
    float reference_footprint;  // square metres
};

// The 100 built-in rows, in the order they are searched.
std::span<const PriceListEntry> built_in_price_list();

// The row of a kind name, or none.
const PriceListEntry* find_price_list_entry(std::string_view kind);

// The price before the percentage: the base scaled by the model's size when its box is known
// and sensible, rounded to the price step of its range, at least 5. A kind that is not in the
// list costs 100 at a reference footprint of 0.5 m².
uint32_t list_furniture_price(std::string_view kind, const std::optional<ModelExtents>& extents);

// (footprint / reference)^0.6, clamped to 0.5 ... 2.5.
float furniture_size_factor(float footprint, float reference);

// A raw price rounded to its step (5 below 100, 10 below 1,000, 50 below 10,000, else 100),
// halves away from zero, at least 5, then as unsigned 32-bit dollars.
uint32_t round_furniture_price(float raw);

// The list price times the furniture price percentage, rounded; 1 for a price that would round
// to nothing, at most 2,147,483,647.
uint32_t apply_furniture_percent(uint32_t price, uint32_t percent);

// The model's box through the game, kept per model once the game gave one. Script thread.
std::optional<ModelExtents> cached_model_extents(uint64_t model);

// The price in dollars of a furniture piece of that kind and model, by the current settings
// (0 while furniture prices are off). Script thread.
uint32_t furniture_price(std::string_view kind, uint64_t model);

}  // namespace marrowick
