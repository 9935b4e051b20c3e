/*
 * Turns a property row into the identity of its current ownership, choosing the lookup by the
 * row's source and passing a failed lookup's text on.
 */
#include "directory/model/listing_ownership.hpp"

#include "inventory/item_ownership.hpp"
#include "owned/owned_keys.hpp"

namespace marrowick {

Result<PlaceIdentity> check_listing_owned(const Property& row) {
    switch (row.source) {
        case PropertySource::Home: {
            auto receipt = read_owned_receipt(row.key);
            if (!receipt) return fail(receipt.error());
            // The variant remembers which kind it holds, so a home's identity cannot equal a
            // garage's.
            return PlaceIdentity(HomeReceipt{receipt->time, receipt->price});
        }
        case PropertySource::Garage: {
            auto guid = is_garage_owned(row.item);
            if (!guid) return fail(guid.error());
            return PlaceIdentity(GarageReceipt{*guid});
        }
        case PropertySource::Place:
            break;
    }
    return fail("Not a listing");
}

}  // namespace marrowick
