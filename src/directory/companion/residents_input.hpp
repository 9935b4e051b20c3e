// The Residents page's branch of the directory's input handling: the overview of a slot with its
// buttons and slot tabs, the choice of kind, the breed and coat lists with their pages of
// eight, the name entry with its suggestions and the confirmation, whose confirmed action is the
// page's only command (the resident save).
// Threads: the script thread (the directory's tick).
#pragma once

#include "listings/directory_controls.hpp"
#include "listings/directory_records.hpp"
#include "listings/directory_view.hpp"

namespace marrowick {

// One input other than a close or one that leaves the page for a tab.
DirectoryCommand apply_residents_input(DirectoryView& view, const DirectoryRecords& records,
                                       const DirectoryInput& input);

}  // namespace marrowick
