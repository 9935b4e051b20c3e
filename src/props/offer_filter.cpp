/*
 * Decides whether a home is listed, reading one key list in two opposite ways: as the homes to
 * admit or as those to leave out.
 */
#include "props/offer_filter.hpp"

#include <algorithm>

#include "settings/offers_table.hpp"

namespace marrowick {

bool is_home_on_offer(const Property& row, std::span<const PropertyKey> excluded) {
    return row.source == PropertySource::Home && row.price && is_offered(row.key) &&
           std::find(excluded.begin(), excluded.end(), row.key) == excluded.end();
}

bool passes_offer_filter(const OfferFilter& filter, const Property& row) {
    // An empty list therefore excludes nothing here, but admits nothing below.
    if (!filter.owned_only) return is_home_on_offer(row, filter.keys);
    return row.source == PropertySource::Home &&
           std::find(filter.keys.begin(), filter.keys.end(), row.key) != filter.keys.end();
}

}  // namespace marrowick
