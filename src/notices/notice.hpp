// A notice: what the program tells the player happened outside a panel (a purchase, a save, a
// shortfall, a fixture's news), shown first as a HUD tip and, when the HUD refuses it, as a
// banner on the overlay.
// Threads: any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace marrowick {

enum class NoticeKind : uint8_t {
    Purchased = 0,
    Sold = 1,
    FurniturePaid = 2,
    Home = 3,
    Wardrobe = 4,
    Safe = 5,
    Fridge = 6,
    Lamp = 7,
    Saved = 8,
    PetSaved = 9,
    SaveFailed = 10,
    SaveReminder = 11,
    Shortfall = 12,
    PaymentUnconfirmed = 13,
    OwnershipUnconfirmed = 14,
};

// The two shortcut hints that only the HUD can show, with the editor key.
struct PauseAndOpenHint {
    friend bool operator==(const PauseAndOpenHint&, const PauseAndOpenHint&) = default;
};
struct EditFurnitureHint {
    friend bool operator==(const EditFurnitureHint&, const EditFurnitureHint&) = default;
};

// The notice's second line: a text (it may be empty) or one of the hints.
using NoticeDetail = std::variant<std::string, PauseAndOpenHint, EditFurnitureHint>;

struct Notice {
    std::string text;  // already translated by the poster
    NoticeDetail detail;
    uint32_t key = 0;  // as a rule the property the notice is about; 0 for none
    NoticeKind kind = NoticeKind::Home;
    friend bool operator==(const Notice&, const Notice&) = default;
};

// The title above the notice, in the current language ("MARROWICK" for Home, in every one).
std::string_view notice_title(NoticeKind kind);

// The enumerator's name, as the log lines print it.
std::string_view notice_kind_name(NoticeKind kind);

// Home and Saved: dropped while routine notices are switched off.
bool is_routine(NoticeKind kind);

// The kinds whose banner title carries a check mark.
bool has_success_mark(NoticeKind kind);

// How long the notice stays up: 5.2 s for a purchase, 4.2 s for any other.
float notice_display_seconds(NoticeKind kind);

// Whether a new notice of kind `posted` takes the place of a queued one of kind `queued` with
// the same key.
bool supersedes(NoticeKind posted, NoticeKind queued);

}  // namespace marrowick
