// The furniture editor of one home while it is open: its status line, the home's settings page
// (the doors' lock and opening distances, the restore of the original layout and the sale, each
// behind its confirmation), the close request and the prices of the pieces added in this
// session. The session lives in the home state and is stepped by the home tick once per tick
// with the actions that the editor's worker queued. It takes no edit of a piece yet: the pick,
// the moves and the shelf are built on it, and until then the actions that would start one are
// passed over.
// Threads: the script thread only, under the home state's lock.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "home/layout/layout_file.hpp"
#include "home/layout/layout_store.hpp"
#include "home/paint/editor_window.hpp"
#include "home/place/place_queries.hpp"
#include "home/world/home_world.hpp"
#include "lib/result.hpp"

namespace marrowick {

// What a step asks of the home tick.
enum class SessionOutcome : uint8_t {
    Nothing = 0,
    Close = 1,
    Sell = 2,
    Restore = 3,
    Changed = 4,  // the layout changed: store it
};

// The default opening distances, in metres, while a home's access sets none.
inline constexpr float kDefaultGateDistance = 12.0f;
inline constexpr float kDefaultGarageDistance = 6.0f;

struct EditSession {
    std::string status;
    // Actions put aside for the next step (after an access change, which stops the handling).
    std::vector<EditorAction> deferred;
    // The price of each piece added in this session, by its instance id.
    std::map<uint64_t, uint32_t> added_prices;
    float aspect = 16.0f / 9.0f;
    bool settings_page_open = false;
    bool shelf_open = false;
    bool search_holds_keyboard = false;
    bool close_requested = false;
    uint8_t confirmation = confirmation::kNone;
    // The home tick stored a layout of this session: its close posts the Saved notice.
    bool changed = false;
};

// Nothing shown, no confirmation, an empty status.
EditSession new_edit_session();

// Whether a piece's edit is under way; the session starts none yet.
bool is_edit_under_way(const EditSession& session);

// Whether the shelf's search text holds the keyboard, so that the editor key types into it.
bool does_search_hold_keyboard(const EditSession& session);

// Editable: the visit offers an interior or a yard (its lot). A place that can be neither sold
// nor given access settings: a garage.
bool is_editable(const HomeVisit& visit);
bool is_fixed(const HomeVisit& visit);

// One step: the deferred actions, then the new ones, by the settings page's rules; a failure is
// a user text.
Result<SessionOutcome> placement_step(EditSession& session, const HomeVisit& visit,
                                      HomeWorld& world, HomeLayout& layout,
                                      std::vector<EditorAction> actions, float aspect);

// The views of the title, the toolbar and the third panel (the settings page while it is open,
// else the selection).
SessionView make_session_view(const EditSession& session, const HomeVisit& visit,
                              const HomeWorld& world, const HomeLayout& layout,
                              LayoutSaveStatus status);

// Empties the deferred actions (a preview, once there is one, goes back).
void clear_preview(EditSession& session, HomeWorld& world);

// Switches the highlights off (once there are any) and clears the preview.
void clear_pending_edit(EditSession& session, uint64_t image_base, HomeWorld& world);

// The prices of the layout's added pieces that this session added, held at the 32-bit maximum.
uint32_t sum_added_prices(const EditSession& session, const HomeLayout& layout);

// The restore that the settings page confirmed: every piece of the home back as the game built
// it and the layout's rows emptied, or the refusal ("No layout changes to restore", "Wait until
// your layout is saved", "Some pieces could not be restored. Try again.").
Status restore_original_layout(EditSession& session, uint64_t image_base, HomeWorld& world,
                               HomeLayout& layout, bool saving);

}  // namespace marrowick
