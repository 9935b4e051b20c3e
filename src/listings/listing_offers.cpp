#include "listings/listing_offers.hpp"

#include "settings/offers_table.hpp"

namespace marrowick {

// The source is tested first, so is_offered is asked about homes only.
bool is_listing_withdrawn(const Property& row) {
    return row.source == PropertySource::Home && !is_offered(row.key);
}

}  // namespace marrowick
