// The price of a home in the property table: its listed price under the settings' home price
// percentage and fixed prices.
// Threads: any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "property_rows/property.hpp"
#include "settings/settings.hpp"

namespace marrowick {

// At 0 % every listed home is free (fixed prices do not apply); otherwise a fixed price, else
// the listed price times the percentage in 64 bits, halves up, at least 1 for a price that is
// not 0 and at most 2147483647. A home without a listed price stays without one.
std::optional<uint32_t> home_price(std::optional<uint32_t> listed, PropertyKey key,
                                   const Settings& settings);

// The rule applied to every home row (garages and places keep their prices).
void apply_home_price_rule(std::vector<Property>& rows, const Settings& settings);

}  // namespace marrowick
