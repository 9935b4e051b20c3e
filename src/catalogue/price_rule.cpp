/*
 * Turns listed prices into the prices that players pay, by rules tried in a fixed order: no price,
 * free homes, a fixed price, then the percentage.
 */
#include "catalogue/price_rule.hpp"

#include "lib/numbers.hpp"

namespace marrowick {

std::optional<uint32_t> home_price(std::optional<uint32_t> listed, PropertyKey key,
                                   const Settings& settings) {
    if (!listed) return std::nullopt;
    const uint64_t percent = settings.home_price_percent;
    if (percent == 0) return 0;
    if (auto fixed = settings.fixed_prices.find(key); fixed != settings.fixed_prices.end()) {
        return fixed->second;
    }
    // A listed price of 0 stays 0 here, before the scaling with its minimum of 1.
    if (*listed == 0) return 0;
    return scale_price_by_percent(*listed, percent);
}

void apply_home_price_rule(std::vector<Property>& rows, const Settings& settings) {
    for (Property& row : rows) {
        if (row.source == PropertySource::Home)
            row.price = home_price(row.price, row.key, settings);
    }
}

}  // namespace marrowick
