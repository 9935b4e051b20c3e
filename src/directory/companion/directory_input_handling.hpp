// The one place where the directory's inputs change its browsing state: the directory's tick
// hands every queued input to `apply_directory_input`, which changes the view and answers the
// command for the tick to carry out; it never calls a native and never writes a file. Beside
// it, the saves of the Residents page and of the partner's visits, which the tick runs for the
// commands of those pages.
//
// Until the pages are built, the handler takes only what the frame of every page offers: a
// Close and Resume close the directory, Back leaves a listing page and closes from the Listings
// page, and a listing tab shows its listings. The two saves refuse.
// Threads: the script thread (the directory's tick).
#pragma once

#include <optional>

#include "directory/model/directory_controls.hpp"
#include "directory/model/directory_records.hpp"
#include "directory/model/directory_view.hpp"
#include "directory/model/listing_view.hpp"
#include "lib/result.hpp"
#include "lib/vector3.hpp"

namespace marrowick {

DirectoryCommand apply_directory_input(DirectoryView& view, const DirectoryRecords& records,
                                       const DirectoryInput& input);

// The Residents page's save for the home of the key: the form's action with its breed and name,
// and for Settle the spot that `settle_pets_here` gave.
Status run_resident_action(const ResidentRecords& pets, PropertyKey key, const ResidentForm& form,
                           const std::optional<Vector3>& settle_spot);

// The partner's visits to the home of the key (or, for the home visited now, no visits).
Status set_partner_visit_home(const PartnerRecords& partner, PropertyKey key);

}  // namespace marrowick
