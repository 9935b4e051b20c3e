/*
 * Answers, from the kind of a notice alone, how it is titled, logged, timed and marked, and which
 * queued notice it replaces. The functions keep no state of their own and do not call each other.
 * The two naming switches list every kind and have no default, while the replacement rule has one,
 * so a new kind replaces nothing until it gets a case there.
 */
#include "notices/notice.hpp"

#include "language/translations.hpp"

namespace marrowick {

std::string_view notice_title(NoticeKind kind) {
    switch (kind) {
        case NoticeKind::Purchased:
            return tr("PROPERTY PURCHASED");
        case NoticeKind::Sold:
            return tr("PROPERTY SOLD");
        case NoticeKind::FurniturePaid:
            return tr("FURNITURE PAID");
        case NoticeKind::Home:
            return "MARROWICK";
        case NoticeKind::Wardrobe:
            return tr("WARDROBE");
        case NoticeKind::Safe:
            return tr("SAFE");
        case NoticeKind::Fridge:
            return tr("Fridge");
        case NoticeKind::Lamp:
            return tr("LAMP");
        case NoticeKind::Saved:
            return tr("LAYOUT SAVED");
        case NoticeKind::PetSaved:
            return tr("PET SAVED");
        case NoticeKind::SaveFailed:
            return tr("LAYOUT NOT SAVED");
        case NoticeKind::SaveReminder:
            return tr("MANUAL SAVE NEEDED");
        case NoticeKind::Shortfall:
            return tr("INSUFFICIENT FUNDS");
        case NoticeKind::PaymentUnconfirmed:
            return tr("PAYMENT UNCONFIRMED");
        case NoticeKind::OwnershipUnconfirmed:
            return tr("OWNERSHIP UNCONFIRMED");
    }
    // Reached only by a value outside the enumerators.
    return "MARROWICK";
}

// These names do not pass through the translations, so a log line reads the same in every
// language.
std::string_view notice_kind_name(NoticeKind kind) {
    switch (kind) {
        case NoticeKind::Purchased:
            return "Purchased";
        case NoticeKind::Sold:
            return "Sold";
        case NoticeKind::FurniturePaid:
            return "FurniturePaid";
        case NoticeKind::Home:
            return "Home";
        case NoticeKind::Wardrobe:
            return "Wardrobe";
        case NoticeKind::Safe:
            return "Safe";
        case NoticeKind::Fridge:
            return "Fridge";
        case NoticeKind::Lamp:
            return "Lamp";
        case NoticeKind::Saved:
            return "Saved";
        case NoticeKind::PetSaved:
            return "PetSaved";
        case NoticeKind::SaveFailed:
            return "SaveFailed";
        case NoticeKind::SaveReminder:
            return "SaveReminder";
        case NoticeKind::Shortfall:
            return "Shortfall";
        case NoticeKind::PaymentUnconfirmed:
            return "PaymentUnconfirmed";
        case NoticeKind::OwnershipUnconfirmed:
            return "OwnershipUnconfirmed";
    }
    return "unknown";
}

bool is_routine(NoticeKind kind) {
    return kind == NoticeKind::Home || kind == NoticeKind::Saved;
}

// Beyond the mark itself, the answer moves the banner's title 32 units right and changes its
// colour. PetSaved is not among these kinds, so its title stays plain.
bool has_success_mark(NoticeKind kind) {
    return kind == NoticeKind::Purchased || kind == NoticeKind::Sold ||
           kind == NoticeKind::FurniturePaid || kind == NoticeKind::Saved;
}

float notice_display_seconds(NoticeKind kind) {
    return kind == NoticeKind::Purchased ? 5.2f : 4.2f;
}

// The order of the arguments matters: a posted Saved replaces a queued Home, but a posted Home
// replaces nothing. Saved and SaveFailed replace each other, so the later outcome stands. The keys
// are not seen here; the caller compares them.
bool supersedes(NoticeKind posted, NoticeKind queued) {
    switch (posted) {
        case NoticeKind::Purchased:
        case NoticeKind::Sold:
            // Replaces every kind, its own included: a sale displaces the purchase notice still
            // queued for the same key.
            return true;
        case NoticeKind::FurniturePaid:
            return queued == NoticeKind::Shortfall;
        case NoticeKind::Saved:
            return queued == NoticeKind::SaveFailed || queued == NoticeKind::Home;
        case NoticeKind::SaveFailed:
            return queued == NoticeKind::Saved;
        default:
            return false;
    }
}

}  // namespace marrowick
