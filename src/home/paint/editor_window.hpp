// The one record between the home tick and the editor's worker "Marrowick home": the actions
// that the worker queued for the editing session, the views of the session that the tick
// posted for the worker to show, the time of the tick's last poll, the screen's aspect and the
// ended flag. Each side holds the window's lock only to copy or to change it; the home tick
// takes it inside the home state's lock, the worker never takes the home state's.
// Threads: any thread (the home tick on the script thread, the worker on its own).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "home/browser/shelf_list.hpp"
#include "lib/clock.hpp"
#include "lib/result.hpp"

namespace marrowick {

// One action of the editor's panels and input: its kind and the values of that kind (a flag
// such as a choice or the Shift state, a 16-bit value, words A to D).
struct EditorAction {
    uint8_t kind = 0;
    uint8_t flag = 0;
    uint16_t value = 0;
    uint32_t a = 0;  // a signed step, or the pointer's x as a float
    uint32_t b = 0;  // a flag bit, or the pointer's y as a float; the low half of a 64-bit id
    uint32_t c = 0;  // bit 0 the lift flag of pointer actions; the high half of a 64-bit id
    uint64_t d = 0;
    bool operator==(const EditorAction&) const = default;
};

// The kinds that the home state and the session's settings page act on.
namespace editor_action {
inline constexpr uint8_t kToggleSettings = 15;
inline constexpr uint8_t kClose = 16;
inline constexpr uint8_t kCancel = 17;
inline constexpr uint8_t kLockDoors = 20;
inline constexpr uint8_t kStepDistance = 21;
inline constexpr uint8_t kResetDistances = 22;
inline constexpr uint8_t kOpenConfirmation = 23;
inline constexpr uint8_t kConfirm = 24;
}  // namespace editor_action

// The choices of a confirmation (flag of kinds 23 and 24); 2 shows none.
namespace confirmation {
inline constexpr uint8_t kRestore = 0;
inline constexpr uint8_t kSell = 1;
inline constexpr uint8_t kNone = 2;
}  // namespace confirmation

// The panels' contents. The first panel is the title, the second the toolbar, the third the
// selection or the home's settings page; each of the third panel's views carries the status.
struct TitleView {
    std::string name;
    bool operator==(const TitleView&) const = default;
};

struct ToolbarView {
    uint32_t amount_due = 0;
    uint8_t save_state = 0;  // 0 saved, 1 saving, 2 unsaved
    bool can_undo = false;
    bool can_redo = false;
    bool settings_open = false;
    bool settings_enabled = false;
    bool operator==(const ToolbarView&) const = default;
};

// The design shelf: the shared shelf state, read only on the worker's side.
struct ShelfView {
    std::string status;
    std::shared_ptr<const ShelfState> shelf = std::make_shared<const ShelfState>();
    // Equal by the shelf's contents, not by the shared record.
    bool operator==(const ShelfView& other) const {
        return status == other.status && *shelf == *other.shelf;
    }
};

// The bar of a design being placed: its row (name, variant, variant count, price) and whether
// its last placement check passed.
struct PlacingView {
    std::string status;
    ShelfRow row;
    bool can_place = false;
    bool operator==(const PlacingView&) const = default;
};

struct SelectionView {
    std::string status;
    bool selected = false;
    std::optional<std::string> label;  // none when no piece was found
    uint32_t variants = 1;
    bool operator==(const SelectionView&) const = default;
};

struct SettingsPageView {
    std::string status;
    uint8_t mode = confirmation::kNone;   // 0 confirm restore, 1 confirm sale, 2 the page
    std::optional<uint32_t> sale_credit;  // none for a place that cannot be sold
    uint64_t changes = 0;
    std::optional<float> gate;
    std::optional<float> garage;
    bool locked = false;
    bool player_inside = false;
    bool operator==(const SettingsPageView&) const = default;
};

using EditorView =
    std::variant<TitleView, ToolbarView, ShelfView, PlacingView, SelectionView, SettingsPageView>;

// The three panels' views; the whole view counts as absent when the first is.
struct SessionView {
    std::optional<EditorView> first;
    std::optional<EditorView> second;
    std::optional<EditorView> third;
    bool operator==(const SessionView&) const = default;
};

// A worker that has not been polled for longer than this ends.
inline constexpr Duration kEditorPollTimeout = std::chrono::seconds(4);

struct EditorWindow {
    std::mutex mutex;
    // Everything below is read and written only under the mutex.
    std::vector<EditorAction> actions;
    std::optional<SessionView> view;
    Instant last_poll{};
    float aspect = 16.0f / 9.0f;
    bool ended = false;
};

// A window with no actions and no view, polled now.
std::shared_ptr<EditorWindow> make_editor_window(Instant now);

struct EditorPoll {
    std::vector<EditorAction> actions;
    float aspect = 16.0f / 9.0f;
};

// The home tick's take: unless the worker ended or the last poll lies more than 4 s back (4 s
// still counts), the poll is renewed and the queued actions are taken whole with the aspect;
// else "Pointer released" in the player's language.
Result<EditorPoll> poll_editor_window(EditorWindow& window, Instant now);

// Replaces the window's views.
void post_editor_views(EditorWindow& window, SessionView views);

// Tells the worker to end (the ended flag, under the lock) and lets go of the handle.
void drop_editor_window_handle(std::shared_ptr<EditorWindow>& handle);

}  // namespace marrowick
