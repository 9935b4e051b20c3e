// Whether a listed home may still be bought, by the offers table of the save folder.
// Threads: any thread.
#pragma once

#include "property_rows/property.hpp"

namespace marrowick {

// True for a home (source 0) that the offers table withdraws from sale (also called withheld):
// before the table is loaded only the withheld home 3bd46e8b; Key Lento never; a key of the table
// when its flag is 0; a key not in it only when it is the withheld home. Garages and places never.
// Never fails.
bool is_listing_withdrawn(const Property& row);

}  // namespace marrowick
