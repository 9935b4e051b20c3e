/*
 * Compares two controls by kind, then only by the arguments that kind carries, so leftovers in the
 * others do not matter: two page steps of +1 are equal even with indexes 3 and 9, two settings
 * arrows are not.
 */
#include "listings/directory_controls.hpp"

namespace marrowick {

bool operator==(const DirectoryAction& a, const DirectoryAction& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case action::kListingTab:
        case action::kSettingsCategory:
        case action::kResidentsSlot:
        case action::kResidentsKind:
            return a.small == b.small;
        case action::kSettingsArrow:
            return a.step == b.step && a.index == b.index;
        case action::kSettingsRow:
        case action::kListingCard:
        case action::kResidentsCard:
            return a.index == b.index;
        case action::kPageStep:
            return a.step == b.step;
        default:
            return true;
    }
}

}  // namespace marrowick
