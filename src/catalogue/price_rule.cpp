#include "catalogue/price_rule.hpp"

#include <algorithm>

namespace marrowick {

std::optional<uint32_t> home_price(std::optional<uint32_t> listed, PropertyKey key,
                                   const Settings& settings) {
    if (!listed) return std::nullopt;
    const uint64_t percent = settings.home_price_percent;
    if (percent == 0) return 0;
    if (auto fixed = settings.fixed_prices.find(key); fixed != settings.fixed_prices.end()) {
        return fixed->second;
    }
    if (*listed == 0) return 0;
    const uint64_t scaled = uint64_t{*listed} * percent;
    if (scaled < 50) return 1;
    return static_cast<uint32_t>(std::min<uint64_t>((scaled + 50) / 100, 2147483647));
}

void apply_home_price_rule(std::vector<Property>& rows, const Settings& settings) {
    for (Property& row : rows) {
        if (row.source == PropertySource::Home)
            row.price = home_price(row.price, row.key, settings);
    }
}

}  // namespace marrowick
