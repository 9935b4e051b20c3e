// The saves of the Residents page and of the partner visits page, which the directory's tick
// runs for those pages' commands. Each rewrites one file of the profile under the lock file
// beside it, and only after it has found the file, the save folder and the owned file as the
// page showed them: a pet file (marrowick-pets.tsv or marrowick-farm.tsv, with its old row kept
// as the backup beside it before it changes) or marrowick-partner.tsv. Every write replaces the
// file whole, so a game killed at any step leaves the old text or the new one.
// Threads: the script thread (the directory's tick).
#pragma once

#include <optional>

#include "lib/result.hpp"
#include "lib/vector3.hpp"
#include "listings/directory_records.hpp"
#include "listings/directory_view.hpp"

namespace marrowick {

// The form's action (with its breed and name) for the home of the key, in the slot of the
// breed's kind; the spot that `settle_pets_here` gave for Settle, none for every other action.
// The failure is an English text: "invalid pet action", "no purchase", "invalid or stale
// resident", "stale resident", "resident changed", "profile or purchase changed", the lock's
// "pet file busy", a read's failure or the system's text of a failed write or removal.
Status run_resident_action(const ResidentRecords& pets, PropertyKey key, const ResidentForm& form,
                           const std::optional<Vector3>& settle_spot);

// Visits at the home of the key: on, moved there from another home, or off when the records
// name this very purchase as the home visited now. On success the partner's tick is told and
// "partner: saved home ..." is logged. The failure is an English text: "visit preference busy",
// "visit details changed", "home not owned", a read's failure or the system's text of a failed
// lock file or write.
Status set_partner_visit_home(const PartnerRecords& partner, PropertyKey key);

}  // namespace marrowick
