// The home registry built again from the layout store: a home's saved layout is kept only while
// the home is a listed home of the property table and is still owned under the ownership the
// layout was saved for, so that a layout saved before a home was sold and bought again, or a
// garage's, never reaches the other features.
// Threads: the script thread (the home state's opening and the sale).
#pragma once

#include <vector>

#include "layouts/home_registry.hpp"
#include "layouts/layout_store.hpp"

namespace marrowick {

// Leaves the records of the listed homes whose owned row has the record's receipt time, in
// order; an owned file that cannot be read keeps none. Takes the property table's read lock.
void keep_owned_registry_homes(std::vector<HomeRegistryRecord>& records);

// The registry becomes the store's layouts that `keep_owned_registry_homes` keeps, or empty
// without a store. The registry's write lock is taken first and the property table's read lock
// inside it, never the other way round.
void rebuild_home_registry(const LayoutStore* store);

}  // namespace marrowick
