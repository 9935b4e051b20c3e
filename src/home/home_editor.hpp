// The furniture editor's opening and closing for the owned place the player is in, the checks
// that the home tick runs before and while it is open (free roam, the home still the one here,
// the player not gone), and the sale of the current home for home credit. Every refusal is a
// user text in the player's language.
// Threads: the script thread only (natives), with the home state's lock held.
#pragma once

#include <cstdint>

#include "home/home_state.hpp"
#include "lib/result.hpp"

namespace marrowick {

// The player's interior (0 outdoors) while the player is in free roam, else the refusal:
// "Finish the current activity first" while another activity holds the player, the player
// gate's reason, "Return to free roam", "Stand on foot in free roam", "Wait for the room to
// load", or a native's failure.
Result<uint32_t> check_free_roam(HomeState& state);
// The same interior without the refusal's text, for a step that only holds back: nothing is
// allocated while the player is held.
std::optional<uint32_t> find_free_roam_interior(HomeState& state);

// Opens the editor for the owned place here, with its worker when `with_overlay`; while a pet
// settles it only asks for the opening, which the home tick makes once the pet has settled.
Status open_editor(HomeState& state, bool with_overlay);

// Closes the session (its added pieces billed, its Saved notice asked for when it changed the
// layout) and the worker. Always succeeds.
void close_editor(HomeState& state);

// The home of the visit is still the owned place here: "No home selected", the free-roam
// refusal, the place query's failure, "Ownership or room changed".
Status check_home_selected(HomeState& state);

// The player has not left the visit's home: "No home selected", "Left the home", "Left the
// property", or a failure.
Status check_left_home(HomeState& state, uint32_t interior);

// Sells the visit's home for its sale credit: the owned row's retirement and the credit are handed
// to the writer thread (`lib/writer.hpp`), and the sale is under way (`state.pending_sale`, and
// on the activity board) until `step_home_sale` carries out the answer. A refusal ("Finish the
// current activity first" while a sale is under way) changes nothing.
Status sell_home(HomeState& state);

// The sale under way, once the writer has answered: after the change the editor is closed, the
// home's layout emptied, the registry rebuilt and the signs refreshed, its doors and looks given
// back and the Sold notice posted; a failed change is shown as the sale's refusal and changes
// nothing else. True while the sale still waits for the writer (the home tick then does nothing
// else); false once it ended, and when no sale is under way.
bool step_home_sale(HomeState& state);

}  // namespace marrowick
