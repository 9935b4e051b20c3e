/*
 * Builds a fresh snapshot of what the directory shows and hands it out as a shared, constant
 * object, so readers never see it half filled. Owned keys are read first, since without them the
 * snapshot stays at its defaults. The ledger, parked counts and slot list then form the context
 * that turns each property row into a listing, and prices, settings, partner and pet records
 * follow. Failures in the ledger, partner or pet reads cost only their own part. The layout
 * summaries at the end serve the listings through a function passed in the context.
 */
#include "directory/records_refresh.hpp"

#include <string>
#include <utility>
#include <vector>

#include "buy/ledger_checks.hpp"
#include "catalogue/catalogue.hpp"
#include "home/home_state.hpp"
#include "ledger/purchase_ledger.hpp"
#include "lib/folders.hpp"
#include "lib/game_lists.hpp"
#include "lib/log.hpp"
#include "owned/owned_keys.hpp"
#include "parking/parked_counts.hpp"
#include "partner/partner_file.hpp"
#include "pets/pet_files.hpp"
#include "settings/offers_table.hpp"
#include "settings/settings.hpp"

namespace marrowick {
namespace {

// The homes and garages of the property table, copied under its read lock, so that the game is
// asked about them (garages held, proofs of ownership) with the lock released.
std::vector<Property> copy_listed_rows() {
    PropertyRowsReadGuard table = read_property_table();
    std::vector<Property> rows;
    for (const Property& row : *table) {
        if (row.source != PropertySource::Place) rows.push_back(row);
    }
    return rows;
}

// The index counts all Home rows, including those left out of the result, so it gives a position
// among homes and not in the returned list. If the first and third homes are priced and offered
// but the second is not, the entries carry 0 and 2. Rows of other sources are skipped before the
// increment.
std::vector<PricedHome> find_priced_homes() {
    PropertyRowsReadGuard table = read_listing_table();
    std::vector<PricedHome> priced;
    uint64_t index = 0;
    for (const Property& row : *table) {
        if (row.source != PropertySource::Home) continue;
        if (row.price && is_offered(row.key)) {
            priced.push_back({index, *row.price, row.key, row.name});
        }
        ++index;
    }
    return priced;
}

std::optional<PartnerRecords> read_partner_records() {
    Result<PartnerFile> file = read_partner_file();
    if (!file) {
        logf("partner: records unavailable ({})", file.error());
        return std::nullopt;
    }
    return PartnerRecords{file->preference.home, std::move(file->owned), std::move(file->path)};
}

// The first failed read abandons the whole record, so a caller never gets pets without their
// folder or owned records. An absent row is not a failure: the optional is simply stored empty.
// With no owned keys the owned records aren't read at all.
Result<ResidentRecords> read_resident_records(std::span<const PropertyKey> owned_keys) {
    std::optional<std::string> save_folder = find_save_folder();
    if (!save_folder) return fail("no profile");
    ResidentRecords pets;
    pets.save_folder = std::move(*save_folder);
    Result<std::optional<PetRow>> pet = open_pets_file(false);
    if (!pet) return fail(pet.error());
    pets.pet = std::move(*pet);
    Result<std::optional<PetRow>> farm_animal = open_pets_file(true);
    if (!farm_animal) return fail(farm_animal.error());
    pets.farm_animal = std::move(*farm_animal);
    if (!owned_keys.empty()) {
        Result<std::vector<OwnedRecord>> owned = read_owned_records();
        if (!owned) return fail(owned.error());
        pets.owned = std::move(*owned);
    }
    // The search works on its own view of the keys, leaving the parameter as it was, and stops
    // when no further outlined key is found.
    std::span<const PropertyKey> rest = owned_keys;
    while (const std::optional<PropertyKey> key = has_any_lot_outline(rest)) {
        pets.outlined_keys.push_back(*key);
    }
    return pets;
}

}  // namespace

DirectoryRecordsHandle refresh_directory_records(const HomesMap& homes) {
    Result<OwnedKeys> read = visible_owned_keys();
    if (!read) return std::make_shared<const DirectoryRecords>();
    const std::vector<PropertyKey> owned = read->list();

    DirectoryRecords records;
    // Cleared only once the keys have been read; the early return above leaves the default in
    // place.
    records.ownership_unavailable = false;
    UnfinishedPurchases ledger;
    // A failed ledger read leaves an empty ledger and no funds, and the listings are still built.
    // The ledger is filtered before the context below is made from it, so listings see only the
    // retained entries.
    if (Result<UnfinishedPurchases> entries = read_purchase_ledger()) {
        ledger = std::move(*entries);
        retain_catalogued_places(ledger);
        if (Result<BuyerFunds> funds = read_buyer_funds()) {
            records.funds = DirectoryFunds{funds->payer, funds->balance, funds->credit};
        }
    }
    const std::map<uint32_t, ParkedCounts> parked = count_parked_by_place();
    const std::vector<PropertySlotRecord> garage_list = read_game_slot_list();

    const ListingContext context{garage_list, parked, ledger,
                                 owned,       homes,  summarise_listing_layout};
    for (const Property& row : copy_listed_rows()) {
        if (std::optional<DirectoryListing> listing = make_directory_listing(row, context)) {
            records.listings.push_back(std::move(*listing));
        }
    }
    records.priced_homes = find_priced_homes();
    records.settings = *read_settings();
    records.partner = read_partner_records();
    if (Result<ResidentRecords> pets = read_resident_records(owned)) {
        records.pets = std::move(*pets);
    } else {
        // The missing file is looked for only after the pet records failed, to give the page
        // something more exact than their absence.
        logf("pets: records unavailable ({})", pets.error());
        records.pets_missing_file = find_pet_file_missing_beside_backup();
    }
    return std::make_shared<const DirectoryRecords>(std::move(records));
}

// Ownership is proved first because the receipt key taken from the proof is half of the layout
// lookup. No proof means no summary, which differs from a summary of zeros.
std::optional<LayoutSummary> summarise_listing_layout(const Property& row) {
    Result<ListingOwnership> proof = check_listing_owned(row);
    if (!proof) return std::nullopt;
    return find_saved_layout_summary(row.key, owner_receipt_key(*proof));
}

// Key and receipt must both match, so a layout saved under another receipt for the same home is
// passed over. The first match decides, and no match gives a default summary.
LayoutSummary summarise_saved_layouts(std::span<const HomeLayout> layouts, PropertyKey key,
                                      uint64_t receipt_key) {
    for (const HomeLayout& layout : layouts) {
        if (layout.key != key || layout.receipt_time != receipt_key) continue;
        LayoutSummary summary;
        for (const LayoutRow& piece : layout.rows) {
            // The conditional picks which counter to increment: instance ids 0, 0 and 7 give two
            // edits and one addition.
            ++(piece.key.instance_id != 0 ? summary.added : summary.edits);
        }
        summary.locked = layout.access.locked;
        return summary;
    }
    return LayoutSummary{};
}

std::optional<LayoutSummary> find_saved_layout_summary(PropertyKey key, uint64_t receipt_key) {
    // Stays empty unless the callback runs and finds a store, so the caller can tell an
    // unavailable store from a home with no saved layout. The call's own result can therefore be
    // dropped.
    std::optional<LayoutSummary> summary;
    (void)with_home_state([&](HomeState& state) {
        if (state.store) summary = summarise_saved_layouts(state.store->layouts, key, receipt_key);
    });
    return summary;
}

}  // namespace marrowick
