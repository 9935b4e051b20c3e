// The listing page, the purchase review and the partner visits dialog.
//
// Sections:
//   1. What the pages ask of the records
//   2. The listing page: heading, description and facts
//   3. The listing page: buttons and status line
//   4. The modal card and the purchase review
//   5. The partner visits dialog
#include "directory/paint/listing_page.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "language/hud_markup.hpp"
#include "language/translations.hpp"
#include "lib/text.hpp"
#include "listings/listing_offers.hpp"
#include "listings/listing_view.hpp"
#include "settings/settings.hpp"

namespace marrowick {
namespace {

// ---- 1. What the pages ask of the records ------------------------------------------------------

bool flag_set(const DirectoryRecords& records, uint32_t bit) {
    return (records.settings.feature_flags & bit) != 0;
}

// ---- 2. The listing page: heading, description and facts ---------------------------------------

constexpr float kDescriptionLimit = 640;
constexpr float kDescriptionSize = 28;
constexpr float kDescriptionLine = 39;
// The y of the fourth line: 510 + 3 * 39 = 627. It has to move with the starting y and the line
// height, or the description gets more or fewer than four lines.
constexpr float kLastDescriptionLine = 627;

// The description in at most four lines from y = 510; gives the y below the last line.
float paint_description(DirectoryPainter& painter, std::string_view description) {
    const float scale = painter.frame.scale;
    float y = 510;
    auto draw_line = [&](std::string_view line) {
        draw_layout_text(painter, {111, y, 675, 39}, line, palette::kCream, kDescriptionSize);
        y += kDescriptionLine;
    };
    const std::vector<std::string_view> words = split_words(description);
    std::string line;
    for (size_t i = 0; i < words.size(); ++i) {
        // The first word is taken without measuring, so a word wider than the limit still gets a
        // line of its own and no empty line is drawn before it.
        if (line.empty()) {
            line = std::string(words[i]);
            continue;
        }
        std::string candidate = fmt::format("{} {}", line, words[i]);
        const std::optional<float> width =
            painter.measure(candidate, false, false, kDescriptionSize * scale);
        // Without a width there is nothing to break by: the text stops here, the words gathered in
        // line stay undrawn, and y still tells the caller where the drawn part ends.
        if (!width) return y;
        if (*width <= kDescriptionLimit * scale) {
            line = std::move(candidate);
            continue;
        }
        draw_line(line);
        line = std::string(words[i]);
        // Tested after draw_line has moved y, which is 549 and 588 after the first two lines and
        // 627 after the third, so the line just begun is the fourth.
        if (y >= kLastDescriptionLine) {
            // The last line takes the rest of the text; drawing shrinks and cuts it.
            for (size_t rest = i + 1; rest < words.size(); ++rest) {
                line += ' ';
                line += words[rest];
            }
            break;
        }
    }
    if (!line.empty()) draw_line(line);
    return y;
}

// An owned listing gets its at-a-glance rows, another one its parking spaces and location. y
// follows the description, so the facts move with its length. After four lines it is 510 + 4 * 39
// + 15 = 681; four rows from there end at 681 + 3 * 39 + 38 = 836, above the owned buttons at 858,
// while a fifth would end at 875.
void paint_facts(DirectoryPainter& painter, const DirectoryListing& listing, float y) {
    if (listing.owned) {
        const std::vector<GlanceRow> rows = listing_glance_rows(listing);
        for (size_t r = 0; r < rows.size(); ++r) {
            const float row_y = y + 39.0f * static_cast<float>(r);
            draw_layout_text(painter, {112, row_y, 310, 38}, rows[r].label, palette::kMuted, 23);
            draw_layout_text(painter, {401, row_y, 428, 38}, rows[r].value, palette::kCream, 23,
                             true);
        }
        return;
    }
    if (listing.spaces > 0) {
        draw_icon(painter, DirectoryIcon::Car, palette::kCream, 115, y + 6, 30);
        draw_layout_text(painter, {161, y, 660, 44}, parking_spaces_text(listing.spaces),
                         palette::kCream, 25, true);
        // Only a drawn parking row moves y on, so a location without parking spaces takes the
        // first row. With both, starting from 681, the location's box ends at 681 + 51 + 44 = 776,
        // above the buttons at 809.
        y += 51;
    }
    if (!listing.location.empty()) {
        draw_icon(painter, DirectoryIcon::House, palette::kCream, 115, y + 6, 30);
        draw_layout_text(painter, {161, y, 695, 44}, listing.location, palette::kCream, 25, true);
    }
}

// ---- 3. The listing page: buttons and status line -----------------------------------------------

std::string_view purchase_label(const DirectoryListing& listing) {
    // The purchase state goes before the price: a listing that is paid for but not owned offers
    // its keys whatever it costs, and an unconfirmed payment leads to its review and not to a buy
    // label.
    switch (listing.purchase_state) {
        case purchase_state::kPaymentUnconfirmed:
            return tr("Review payment");
        case purchase_state::kPaidNotOwned:
            return tr("Claim keys");
        default:
            break;
    }
    // The price is optional and an empty one is not equal to 0, so a listing without a price gets
    // a buy label and not the free claim.
    if (listing.price == 0u) return tr("Claim keys");
    if (listing.kind == 1) return tr("Buy garage");
    return tr("Buy home");
}

// The buttons of one row, left to right, each moving the next one on by its step.
class ButtonRow {
public:
    ButtonRow(DirectoryPainter& painter, float y) : painter_(painter), y_(y) {}

    // The step is the button's width plus the gap, which is 18 in the rows below: 214 and 232, 212
    // and 230, 247 and 265. Changing a width means changing its step too.
    void add(std::string_view label, float width, uint8_t kind, bool primary, float step) {
        draw_button(painter_, {x_, y_, width, 71}, make_action(kind), label, primary);
        x_ += step;
    }

private:
    DirectoryPainter& painter_;
    float y_;
    float x_ = 115;
};

// Pets and Partner visits are for owned homes only, quick warp for any owned listing it is offered
// for. With all five buttons the row starts them at 115, 334, 564, 829 and 1067, and the last one
// ends at 1477.
void paint_buttons(DirectoryPainter& painter, uint64_t index, const DirectoryListing& listing) {
    const DirectoryRecords& records = painter.records;
    const float y = listing.owned ? 858.0f : 809.0f;
    ButtonRow row(painter, y);
    const std::string_view pin =
        painter.view.pinned.contains(listing.key) ? tr("Unpin") : tr("Pin");
    if (!listing.owned) {
        row.add(purchase_label(listing), 214, action::kMainButton, true, 232);
        row.add(pin, 212, action::kPin, false, 230);
        row.add(tr("Set as waypoint"), 247, action::kSetWaypoint, false, 265);
        return;
    }
    // When quick warp is offered it is the one primary button; without it the primary style goes
    // to Set as waypoint and, for a home, to Pets as well.
    const bool warp = is_quick_warp_offered(records, listing);
    if (listing.kind == 0) {
        const DirectoryAction pets = make_action(action::kPets);
        // The four leading spaces make room for the paw, which is drawn after the button at a
        // fixed x. That x, 157, counts on Pets being the first button of the row, at 115.
        row.add(fmt::format("    {}", tr("Pets")), 201, action::kPets, !warp, 219);
        const bool dark = !warp || painter.is_focused(pets) || painter.is_hovered(pets);
        draw_icon(painter, DirectoryIcon::Paw, dark ? palette::kInk : palette::kCream, 157, y + 21,
                  30);
    }
    row.add(pin, 212, action::kPin, false, 230);
    row.add(tr("Set as waypoint"), 247, action::kSetWaypoint, !warp, 265);
    if (warp) row.add(tr("Quick warp"), 220, action::kQuickWarp, true, 238);
    if (listing.kind == 0 && is_partner_home(records, index)) {
        // An empty optional is not equal to any key, so without a home for the visits this reads
        // Off.
        const bool visited = partner_visit_home(records) == listing.key;
        row.add(fmt::format("{}  \u00b7  {}", tr("Partner visits"), visited ? tr("On") : tr("Off")),
                410, action::kPartnerVisits, false, 0);
    }
}

void paint_status_line(DirectoryPainter& painter, const DirectoryListing& listing) {
    const DirectoryRecords& records = painter.records;
    const Rect line{338, 965, 1090, 58};
    auto say = [&](std::string_view text) {
        draw_layout_text(painter, line, text, palette::kCream, 24);
    };
    // The first case that applies wins. The payment and funds notices come before the hints flag
    // is tested for an unowned listing, so switching the hints off silences the advice but not
    // those notices.
    if (painter.view.busy) {
        say(tr("Processing\u2026"));
    } else if (!painter.view.message.empty()) {
        say(painter.view.message);
    } else if (listing.owned) {
        if (!flag_set(records, feature::kListingHints)) {
            draw_key_sentence(painter, line, tr("Press {} inside to furnish this property."),
                              palette::kCream, 24);
        }
    } else if (listing.purchase_state == purchase_state::kPaymentUnconfirmed) {
        say(tr("The last payment for this property was not confirmed. Review it before buying."));
    } else if (listing.purchase_state == purchase_state::kPaidNotOwned) {
        say(tr("Already paid. Recover ownership without another charge."));
    } else if (!records.funds) {
        say(tr("Purchasing unavailable. Return to free roam and try again."));
    } else if (flag_set(records, feature::kListingHints)) {
        // Hints are off: the line stays empty.
    } else if (flag_set(records, feature::kSaleSigns) || listing.kind == 1) {
        say(tr("Buy here to collect your keys."));
    } else {
        say(tr("Buy here or visit the sale sign."));
    }
}

// ---- 4. The modal card and the purchase review --------------------------------------------------

struct Review {
    uint32_t accent;
    // The title, the label in second and confirm are views, so the text behind them must outlive
    // the Review. The sentence in text is owned, because the shortfall is put together with an
    // amount.
    std::string_view title;
    std::string text;
    std::optional<std::pair<std::string_view, uint32_t>> second;  // label and amount
    std::string_view confirm;                                     // empty: the one button "Dismiss"
};

Review describe_review(ReviewMode mode, const DirectoryRecords& records,
                       const DirectoryListing& listing) {
    // Missing funds or a missing price become 0 just to have a value: purchase_review_mode answers
    // Unavailable for both, and that case uses none of the three numbers.
    const uint32_t balance = records.funds ? records.funds->balance : 0;
    const uint32_t credit = records.funds ? records.funds->credit : 0;
    const uint32_t price = listing.price.value_or(0);
    switch (mode) {
        case ReviewMode::Unavailable:
            return {palette::kAmber,
                    tr("Unavailable"),
                    std::string(tr("Return to free roam and check again.")),
                    std::nullopt,
                    {}};
        case ReviewMode::PaymentUnconfirmed:
            return {palette::kAccent, tr("Payment unconfirmed"),
                    std::string(tr("Did checking drop by this price when the purchase stopped?")),
                    std::pair{tr("Checking"), balance}, tr("Yes, claim keys")};
        case ReviewMode::CollectKeys:
            return {palette::kAccent, tr("Collect your keys"),
                    std::string(tr("Already paid. There is no new charge.")),
                    std::pair{tr("Due"), 0u}, tr("Claim keys")};
        case ReviewMode::ClaimFree:
            return {palette::kAccent, tr("Claim this home"),
                    std::string(tr("Free. Your money and home credit stay unchanged.")),
                    std::nullopt, tr("Claim keys")};
        case ReviewMode::Credit:
            return {palette::kAccent, tr("Confirm purchase"),
                    std::string(tr("Pay in full with Marrowick credit.")),
                    std::pair{tr("Credit"), credit}, tr("Confirm purchase")};
        case ReviewMode::Checking:
            return {palette::kAccent, tr("Confirm purchase"),
                    std::string(tr("Pay from the active character\u2019s checking account.")),
                    std::pair{tr("Checking"), balance}, tr("Confirm purchase")};
        case ReviewMode::InsufficientFunds:
            break;
    }
    // Reached for InsufficientFunds, where the balance is below the price, so the unsigned
    // subtraction cannot wrap: a price of 500,000 with 420,000 in checking asks for another
    // 80,000. The mode must therefore come from the same records and listing.
    return {palette::kAmber,
            tr("Insufficient funds"),
            tr_format("You need another {} in checking.", format_money(price - balance)),
            std::pair{tr("Checking"), balance},
            {}};
}

void paint_figure(DirectoryPainter& painter, float x, float y, std::string_view label,
                  uint32_t amount) {
    draw_layout_text(painter, {x, y + 242, 223, 40}, label, palette::kMuted, 23);
    draw_layout_text(painter, {x, y + 281, 225, 58}, format_money(amount), palette::kCream, 31,
                     true);
}

// ---- 5. The partner visits dialog ---------------------------------------------------------------

const DirectoryListing* find_listing(const DirectoryRecords& records, PropertyKey key) {
    // The pointer leads into records.listings and lasts only while that list is unchanged. The
    // caller has to expect null for a key that no listing has.
    for (const DirectoryListing& listing : records.listings) {
        if (listing.key == key) return &listing;
    }
    return nullptr;
}

}  // namespace

ReviewMode purchase_review_mode(const DirectoryRecords& records, const DirectoryListing& listing) {
    // Withdrawal blocks only a home on which no purchase has begun. With a payment made or
    // unconfirmed the state is no longer kNone, so the player can still reach the review that
    // settles it.
    const bool withdrawn = listing.purchase_state == purchase_state::kNone && listing.kind == 0 &&
                           is_listing_withdrawn(listing_property(listing));
    // This test comes first because the steps below read the price and the funds without checking
    // them again.
    if (!listing.price || !records.funds || listing.owned || withdrawn) {
        return ReviewMode::Unavailable;
    }
    if (listing.purchase_state == purchase_state::kPaymentUnconfirmed) {
        return ReviewMode::PaymentUnconfirmed;
    }
    if (listing.purchase_state == purchase_state::kPaidNotOwned) return ReviewMode::CollectKeys;
    const uint32_t price = *listing.price;
    // Must come before the credit test: any credit, even 0, is at least a price of 0, so a free
    // home would otherwise be shown as paid with credit.
    if (price == 0) return ReviewMode::ClaimFree;
    // Credit counts for homes only and has to cover the whole price; it is not added to the
    // balance. A home at 300,000 with 250,000 in credit and 100,000 in checking is
    // InsufficientFunds, and the review then asks for another 200,000.
    if (listing.kind == 0 && records.funds->credit >= price) return ReviewMode::Credit;
    if (records.funds->balance >= price) return ReviewMode::Checking;
    return ReviewMode::InsufficientFunds;
}

bool is_quick_warp_offered(const DirectoryRecords& records, const DirectoryListing& listing) {
    return listing.owned && is_quick_warp_available(records);
}

std::optional<PropertyKey> partner_visit_home(const DirectoryRecords& records) {
    if (!records.partner || !records.partner->visited_home) return std::nullopt;
    const OwnedRecord& visited = *records.partner->visited_home;
    const std::vector<OwnedRecord>& owned = records.partner->owned;
    // The whole record has to match and not only the key, so a preference left from an earlier
    // purchase of the same home does not count.
    if (std::find(owned.begin(), owned.end(), visited) == owned.end()) return std::nullopt;
    return visited.key;
}

Status paint_listing_page(DirectoryPainter& painter, uint64_t index) {
    // The index is used unchecked, so the caller must pass one inside the listings; the same holds
    // for both dialogs.
    const DirectoryListing& listing = painter.records.listings[index];
    const uint32_t tint = listing.owned ? palette::kMint : palette::kAccent;
    const std::string label = listing.subtitle.empty()
                                  ? listing.title
                                  : fmt::format("{}   /   {}", listing.title, listing.subtitle);
    draw_section_label(painter, 115, 239, label, tint);
    draw_heading(painter, {106, 290, 965, 124}, listing.name, 91);
    if (listing.owned) {
        draw_icon(painter, DirectoryIcon::Check, palette::kMint, 115, 437, 38);
        draw_layout_text(painter, {168, 420, 642, 66}, tr("Owned"), palette::kMint, 38, true);
    } else {
        draw_layout_text(painter, {111, 423, 720, 64}, listing_price_text(listing),
                         palette::kAccent, 39, true);
    }
    // The description has to be painted before the facts, since the y it returns places them.
    const float below = paint_description(painter, listing.description);
    paint_facts(painter, listing, below + 15);
    paint_buttons(painter, index, listing);
    paint_status_line(painter, listing);
    draw_layout_text(painter, {1450, 965, 374, 58},
                     painter.view.gamepad ? tr("A   Select") : tr("Enter   Select"),
                     palette::kCream, 23, false, TextAlign::Right);
    return painter.failure;
}

Point draw_modal_card(DirectoryPainter& painter, uint32_t accent) {
    // Must happen before the dialog adds its buttons. It drops the regions of the page below, so a
    // click there finds nothing; done later it would drop the dialog's own buttons as well.
    painter.hit_regions.clear();
    // Paints over the status line and the select hint, from y 951 to 1059, which frees the place
    // for a sentence of the dialog. The review of an unconfirmed payment puts one there at y 965.
    fill_layout_rect(painter, {90, 951, 1745, 108}, palette::kInk, 12);
    if (!painter.failed()) {
        painter.surface.fill({0, 0, static_cast<float>(painter.surface.width()),
                              static_cast<float>(painter.surface.height())},
                             palette::kShade, 0);
    }
    fill_layout_rect(painter, {980, 296, 789, 492}, palette::kDialog, 16);
    fill_layout_rect(painter, {980, 308, 7, 468}, accent, 3);
    // The origin is 49 in from the card's left edge and level with its top. Content 690 wide ends
    // at 1719, 50 short of the right edge at 1769.
    return {1029, 296};
}

Status paint_purchase_review(DirectoryPainter& painter, uint64_t index) {
    const DirectoryRecords& records = painter.records;
    const DirectoryListing& listing = records.listings[index];
    const ReviewMode mode = purchase_review_mode(records, listing);
    const Review review = describe_review(mode, records, listing);
    const Point origin = draw_modal_card(painter, review.accent);
    const float x = origin.x;
    const float y = origin.y;
    draw_section_label(painter, x, y + 32, review.title, review.accent);
    draw_layout_text(painter, {x - 3, y + 83, 695, 67}, listing.name, palette::kCream, 43, true);
    draw_layout_text(painter, {x - 3, y + 154, 712, 53}, review.text, palette::kMuted, 26);
    fill_layout_rect(painter, {x, y + 226, 690, 1}, palette::kHairline, 0);

    const uint32_t price = listing.price.value_or(0);
    paint_figure(painter, x, y, tr("Price"), price);
    if (review.second) {
        const auto [label, amount] = *review.second;
        paint_figure(painter, x + 233, y, label, amount);
        // With 900,000 in checking and a price of 650,000 this shows 250,000. It is left out when
        // the subtraction would wrap, as for a Due of 0 against that price, and for an unconfirmed
        // payment, where the balance may or may not have the price taken off already.
        if (mode != ReviewMode::PaymentUnconfirmed && amount >= price) {
            paint_figure(painter, x + 466, y, tr("Remaining"), amount - price);
        }
    }

    const float row = y + 373;
    // While a purchase runs, a notice replaces the buttons. The card has emptied the hit regions,
    // so no confirm button is left to click a second time.
    if (painter.view.busy) {
        draw_layout_text(painter, {x, row, 675, 66}, tr("Processing purchase\u2026"),
                         palette::kMint, 28, true);
    } else if (mode == ReviewMode::PaymentUnconfirmed) {
        draw_button(painter, {x, row, 180, 70}, make_action(action::kCancel), tr("Cancel"), false);
        draw_button(painter, {x + 198, row, 228, 70}, make_action(action::kClearPayment),
                    tr("No, clear it"), false);
        draw_button(painter, {x + 444, row, 246, 70}, make_action(action::kConfirm), review.confirm,
                    false);
        draw_layout_text(painter, {338, 965, 1090, 58},
                         tr("Choose No only if the money is still in checking. Buying again "
                            "charges the full price."),
                         palette::kAmber, 24);
    } else if (review.confirm.empty()) {
        draw_button(painter, {x, row, 279, 70}, make_action(action::kCancel), tr("Dismiss"), false);
    } else {
        draw_button(painter, {x, row, 279, 70}, make_action(action::kCancel), tr("Cancel"), false);
        draw_button(painter, {x + 303, row, 386, 70}, make_action(action::kConfirm), review.confirm,
                    false);
    }
    return painter.failure;
}

Status paint_partner_visits(DirectoryPainter& painter, uint64_t index) {
    const DirectoryRecords& records = painter.records;
    const DirectoryListing& listing = records.listings[index];
    const std::optional<PropertyKey> home = partner_visit_home(records);
    const bool current = home == listing.key;
    // Null in three cases: no home is chosen, it is this one, or it is not among the listings. In
    // the last case the dialog leaves out the Replaces sentence and the button says Turn on.
    const DirectoryListing* other = home && !current ? find_listing(records, *home) : nullptr;

    const Point origin = draw_modal_card(painter, palette::kMint);
    const float x = origin.x;
    const float y = origin.y;
    draw_section_label(painter, x, y + 32, tr("Partner visits"), palette::kMint);
    draw_layout_text(painter, {x - 3, y + 83, 695, 67}, listing.name, palette::kCream, 43, true);
    std::string_view confirm = tr("Turn on");
    if (current) {
        draw_layout_text(painter, {x, y + 174, 690, 54},
                         tr("Turning this off stops new activities."), palette::kCream, 26);
        confirm = tr("Turn off");
    } else {
        draw_layout_text(painter, {x, y + 158, 690, 54}, tr("Meet up here in free roam."),
                         palette::kCream, 26);
        draw_layout_text(painter, {x, y + 215, 690, 54},
                         tr("Your partner can use a Guest chair from Seating."), palette::kCream,
                         26);
        if (other != nullptr) {
            draw_layout_text(painter, {x, y + 284, 690, 52},
                             tr_format("Replaces {} as the home for visits.", other->name),
                             palette::kAmber, 24);
            confirm = tr("Move here");
        }
    }
    const float row = y + 373;
    draw_button(painter, {x, row, 279, 70}, make_action(action::kCancel), tr("Cancel"), false);
    // Turn on, Turn off and Move here send the same kConfirm action; only the label differs
    // between them.
    draw_button(painter, {x + 303, row, 386, 70}, make_action(action::kConfirm), confirm, false);
    return painter.failure;
}

}  // namespace marrowick
