// What the editor's panels and the editing session say to each other: one action of the panels
// and input (`EditorAction`) with the packing of each kind's values into its words, and the
// views of the three panels that the session builds for the worker to paint (`SessionView`).
// Both are plain values; the shelf's state is shared by reference count and never changed once
// shared.
// Threads: any thread.
#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "home/browser/shelf_list.hpp"

namespace marrowick {

// Sections:
//   1. The action and its kinds
//   2. The packing of the values
//   3. The panels' views

// ---- 1. The action and its kinds ----------------------------------------------------------

// One action of the editor's panels and input: its kind and the values of that kind (a flag
// such as a choice, a 16-bit value, words A to D). Words B and C together (B the low half) form
// a 64-bit id; word D is handed on to the shelf.
struct EditorAction {
    uint8_t kind = 0;
    uint8_t flag = 0;
    uint16_t value = 0;
    uint32_t a = 0;  // a signed step or count, a code point, or the pointer's x as a float
    uint32_t b = 0;  // a flag bit, or the pointer's y as a float; the low half of a 64-bit id
    uint32_t c = 0;  // bit 0 the lift flag of pointer actions; the high half of a 64-bit id
    uint64_t d = 0;
    bool operator==(const EditorAction&) const = default;
};

// The kinds; 0 is a hit test's answer on a panel's empty space and is never queued.
namespace editor_action {
inline constexpr uint8_t kNone = 0;
inline constexpr uint8_t kToggleShelf = 1;
inline constexpr uint8_t kFocusSearch = 2;
inline constexpr uint8_t kTypeCharacter = 3;  // a: the code point (8 Backspace)
inline constexpr uint8_t kClearSearch = 4;
inline constexpr uint8_t kChooseCategory = 5;    // id: the category, 0 to 8
inline constexpr uint8_t kShelfPage = 6;         // a: the signed step
inline constexpr uint8_t kChooseShelfTab = 7;    // flag: 0 "Add furniture", 1 "My pieces"
inline constexpr uint8_t kPickDesign = 8;        // id: the row's model
inline constexpr uint8_t kStepRowVariant = 9;    // a: the signed step; d: the row's label word
inline constexpr uint8_t kPickOwnPiece = 10;     // id: the row's instance id
inline constexpr uint8_t kStepHeldVariant = 11;  // a: the signed step
inline constexpr uint8_t kPlace = 12;
inline constexpr uint8_t kUndo = 13;
inline constexpr uint8_t kRedo = 14;
inline constexpr uint8_t kToggleSettings = 15;
inline constexpr uint8_t kClose = 16;
inline constexpr uint8_t kCancel = 17;
inline constexpr uint8_t kRemove = 18;
inline constexpr uint8_t kTurn = 19;  // a: the signed step of 15 degrees
inline constexpr uint8_t kLockDoors = 20;
inline constexpr uint8_t kStepDistance = 21;  // flag: 0 gate, 1 garage; a: the signed step
inline constexpr uint8_t kResetDistances = 22;
inline constexpr uint8_t kOpenConfirmation = 23;  // flag: the confirmation
inline constexpr uint8_t kConfirm = 24;           // flag: the confirmation
inline constexpr uint8_t kPointerMoved = 25;      // a, b: x and y; c bit 0: Shift (lift)
inline constexpr uint8_t kPointerPressed = 26;    // as kind 25
inline constexpr uint8_t kWheel = 27;             // a: the signed notches; b bit 0: Shift (fine)
inline constexpr uint8_t kPointerReleased = 28;
inline constexpr uint8_t kPointerLeft = 29;
inline constexpr uint8_t kLast = kPointerLeft;
}  // namespace editor_action

// The choices of a confirmation (flag of kinds 23 and 24); 2 shows none.
namespace confirmation {
inline constexpr uint8_t kRestore = 0;
inline constexpr uint8_t kSell = 1;
inline constexpr uint8_t kNone = 2;
}  // namespace confirmation

// ---- 2. The packing of the values ----------------------------------------------------------

// A kind without values.
constexpr EditorAction make_editor_action(uint8_t kind) {
    return EditorAction{kind};
}

// Kinds 3, 6, 11, 19 and 27 (without Shift): the signed step, count or code point in word A.
constexpr EditorAction make_step_action(uint8_t kind, int32_t step) {
    return EditorAction{kind, 0, 0, static_cast<uint32_t>(step)};
}

// Kinds 7, 23 and 24: the choice in the flag.
constexpr EditorAction make_choice_action(uint8_t kind, uint8_t choice) {
    return EditorAction{kind, choice};
}

// Kind 21: the target (0 gate, 1 garage) in the flag and the signed step in word A.
constexpr EditorAction make_distance_step_action(uint8_t target, int32_t step) {
    return EditorAction{editor_action::kStepDistance, target, 0, static_cast<uint32_t>(step)};
}

// Kinds 5, 8 and 10: the 64-bit id, its low half in word B and its high half in word C.
constexpr EditorAction make_id_action(uint8_t kind, uint64_t id) {
    return EditorAction{kind, 0, 0, 0, static_cast<uint32_t>(id), static_cast<uint32_t>(id >> 32)};
}

// The word that names a design's label in kind 9 (FNV-1a over its bytes): the session finds the
// visible row whose label gives the same word.
constexpr uint64_t design_label_word(std::string_view label) {
    uint64_t word = 0xcbf29ce484222325u;
    for (const char c : label) {
        word = (word ^ static_cast<uint8_t>(c)) * 0x100000001b3u;
    }
    return word;
}

// Kind 9: the signed step in word A and the card's label in word D.
constexpr EditorAction make_row_variant_action(int32_t step, std::string_view label) {
    EditorAction action = make_step_action(editor_action::kStepRowVariant, step);
    action.d = design_label_word(label);
    return action;
}

// Kinds 25 and 26: the pointer's x and y (fractions of the screen's width and height) as floats
// in words A and B, and Shift (the lift mode) in bit 0 of word C.
constexpr EditorAction make_pointer_action(uint8_t kind, float x, float y, bool shift) {
    return EditorAction{
        kind, 0, 0, std::bit_cast<uint32_t>(x), std::bit_cast<uint32_t>(y), shift ? 1u : 0u};
}

// Kind 27: the signed notches in word A and Shift (the fine turn) in bit 0 of word B.
constexpr EditorAction make_wheel_action(int32_t notches, bool shift) {
    return EditorAction{editor_action::kWheel, 0, 0, static_cast<uint32_t>(notches),
                        shift ? 1u : 0u};
}

constexpr uint64_t action_id(const EditorAction& action) {
    return uint64_t{action.b} | uint64_t{action.c} << 32;
}

constexpr int32_t action_step(const EditorAction& action) {
    return static_cast<int32_t>(action.a);
}

constexpr float action_pointer_x(const EditorAction& action) {
    return std::bit_cast<float>(action.a);
}

constexpr float action_pointer_y(const EditorAction& action) {
    return std::bit_cast<float>(action.b);
}

// Shift as the kind carries it: bit 0 of word B for the wheel, of word C for the pointer's
// move and press; no other kind carries it.
constexpr bool action_shift(const EditorAction& action) {
    if (action.kind == editor_action::kWheel) return (action.b & 1u) != 0;
    if (action.kind == editor_action::kPointerMoved ||
        action.kind == editor_action::kPointerPressed) {
        return (action.c & 1u) != 0;
    }
    return false;
}

// ---- 3. The panels' views ------------------------------------------------------------------

// The first panel is the title, the second the toolbar, the third the shelf, the new piece
// being placed, the selection or the home's settings page; each of the third panel's views
// carries the status.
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
    bool settings_enabled = false;  // also: editing possible
    bool operator==(const ToolbarView&) const = default;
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

// The shelf: its shared state (never null in a session's view).
struct ShelfView {
    std::string status;
    std::shared_ptr<const ShelfState> shelf;
    bool operator==(const ShelfView& other) const {
        if (status != other.status) return false;
        if (shelf == other.shelf) return true;
        return shelf && other.shelf && *shelf == *other.shelf;
    }
};

// The new piece being placed: its design row (with its variant count) and whether its last
// placement check passed.
struct PlacingView {
    std::string status;
    ShelfRow row;
    bool can_place = false;
    bool operator==(const PlacingView&) const = default;
};

using EditorView =
    std::variant<TitleView, ToolbarView, SelectionView, SettingsPageView, ShelfView, PlacingView>;

// The three panels' views; the whole view counts as absent when the first is.
struct SessionView {
    std::optional<EditorView> first;
    std::optional<EditorView> second;
    std::optional<EditorView> third;
    bool operator==(const SessionView&) const = default;
};

}  // namespace marrowick
