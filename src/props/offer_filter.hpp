// Which homes a list shows: the owned homes among a list of keys, or the homes on offer that
// are not among them.
// Threads: any thread.
#pragma once

#include <span>
#include <vector>

#include "property_rows/property.hpp"

namespace marrowick {

struct OfferFilter {
    bool owned_only = false;
    std::vector<PropertyKey> keys;
};

// A home with a price that the offers table offers, its key not among `excluded`.
bool is_home_on_offer(const Property& row, std::span<const PropertyKey> excluded);

// Only homes pass. With `owned_only` a home passes when its key is in the list; without it,
// when it has a price, the offers table offers it and its key is not in the list.
bool passes_offer_filter(const OfferFilter& filter, const Property& row);

}  // namespace marrowick
