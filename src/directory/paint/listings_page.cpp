// The Listings page.
//
// Sections:
//   1. Texts by the view
//   2. A card
//   3. The empty state and the at-a-glance panel
//   4. The footer and the page
#include "directory/paint/listings_page.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "language/translations.hpp"
#include "listings/listing_view.hpp"
#include "settings/settings.hpp"

namespace marrowick {
namespace {

// ---- 1. Texts by the view --------------------------------------------------------------------

std::string_view tab_title(ListingTab tab) {
    switch (tab) {
        case ListingTab::ForSale:
            return tr("For sale");
        case ListingTab::MyHomes:
            return tr("My homes");
        case ListingTab::Garages:
            return tr("Garages");
    }
    // Reached only by a value outside the enum. The switch names each tab and has no default, so a
    // compiler can warn when a new tab lacks its title. The next two functions work the same way.
    return tr("For sale");
}

std::string_view sort_label(ListingSort sort) {
    switch (sort) {
        case ListingSort::Catalogue:
            return tr("Catalogue order");
        case ListingSort::LowestPrice:
            return tr("Lowest price");
        case ListingSort::HighestPrice:
            return tr("Highest price");
        case ListingSort::Name:
            return tr("Name  A–Z");
    }
    return tr("Catalogue order");
}

std::string_view filter_label(ListingFilter filter) {
    switch (filter) {
        case ListingFilter::All:
            return tr("All");
        case ListingFilter::Pinned:
            return tr("Pinned");
        case ListingFilter::InBudget:
            return tr("In budget");
    }
    return tr("All");
}

bool is_pinned(const DirectoryView& view, const DirectoryListing& listing) {
    // Pins go by the property's key and not by its index, so sorting or filtering cannot move a
    // pin to another listing.
    return view.pinned.contains(listing.key);
}

bool hints_on(const DirectoryRecords& records) {
    // The bit works the other way round from its name: when set, it turns the hints off.
    return (records.settings.feature_flags & feature::kListingHints) == 0;
}

// ---- 2. A card -------------------------------------------------------------------------------

void paint_card(DirectoryPainter& painter, const DirectoryArt& art, uint64_t index, float x) {
    const DirectoryListing& listing = painter.records.listings[index];
    // Registers the card for clicks and tells whether it has the focus. The index sent with the
    // action is the place in the records' listings, not in the visible group.
    const bool focused = add_hit_region(painter, {x, 331, 554, 550},
                                        DirectoryAction{action::kListingCard, 0, 0, index});
    fill_layout_shadowed(painter, {x, 341, 554, 552}, palette::kShadow, 15, {x, 331, 554, 550},
                         focused ? palette::kPanelLit : palette::kPanel, 14);
    if (painter.failed()) return;
    // The picture goes straight to the surface, so its result is handed to the painter through
    // keep. The hairline is stroked afterwards, so the picture cannot cover the border.
    painter.keep(draw_rounded_picture(painter.surface, art,
                                      painter.frame.to_pixels({x + 1, 332, 552, 315}),
                                      14 * painter.frame.scale, listing.key));
    stroke_layout_rect(painter, {x, 331, 554, 550}, palette::kHairline, 13, 1);
    // The focus ring lies 5 outside the card on each side; neighbouring cards are 587 - 554 = 33
    // apart, which leaves room for it.
    if (focused) stroke_layout_rect(painter, {x - 5, 326, 564, 560}, palette::kAccent, 17, 5);

    const bool pinned = is_pinned(painter.view, listing);
    const uint32_t pin_colour = pinned ? palette::kAccent : palette::kMuted;
    draw_icon(painter, DirectoryIcon::Pin, pin_colour, x + 30, 678, 29);
    std::string subtitle = listing.title;
    if (listing.kind == 1) {
        subtitle = fmt::format("{}  ·  {}", listing.title, parking_spaces_text(listing.spaces));
    }
    if (pinned) subtitle = tr_format("Pinned  ·  {}", subtitle);
    draw_layout_text(painter, {x + 71, 667, 456, 49}, subtitle, pin_colour, 22);
    draw_layout_text(painter, {x + 27, 716, 510, 61}, listing.name, palette::kCream, 36, true);
    fill_layout_rect(painter, {x + 30, 790, 494, 1.5f}, palette::kHairline, 0);
    if (listing.owned) {
        draw_icon(painter, DirectoryIcon::Check, palette::kMint, x + 30, 817, 28);
        draw_layout_text(painter, {x + 72, 804, 345, 54}, tr("Owned"), palette::kMint, 26, true);
    } else {
        draw_layout_text(painter, {x + 27, 804, 395, 54}, listing_price_text(listing),
                         palette::kAccent, 30, true);
    }
    draw_icon(painter, DirectoryIcon::Arrow, focused ? palette::kAccent : palette::kCream, x + 488,
              813, 35);
}

// ---- 3. The empty state and the at-a-glance panel -----------------------------------------------

void paint_empty_state(DirectoryPainter& painter) {
    const DirectoryView& view = painter.view;
    draw_icon(painter, DirectoryIcon::House, palette::kMint, 912, 416, 96);
    std::string_view message = tr("No homes are for sale right now.");
    // Unavailable ownership records are named first, even when a filter is set. The button below
    // is chosen by the filter and the tab alone.
    if (painter.records.ownership_unavailable) {
        message = tr("Ownership records are unavailable.");
    } else if (view.filter != ListingFilter::All) {
        message = tr("No properties match this filter.");
    } else if (view.tab == ListingTab::MyHomes) {
        message = tr("Your first purchase will appear here.");
    }
    draw_layout_text(painter, {280, 530, 1360, 90}, message, palette::kCream, 40, true,
                     TextAlign::Centre);
    const Rect button{792, 659, 336, 73};
    if (view.filter != ListingFilter::All) {
        draw_button(painter, button, make_action(action::kFilter), tr("Change filter"), true);
    } else if (view.tab == ListingTab::MyHomes) {
        // The number after the action kind is the tab to open: 0 for the listings for sale, 1 for
        // My homes.
        draw_button(painter, button, DirectoryAction{action::kListingTab, 0, 0, 0},
                    tr("Browse listings"), true);
    } else {
        draw_button(painter, button, DirectoryAction{action::kListingTab, 1, 0, 0}, tr("My homes"),
                    true);
    }
}

// Covers the places of the second and third card, from 765 to 1824, so it may only be painted when
// the group has a single card.
void paint_at_a_glance(DirectoryPainter& painter, const DirectoryListing& listing) {
    draw_section_label(painter, 765, 397, tr("AT A GLANCE"), palette::kMint);
    const std::vector<GlanceRow> rows = listing_glance_rows(listing);
    // Four rows stand at 484, 558, 632 and 706, with the last rule at 768. A fifth would start at
    // 780 and run into the hint at 803.
    for (size_t r = 0; r < rows.size() && r < 4; ++r) {
        const float y = 484.0f + 74.0f * static_cast<float>(r);
        draw_icon(painter, rows[r].vehicles ? DirectoryIcon::Car : DirectoryIcon::House,
                  palette::kCream, 765, y + 13, 30);
        draw_layout_text(painter, {813, y, 425, 52}, rows[r].label, palette::kCream, 26, true);
        draw_layout_text(painter, {1220, y, 602, 52}, rows[r].value, palette::kMint, 25, true,
                         TextAlign::Right);
        fill_layout_rect(painter, {765, y + 62, 1059, 1.5f}, palette::kHairline, 0);
    }
    if (!hints_on(painter.records)) return;
    draw_key_sentence(painter, {765, 803, 1059, 52},
                      tr("Press {} inside the home to move furniture or add a new piece."),
                      palette::kMuted, 23);
}

// ---- 4. The footer and the page ----------------------------------------------------------------

void paint_footer(DirectoryPainter& painter) {
    const DirectoryView& view = painter.view;
    draw_icon(painter, DirectoryIcon::Pin, palette::kMuted, 338, 979, 30);
    // Counts all visible entries of the view, not just the group of up to three shown as cards.
    const size_t count = view.visible.size();
    std::string counted;
    if (view.tab == ListingTab::Garages) {
        counted = tr_format("Garages: {}", count);
    } else if (count == 1) {
        counted = tr_format("{}  home", count);
    } else {
        counted = tr_format("{}  homes", count);
    }
    draw_layout_text(painter, {382, 964, 350, 60}, counted, palette::kMuted, 24);
    if (count >= 4) {
        draw_button(painter, {788, 971, 72, 56}, DirectoryAction{action::kPageStep, 0, -1, 0},
                    "\u2039", false);
        // group_start is the place of the group's first entry, so dividing it by 3 gives the page,
        // counted from 0. Adding 2 before the other division rounds the number of pages up: seven
        // entries with a group_start of 3 read 2 / 3.
        const std::string page =
            fmt::format("{}  /  {}", view.group_start / 3 + 1, (count + 2) / 3);
        draw_layout_text(painter, {861, 971, 198, 56}, page, palette::kCream, 24, true,
                         TextAlign::Centre);
        draw_button(painter, {1060, 971, 72, 56}, DirectoryAction{action::kPageStep, 0, 1, 0},
                    "\u203A", false);
    }
    const std::string_view hints =
        view.gamepad
            ? tr("D-pad   Browse      X   Tabs      A   Select")
            : tr("\u2191 \u2193 \u2190 \u2192   Browse      Tab   Switch tabs      Enter   Select");
    draw_layout_text(painter, {1150, 964, 674, 60}, hints, palette::kCream, 23, false,
                     TextAlign::Right);
}

}  // namespace

Status paint_listings(DirectoryPainter& painter, const DirectoryArt& art) {
    const DirectoryView& view = painter.view;
    draw_heading(painter, {92, 191, 760, 110}, tab_title(view.tab), 76);
    draw_button(painter, {1282, 224, 272, 54}, make_action(action::kSort), sort_label(view.sort),
                false);
    draw_button(painter, {1574, 224, 250, 54}, make_action(action::kFilter),
                filter_label(view.filter), false);

    size_t cards = 0;
    uint64_t first_card = 0;
    for (uint64_t index : visible_card_group(view)) {
        // The model keeps the visible entries inside the listings; one that is not is skipped.
        if (!is_listing_index(painter.records, index)) continue;
        // The place comes from the number of cards painted so far, so a skipped entry leaves no
        // gap. The cards start at 96, 683 and 1270, and the third ends at 1824.
        paint_card(painter, art, index, 96.0f + 587.0f * static_cast<float>(cards));
        // Keeps the listing's own index for the panel below, which needs the listing itself. It is
        // read only when exactly one card was painted, so its starting 0 is never taken for an
        // index.
        if (cards == 0) first_card = index;
        ++cards;
    }
    // Goes by the cards painted, so a group whose entries were all skipped shows the empty state
    // too. On My homes the panel appears for any group of one card, which includes the second
    // group of four homes.
    if (cards == 0) {
        paint_empty_state(painter);
    } else if (view.tab == ListingTab::MyHomes && cards == 1) {
        paint_at_a_glance(painter, painter.records.listings[first_card]);
    }
    paint_footer(painter);
    return painter.failure;
}

}  // namespace marrowick
