/*
 * Builds the directory's listings from property rows. A row's source picks the home or the garage
 * path; each copies the row's fields first, then adds ownership, texts, parking counts and any
 * unfinished purchase from the shared context, and an owned listing gets its layout summary last.
 * Two helpers stand apart: one prunes unfinished purchases that have no home or garage row, the
 * other searches keys for a lot outline.
 */
#include "listings/directory_listings.hpp"

#include <algorithm>
#include <string>

#include "catalogue/catalogue.hpp"
#include "inventory/item_ownership.hpp"
#include "language/translations.hpp"
#include "lib/log.hpp"
#include "lots/lots_table.hpp"

namespace marrowick {
namespace {

constexpr uint32_t kLargeGarageItems[] = {0xBB1C2BF6, 0x72254FB4};

constexpr uint8_t kSlotKeepsGameDefaults = 1;
constexpr uint8_t kSlotTakesParkedCounts = 0;

bool is_owned_key(std::span<const PropertyKey> owned, PropertyKey key) {
    return std::find(owned.begin(), owned.end(), key) != owned.end();
}

// The fields that every listing copies from its row.
void copy_row(DirectoryListing& listing, const Property& row) {
    listing.name = row.name;
    listing.price = row.price;
    listing.kind = static_cast<uint32_t>(row.source);
    listing.extra = row.kind;
    listing.key = row.key;
    listing.item = row.item;
    listing.at = {row.x, row.y, row.z};
}

// Looks the entry up by `listing.key`, so `copy_row` must have run before. Without an entry the
// purchase fields keep their defaults. The detail packs the item into the upper 32 bits and the
// price into the lower: item 2 at price 500 gives 0x00000002000001F4.
void copy_ledger_entry(DirectoryListing& listing, const UnfinishedPurchases& ledger) {
    const auto entry = ledger.find(listing.key);
    if (entry == ledger.end()) return;
    listing.purchase_state = static_cast<uint32_t>(entry->second.money_taken);
    listing.purchase_detail = uint64_t{entry->second.item} << 32 | entry->second.price;
}

// A missing pair stays missing when widened, so unknown counts never turn into zeros.
void copy_parking(DirectoryListing& listing, const ParkedCounts& counts) {
    const auto widen = [](const std::optional<CountPair>& pair) -> std::optional<CountPair64> {
        if (!pair) return std::nullopt;
        return CountPair64{pair->first, pair->second};
    };
    listing.reserved_and_saved = widen(counts.saved);
    listing.occupied_and_present = widen(counts.present);
    listing.spaces = counts.spaces;
}

void clear_parking(DirectoryListing& listing) {
    listing.reserved_and_saved.reset();
    listing.occupied_and_present.reset();
    listing.spaces = 0;
}

// Ownership of a home comes from the list of owned keys, not from a held item as with garages.
// Without catalogue texts the subtitle and location keep their defaults, and only the special
// property gets a description.
DirectoryListing make_home_listing(const Property& row, const ListingContext& context) {
    DirectoryListing listing;
    listing.owned = is_owned_key(context.owned_keys, row.key);
    if (const auto texts = context.homes.find(row.key); texts != context.homes.end()) {
        listing.title = texts->second.title;
        listing.subtitle = texts->second.subtitle;
        listing.description = texts->second.description;
        listing.location = texts->second.location;
    } else {
        listing.title = "Home";
        if (row.key == kSpecialPropertyKey) {
            listing.description =
                tr("Purchase includes fire repairs. Chapter 3 or later recommended.");
        }
    }
    copy_row(listing, row);
    copy_ledger_entry(listing, context.ledger);
    if (const auto counts = context.parked.find(row.key); counts != context.parked.end()) {
        copy_parking(listing, counts->second);
    }
    return listing;
}

std::optional<DirectoryListing> make_garage_row_listing(const Property& row,
                                                        const ListingContext& context) {
    // When the item cannot be checked the row yields no listing at all, rather than one shown as
    // not owned.
    Result<bool> held = is_item_held(row.item);
    if (!held) {
        logf("safehouses: {}", held.error());
        return std::nullopt;
    }
    DirectoryListing listing = make_garage_listing(row);
    listing.owned = *held;
    if (is_managed_garage_item(row.item)) {
        const std::optional<uint8_t> flag = find_slot_flag(context.garage_list, row.item);
        // An empty flag compares unequal to both constants. Flag 1 therefore keeps the spaces and
        // description set by `make_garage_listing`; flag 0 takes the parked counts if there are
        // any; no flag, another value or missing counts clear the parking.
        if (flag != kSlotKeepsGameDefaults) {
            const auto counts = context.parked.find(row.key);
            if (flag == kSlotTakesParkedCounts && counts != context.parked.end()) {
                copy_parking(listing, counts->second);
            } else {
                clear_parking(listing);
            }
            // Chosen after the spaces are settled: copied counts with 0 spaces also read as no
            // parking.
            listing.description =
                listing.spaces != 0
                    ? tr("Marrowick saves cars here. No extra game registrations or delivery.")
                    : tr("No parking");
        }
    }
    copy_ledger_entry(listing, context.ledger);
    return listing;
}

}  // namespace

DirectoryListing make_garage_listing(const Property& row) {
    DirectoryListing listing;
    copy_row(listing, row);
    listing.title = tr("Garage");
    listing.description = tr("A private garage with storage and delivery through the game.");
    const bool large = std::find(std::begin(kLargeGarageItems), std::end(kLargeGarageItems),
                                 row.item) != std::end(kLargeGarageItems);
    listing.spaces = large ? 2 : 1;
    return listing;
}

std::optional<DirectoryListing> make_directory_listing(const Property& row,
                                                       const ListingContext& context) {
    std::optional<DirectoryListing> listing;
    switch (row.source) {
        case PropertySource::Home:
            listing = make_home_listing(row, context);
            break;
        case PropertySource::Garage:
            listing = make_garage_row_listing(row, context);
            break;
        case PropertySource::Place:
            return std::nullopt;
    }
    // Both paths have set `owned` by now, and a garage whose check failed has no listing to
    // summarise.
    if (listing && listing->owned) listing->layout_summary = context.summarise_layout(row);
    return listing;
}

// Erases each entry whose key matches no home or garage row; a key found only on a place row goes
// too.
void retain_catalogued_places(UnfinishedPurchases& entries) {
    std::erase_if(entries, [](const auto& entry) {
        PropertyRowsReadGuard table = read_property_table();
        return std::none_of(table->begin(), table->end(), [&](const Property& row) {
            return row.key == entry.first && row.source != PropertySource::Place;
        });
    });
}

// Consumes the caller's span up to and including the key it answers, so a further call resumes
// behind it. If only the second of three keys has more than two corners, the first call answers it
// and leaves the third; the next call answers none and leaves the span empty.
std::optional<PropertyKey> has_any_lot_outline(std::span<const PropertyKey>& keys) {
    while (!keys.empty()) {
        const PropertyKey key = keys.front();
        keys = keys.subspan(1);
        if (lot_entries(key).corners.size() > 2) return key;
    }
    return std::nullopt;
}

}  // namespace marrowick
