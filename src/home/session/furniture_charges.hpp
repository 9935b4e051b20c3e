// The furniture charges of the editing sessions, kept in step with the home's layout file: the
// pieces that the open session added and that its layout holds are charged to the bill's file by
// the layout's saver before the layout file that holds them, and taken back when an undo takes
// them out of the layout before the editor closes; at the close they stand.
// Threads: `update_session_charges` and `settle_left_furniture_charge` the script thread or,
// at start-up, the start thread; the charge writer's functions the saver thread "Marrowick
// layouts".
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "home/session/edit_session.hpp"
#include "layouts/layout_file.hpp"
#include "layouts/layout_store.hpp"

namespace marrowick {

// The charges of the session's added pieces that the home's layout holds, for the store's next
// save.
void update_session_charges(LayoutStore& store, const EditSession& session,
                            const HomeLayout& layout);

// What brings the bill's file of the save folder to each save's charges.
std::shared_ptr<LayoutChargeWriter> make_furniture_charge_writer(std::string save_folder);

// The note of a charge that a game left within a save, settled by the store's layouts as they
// were read (before the bill of the folder is opened).
void settle_left_furniture_charge(const LayoutStore& store);

}  // namespace marrowick
