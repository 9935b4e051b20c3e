// The directory's vocabulary of controls, inputs and commands: `DirectoryAction` names every
// clickable control of the panel by what it triggers (the action of a hit region, the view's
// focus and the panel's hover), `DirectoryInput` is one input that the panel thread queues and
// the directory's tick applies, and `DirectoryCommand` is what the input handler answers for
// the tick to carry out.
// Threads: any thread (plain values).
#pragma once

#include <cstddef>
#include <cstdint>

namespace marrowick {

// The kinds of `DirectoryAction`, by their numbers.
namespace action {
inline constexpr uint8_t kListingTab = 0;        // 8-bit tab: 0 For sale, 1 My homes, 2 Garages
inline constexpr uint8_t kSettingsTab = 1;       //
inline constexpr uint8_t kSettingsCategory = 2;  // 8-bit category 0 to 6
inline constexpr uint8_t kSettingsRow = 3;       // 64-bit row
inline constexpr uint8_t kSettingsArrow = 4;     // 32-bit step -1 or +1, 64-bit row
inline constexpr uint8_t kSaveSettings = 5;
inline constexpr uint8_t kResetAll = 6;
inline constexpr uint8_t kResume = 7;  // closes the directory from any page
inline constexpr uint8_t kSort = 8;
inline constexpr uint8_t kFilter = 9;
inline constexpr uint8_t kListingCard = 10;  // 64-bit listing index
inline constexpr uint8_t kPageStep = 11;     // 32-bit step -1 or +1
inline constexpr uint8_t kMainButton = 12;
inline constexpr uint8_t kPin = 13;
inline constexpr uint8_t kSetWaypoint = 14;
inline constexpr uint8_t kQuickWarp = 15;
inline constexpr uint8_t kBack = 16;
inline constexpr uint8_t kCancel = 17;
inline constexpr uint8_t kConfirm = 18;
inline constexpr uint8_t kClearPayment = 19;  // "No, clear it"
inline constexpr uint8_t kPets = 20;
inline constexpr uint8_t kPartnerVisits = 21;
inline constexpr uint8_t kResidentsMain = 22;
inline constexpr uint8_t kSayGoodbye = 23;
inline constexpr uint8_t kLiveHere = 24;
inline constexpr uint8_t kResidentsSlot = 25;  // 8-bit slot: 0 Indoors, 1 Yard
inline constexpr uint8_t kResidentsKind = 26;  // 8-bit animal kind
inline constexpr uint8_t kResidentsCard = 27;  // 64-bit position
inline constexpr uint8_t kEmpty = 28;          // acts on the current focus
inline constexpr uint8_t kNone = 255;          // no action (the hover's and a region's)
}  // namespace action

// One control, identified by what it triggers: a kind and up to three arguments, 0 where the
// kind takes none.
struct DirectoryAction {
    uint8_t kind = action::kNone;
    uint8_t small = 0;   // the 8-bit argument
    int32_t step = 0;    // the 32-bit argument
    uint64_t index = 0;  // the 64-bit argument

    // Equal kinds and, by kind, the arguments it carries: the 8-bit one for kinds 0, 2, 25 and
    // 26; the 32-bit and the 64-bit ones for kind 4; the 64-bit one for kinds 3, 10 and 27; the
    // 32-bit one for kind 11; nothing more for the others.
    friend bool operator==(const DirectoryAction& a, const DirectoryAction& b);
};

constexpr DirectoryAction make_action(uint8_t kind) {
    return DirectoryAction{kind, 0, 0, 0};
}

// The kinds of `DirectoryInput`, by their numbers; -1 ends a list of inputs.
enum class InputKind : int32_t {
    End = -1,
    Click = 0,     // a left-button press on a hit region: its action
    Hover = 1,     // the pointer entered a region of another action: that action
    Navigate = 2,  // arrows, D-pad, left stick: dx and dy, each -1, 0 or +1 (dy < 0 is up)
    Back = 3,      // Backspace outside text entry, R, right mouse button, Start, B
    Type = 4,      // a typed code point; 8 deletes the last character
    Close = 5,     // Escape
    Activate = 6,  // Enter, Space outside text entry, A: the focused control
    Step = 7,      // Page Up and Down, the wheel, the shoulders: -1 or +1
    NextTab = 8,   // Tab, X
};

struct DirectoryInput {
    InputKind kind = InputKind::End;
    DirectoryAction action;  // Click and Hover
    int32_t dx = 0;          // Navigate
    int32_t dy = 0;
    uint32_t code_point = 0;  // Type
    int32_t step = 0;         // Step

    friend bool operator==(const DirectoryInput&, const DirectoryInput&) = default;
};

// An input and whether it was made from the gamepad.
struct QueuedInput {
    DirectoryInput input;
    bool from_gamepad = false;

    friend bool operator==(const QueuedInput&, const QueuedInput&) = default;
};

// What the directory's tick carries out for one input, by its number.
enum class CommandKind : uint8_t {
    Close = 0,
    Buy = 1,
    AnswerPaymentReview = 2,  // argument 1: claim the keys, 0: clear the payment
    SaveSettings = 3,
    SaveResidents = 4,
    SavePartnerVisits = 5,
    SetWaypoint = 6,
    QuickWarp = 7,
    Nothing = 8,
};

struct DirectoryCommand {
    CommandKind command = CommandKind::Nothing;
    uint8_t argument = 0;
    size_t listing = 0;

    friend bool operator==(const DirectoryCommand&, const DirectoryCommand&) = default;
};

}  // namespace marrowick
