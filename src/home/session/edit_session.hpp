// The furniture editor of one home while it is open: the piece under the pointer and the one
// selected with their outlines, the one edit of a piece under way (moved, turned, lifted,
// removed or added) with its drag, the new piece being placed from the shelf, the undo and redo
// history, the camera fitted to the game's view, the shelf, the home's settings page (the
// doors' lock and opening distances, the restore of the original layout and the sale, each
// behind its confirmation), the status line and the close request. The session lives in the
// home state and is stepped by the home tick once per tick with the actions that the editor's
// worker queued. Every change of a piece is one `PieceEdit`: the piece's game object is moved
// to the edit's pose at once (the preview), and only once the world shows it is the edit
// recorded in the history and in the home's layout rows. The session writes no file.
// Threads: the script thread only (natives), under the home state's lock; `update_edit_history`,
// `is_same_piece`, `is_edit_under_way`, `does_search_hold_keyboard`, `is_editable`, `is_fixed`
// and `sum_added_prices` any thread.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "home/browser/shelf_list.hpp"
#include "home/paint/editor_views.hpp"
#include "home/place/place_queries.hpp"
#include "home/world/aimed_piece.hpp"
#include "home/world/home_world.hpp"
#include "layouts/layout_file.hpp"
#include "layouts/layout_store.hpp"
#include "lib/clock.hpp"
#include "lib/result.hpp"
#include "natives/entity_handle.hpp"
#include "natives/pose.hpp"
#include "natives/screen_point.hpp"
#include "pointing/camera_fit.hpp"

namespace marrowick {

// Sections:
//   1. The records of a session
//   2. The step and the views
//   3. The edit and its history

// ---- 1. The records of a session ----------------------------------------------------------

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

inline constexpr size_t kMostUndoEntries = 128;
inline constexpr size_t kMostDeferredActions = 128;

// The deadlines of an edit: when it starts (or its move is first asked for while dragging),
// when a drag ends, and after a move that took effect at once.
inline constexpr Duration kEditStartDeadline = std::chrono::seconds(7);
inline constexpr Duration kDragEndDeadline = std::chrono::seconds(2);
inline constexpr Duration kMovedDeadline = std::chrono::milliseconds(650);
inline constexpr Duration kCameraRefitPeriod = std::chrono::milliseconds(120);
inline constexpr Duration kViewCheckPeriod = std::chrono::milliseconds(300);
inline constexpr Duration kViewCheckAfterReset = std::chrono::seconds(3);
inline constexpr Duration kEntitySearchPeriod = std::chrono::milliseconds(200);

// The alpha that a preview is given when its move took effect, and when it is placed.
inline constexpr uint8_t kPreviewAlpha = 153;
inline constexpr uint8_t kPlacedAlpha = 255;

// One change of one piece, also one entry of the history. The key is the piece as it stood when
// the edit began (for a new piece its aimed place, its new instance id, the model, the room
// point of the place and tag 0). No before pose: the piece is being added; no after pose: it is
// being taken away.
struct PieceEdit {
    KeyedPiece piece;
    std::optional<Pose> before;
    std::optional<Pose> after;
    bool operator==(const PieceEdit&) const = default;
};

enum class HistoryMode : uint8_t { New = 0, Undo = 1, Redo = 2 };

// The undo stack (its oldest entry first, at most 128) and the redo stack (newest last).
struct EditHistory {
    std::deque<PieceEdit> undo;
    std::vector<PieceEdit> redo;
};

// The pointer's drag of the edited piece.
enum class DragTag : uint8_t {
    Dragging = 0,     // the support height is not known
    Supported = 1,    // dragging, the support height known
    NotDragging = 2,  // a release, a turn, a removal, an undo or a redo: waiting for the world
};

struct DragState {
    DragTag tag = DragTag::NotDragging;
    float support = 0;
    ScreenPoint last_pointer;
    ScreenPoint grab;  // the pointer minus the piece's screen point
    bool lift = false;
    bool moved = false;
};

// The edit under way with its drag and its progress.
struct CurrentEdit {
    PieceEdit edit;
    DragState drag;
    HistoryMode mode = HistoryMode::New;
    bool move_issued = false;
    bool move_requested = false;
};

// A shelf row being placed.
struct HeldNewPiece {
    bool bottom_known = false;
    float bottom = 0;  // how far the model's lowest point lies above its origin (negative below)
    ShelfRow row;
    uint32_t price = 0;  // 0 for a piece already in the home
    bool placement_failed = false;
    bool checked = false;  // the preview stood and was checked
};

// A game entity that the session outlines, and with which strength.
struct PieceHighlight {
    EntityHandle entity;
    uint64_t model = 0;
    float strength = 0;
    bool operator==(const PieceHighlight&) const = default;
};

// The pick last searched for its entity, when, and what was found.
struct EntitySearch {
    std::optional<KeyedPiece> pick;
    Instant at{};
    std::optional<EntityHandle> entity;
};

struct EditSession {
    // The pointer's fields (where it was last seen in the world, the aspect and the camera fit)
    // and the piece under it (`pointer.aimed`, also called the hovered piece).
    PointerPick pointer;
    std::optional<ScreenPoint> last_spot_search;  // the pointer at the last pick
    std::optional<KeyedPiece> selected;
    std::optional<PieceHighlight> hover_highlight;
    std::optional<PieceHighlight> selection_highlight;
    EditHistory history;
    // Actions put aside while an edit waits for the world or after an access change.
    std::vector<EditorAction> deferred;
    std::string status;
    std::optional<HeldNewPiece> held;
    Instant edit_deadline{};
    std::optional<CurrentEdit> edit;  // none: no edit under way
    std::optional<Instant> camera_refit_due;
    std::optional<Instant> next_view_check;
    EntitySearch hover_search;
    EntitySearch selection_search;
    ShelfSession shelf;
    // The price of each piece added in this session, by its instance id.
    std::map<uint64_t, uint32_t> added_prices;
    uint64_t last_instance_id = 0;
    float aspect = 16.0f / 9.0f;
    bool settings_page_open = false;
    bool shelf_open = false;
    bool close_requested = false;
    uint8_t confirmation = confirmation::kNone;
    // The home tick stored a layout of this session: its close posts the Saved notice.
    bool changed = false;
};

// Nothing hovered, selected, held or edited, an empty history, no confirmation, an empty status.
EditSession new_edit_session();

// Whether an edit of a piece is under way (a new piece being placed included).
bool is_edit_under_way(const EditSession& session);

// Whether the shelf's search text holds the keyboard, so that the editor key types into it.
bool does_search_hold_keyboard(const EditSession& session);

// Editable: the visit offers an interior or a yard (its lot). A place that can be neither sold
// nor given access settings: a garage.
bool is_editable(const HomeVisit& visit);
bool is_fixed(const HomeVisit& visit);

// ---- 2. The step and the views ------------------------------------------------------------

// One step: the view check, the close, the camera refit, the deferred actions and then the new
// ones, the edit's progress towards the world and the outlines. A failure is a user text (or a
// native's failure); the home tick then calls `clear_preview` and shows it.
Result<SessionOutcome> placement_step(EditSession& session, const HomeVisit& visit,
                                      HomeWorld& world, HomeLayout& layout,
                                      std::vector<EditorAction> actions, float aspect);

// The views of the title, the toolbar and the third panel, written over `view`: a panel that
// shows the same kind of view keeps its texts' storage, so that a tick where nothing changed
// allocates nothing.
void update_session_view(SessionView& view, const EditSession& session, const HomeVisit& visit,
                         const HomeWorld& world, const HomeLayout& layout, LayoutSaveStatus status);
// The same views, new.
SessionView make_session_view(const EditSession& session, const HomeVisit& visit,
                              const HomeWorld& world, const HomeLayout& layout,
                              LayoutSaveStatus status);

// Empties the deferred actions, forgets the held new piece (and the selection with it) and
// ends an edit under way, its piece put back at its before pose (a refusal is logged as
// "home: restore preview: {}").
void clear_preview(EditSession& session, HomeWorld& world, uint64_t image_base);

// Switches both outlines off and forgets them, then `clear_preview`.
void clear_pending_edit(EditSession& session, uint64_t image_base, HomeWorld& world);

// The prices of the layout's added pieces that this session added, held at the 32-bit maximum.
uint32_t sum_added_prices(const EditSession& session, const HomeLayout& layout);

// The restore that the settings page confirmed: every piece of the home back as the game built
// it and the layout's rows emptied, or the refusal ("No layout changes to restore", "Wait until
// your layout is saved", "Some pieces could not be restored. Try again.").
Status restore_original_layout(EditSession& session, uint64_t image_base, HomeWorld& world,
                               HomeLayout& layout, bool saving);

// ---- 3. The edit and its history ----------------------------------------------------------

// Makes the edit the current one with its drag and mode: the deadline 7 s on, nothing issued,
// the status cleared.
void start_edit(EditSession& session, const PieceEdit& edit, HistoryMode mode, DragState drag);

// Records a confirmed edit: a new one is pushed (the oldest dropped past 128) and empties the
// redo stack; an undo or a redo moves the newest entry across.
void update_edit_history(EditHistory& history, const PieceEdit& edit, HistoryMode mode);

// By instance id when either has one, else the same model, room point and tag, less than 0.04
// apart.
bool is_same_piece(const PieceKey& a, const PieceKey& b);

// Outlines the entity (strength 0 switches it off): present, of the model and, for a strength
// above 0, visible; else "Object is not visible yet".
Status set_piece_highlight(EntityHandle entity, uint64_t model, float strength);

// The preview's live piece with its entity, present and of its model, given the alpha; else
// "Preview missing" or "Preview changed".
Status check_preview(const HomeWorld& world, const PieceKey& piece, uint8_t alpha);

}  // namespace marrowick
