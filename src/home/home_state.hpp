// The homes' one shared record, the `HomeState`: the pieces of the owned place the player is in
// (its `HomeWorld`), the furniture editor's session while it is open, the layout store of the
// current save folder, the place the player is in (its `HomeVisit`) with the layout of that
// home, the queue of editor actions, the editor's window, and the small memories that let the
// home tick post each notice once. It is absent until `init_home` builds it at start-up, and
// for good when the game's mission flag cannot be found. One global record behind one mutex,
// taken only on the script thread: the home tick holds it for the whole tick, across native
// calls; the queries of the other features hold it for their look. Under it, the EditorWindow's
// lock, the home registry's write lock, the pets' lock, the property table's and the settings'
// read locks are each taken briefly, never the other way round.
//
// The editor's open flag is the activity board's (`is_home_editor_open`, also called
// `home_editor_open`): the home state publishes it when the editor opens and closes, and the
// sale under way (`is_home_sale_under_way`) from its hand-over to the writer to its end.
// Threads: the script thread only (natives), but `init_home` the start thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "home/paint/editor_window.hpp"
#include "home/place/place_queries.hpp"
#include "home/session/edit_session.hpp"
#include "home/world/home_world.hpp"
#include "layouts/layout_file.hpp"
#include "layouts/layout_store.hpp"
#include "lib/clock.hpp"
#include "lib/result.hpp"
#include "lib/vector3.hpp"
#include "natives/entity_handle.hpp"
#include "property_rows/property.hpp"

namespace marrowick {

// An editor opening that waits while a pet settles: when it was asked for, the place, the
// player's ped then and whether the editor's worker is to be started.
struct EditorRequest {
    Instant created{};
    HomeVisit place;
    EntityHandle ped;
    PropertyKey key = 0;
    uint32_t interior = 0;
    bool overlay = false;
};

// The place whose interior pieces were last scanned into the world.
struct ScannedPlace {
    ListingOwnership identity;
    PropertyKey key = 0;
    uint32_t interior = 0;
    Vector3 room_point;
    bool operator==(const ScannedPlace&) const = default;
};

// The player is on or near the lot of an owned home: its key and the room point of its lot's
// outdoor pieces.
struct LotPresence {
    bool present = false;
    PropertyKey key = 0;
    Vector3 room_point;
};

// The home whose Saved notice the next confirmed save posts.
struct SavedNotice {
    PropertyKey key = 0;
    std::optional<std::string> name;
};

// A sale whose owned-file change the writer makes: its ticket, the home sold and its credit.
// Until its answer is carried out the home tick does nothing else, so that neither a second
// sale nor an editor's opening meets the half-sold home.
struct PendingSale {
    uint64_t ticket = 0;
    HomeVisit visit;
    uint32_t credit = 0;
};

struct HomeState {
    // The door of a fridge whose action was interrupted; the tick takes it.
    std::optional<EntityHandle> interrupted_door;
    HomeWorld world;
    std::optional<EditSession> session;  // none while the editor is closed
    std::optional<LayoutStore> store;
    std::string hint_picture;  // marrowick.png in the mod folder
    // The saved edits, receipt time, access and key of the home the player is in; the session
    // edits it.
    HomeLayout layout;
    std::vector<EditorAction> actions;
    std::string last_message;
    // The keys that had their place notice since the store was last opened.
    std::vector<PropertyKey> noticed_keys;
    std::optional<HomeVisit> visit;
    std::optional<PendingSale> pending_sale;
    SavedNotice saved_notice;
    // The error of the last failed opening of the store, logged once.
    std::optional<LayoutError> last_layout_error;
    // The 0.85 s step's due time while the editor is closed, the 2 s rescan's while it is open.
    Instant next_slow_step{};
    std::optional<EditorRequest> editor_request;
    std::optional<Instant> pad_hold_since;
    bool pad_latched = false;
    std::optional<ScannedPlace> scanned_place;
    uint64_t game_image = 0;
    uint64_t mission_flag_site = 0;
    std::shared_ptr<EditorWindow> editor_window;
    // The session's views as the tick last wrote them, kept so that each tick writes them over
    // the same storage.
    SessionView session_view;
    LotPresence lot_presence;
    // True at start, so that an editor key held at start-up is no press.
    bool editor_key_was_down = true;
    LayoutSaveStatus last_save_status = LayoutSaveStatus::Saved;
    // The player was told that the layout file was changed outside the game, in this spell of
    // failed saves.
    bool told_file_changed = false;
};

// What the home state asks of the features above it or built beside it. Start-up puts the real
// operations in place; without them the directory never takes the home tick's choice and a sold
// home has no doors to give back.
struct HomeNeighbours {
    // Whether the directory's controller can take a choice (its state, taken with a try-lock:
    // busy or never set up is not ready).
    bool (*is_directory_ready)() = nullptr;
    // The owner doors of a sold home back as the game keeps them.
    Status (*restore_home_doors)(PropertyKey key) = nullptr;
};

// Start-up's step: loads the design catalogue from the mod folder, finds the mission flag (else
// logs "home: no verified free-roam flag" and builds no state) and builds the state with its
// layout store. The start thread.
void init_home(uint64_t image_base, const std::string& mod_folder, HomeNeighbours neighbours);

// Step 21 of the tick.
void home_tick();

// Runs `look` on the state under its lock; false when there is no state.
bool with_home_state(const std::function<void(HomeState&)>& look);
// The same only when the lock is free at once: false too while another look or the home tick
// holds it. For the gym's detours inside the game's own native calls, which never wait for it.
bool try_with_home_state(const std::function<void(HomeState&)>& look);

// The fridge's hand-over of a door whose action was interrupted: the tick's next slow step (due
// at once) puts the door's piece back where its layout says.
void set_interrupted_door(EntityHandle door);

// The current home as the fixtures and the lamps may use its saved pieces: the state's visit of
// that key, interior and ownership, no copy pending, the editor closed, and a store whose layout
// is saved in the current save folder. `collect` runs under the state's lock; false when it did
// not run.
bool with_current_home(PropertyKey key, uint32_t interior, const ListingOwnership& identity,
                       const std::function<void(const HomeVisit&, const HomeState&)>& collect);

// Whether the store's layouts are saved and belong to the save folder in use.
bool is_layout_store_current(const LayoutStore& store);

// (Re)opens the layout store in the current save folder: the notices' memories start anew, a
// failure is logged once per distinct error, the furniture bill follows the store's folder and
// the home registry is rebuilt.
void open_home_state(HomeState& state);

// Shows a user text of the homes: logged as "home: {}" when it differs from the last, and put in
// the session's status line while the editor is open.
void show_home_message(HomeState& state, std::string_view text);

// The neighbours in use.
HomeNeighbours home_neighbours();

}  // namespace marrowick
