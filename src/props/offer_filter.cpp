#include "props/offer_filter.hpp"

#include <algorithm>

#include "settings/offers_table.hpp"

namespace marrowick {

bool passes_offer_filter(const OfferFilter& filter, const Property& row) {
    if (row.source != PropertySource::Home) return false;
    const bool listed =
        std::find(filter.keys.begin(), filter.keys.end(), row.key) != filter.keys.end();
    if (filter.owned_only) return listed;
    return row.price && is_offered(row.key) && !listed;
}

}  // namespace marrowick
