// The directory's records: the snapshot of everything the open directory shows (the settings,
// the listings of homes and garages, the priced homes, the buyer's funds, the pets and the
// partner's visit preference), built on the script thread when the directory opens and after
// each command that changes files, ownership or settings, and from then on only read: by the
// browsing state, the panel thread and the painters, shared by reference count.
//
// `DirectoryListing` is one home or garage as the directory shows it; two listings are equal
// field by field, texts by their bytes and floats as numbers (a float that is not a number
// equals nothing), which is the comparison the panel repaints by.
// Threads: any thread (immutable values once built).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "lib/vector3.hpp"
#include "owned/owned_file.hpp"
#include "pets/pet_files.hpp"
#include "property_rows/property.hpp"
#include "settings/settings.hpp"

namespace marrowick {

// What the saved layout of an owned listing holds: its added pieces, its edits of the home's
// own pieces, and whether the home is locked.
struct LayoutSummary {
    uint64_t added = 0;
    uint64_t edits = 0;
    bool locked = false;
    friend bool operator==(const LayoutSummary&, const LayoutSummary&) = default;
};

// The ledger state of a listing: its open purchase-ledger entry.
namespace purchase_state {
inline constexpr uint32_t kPaymentUnconfirmed = 0;  // the last event is "asked to pay"
inline constexpr uint32_t kPaidNotOwned = 1;        // "paid", "asked to add" or "not added"
inline constexpr uint32_t kNone = 2;
}  // namespace purchase_state

using CountPair64 = std::pair<uint64_t, uint64_t>;

struct DirectoryListing {
    std::optional<CountPair64> reserved_and_saved;    // from the parked-vehicles counts
    std::optional<CountPair64> occupied_and_present;  // likewise
    uint64_t spaces = 0;                              // parking spaces; 0 is no parking
    std::string name;                                 // the property's own
    std::optional<uint32_t> price;
    uint32_t kind = 0;   // 0 a home, 1 a garage (the property's source)
    uint32_t extra = 0;  // the property's word after its source (its kind column)
    PropertyKey key = 0;
    uint32_t item = 0;
    Vector3 at;
    std::string title;
    std::string subtitle;
    std::string description;
    std::string location;
    std::optional<LayoutSummary> layout_summary;  // owned listings only
    uint32_t purchase_state = purchase_state::kNone;
    // The open entry's item in the high half and its price in the low half; 0 without one.
    uint64_t purchase_detail = 0;
    bool owned = false;

    friend bool operator==(const DirectoryListing&, const DirectoryListing&) = default;
};

// The property row that a listing was made from.
Property listing_property(const DirectoryListing& listing);

// The buyer funds (also called `BuyerFunds`) as the records keep them: the paying inventory,
// the checking balance and the home credit.
struct DirectoryFunds {
    uint64_t payer = 0;
    uint32_t balance = 0;
    uint32_t credit = 0;
    friend bool operator==(const DirectoryFunds&, const DirectoryFunds&) = default;
};

// The pets data of the Residents page (also called `ResidentRecords`): the pet and farm-animal
// rows of the save, the save folder, the owned records and the owned keys with a lot outline.
struct ResidentRecords {
    std::optional<PetRow> pet;
    std::optional<PetRow> farm_animal;
    std::string save_folder;
    std::vector<OwnedRecord> owned;
    std::vector<PropertyKey> outlined_keys;
    friend bool operator==(const ResidentRecords&, const ResidentRecords&) = default;
};

// The partner's visit preference (also called `PartnerRecords`): the home the partner visits,
// named by its purchase, or none, the file it was read from and the owned rows read with it.
struct PartnerRecords {
    std::optional<OwnedRecord> visited_home;
    std::vector<OwnedRecord> owned;
    std::string path;
    friend bool operator==(const PartnerRecords&, const PartnerRecords&) = default;
};

// A listed home that is offered and has a price, with its running index among the listed homes,
// and its key and name (the Settings page names it and prices it by its key).
struct PricedHome {
    uint64_t index = 0;
    uint32_t price = 0;
    PropertyKey key = 0;
    std::string name;
    friend bool operator==(const PricedHome&, const PricedHome&) = default;
};

struct DirectoryRecords {
    Settings settings = make_default_settings();
    std::optional<ResidentRecords> pets;  // none: unavailable
    // While `pets` is unavailable because a pet file is missing beside its backup: its name.
    std::optional<std::string> pets_missing_file;
    std::optional<PartnerRecords> partner;   // none: unreadable
    std::vector<DirectoryListing> listings;  // in the property table's order
    std::vector<PricedHome> priced_homes;
    std::optional<DirectoryFunds> funds;
    bool ownership_unavailable = true;

    friend bool operator==(const DirectoryRecords&, const DirectoryRecords&) = default;
};

using DirectoryRecordsHandle = std::shared_ptr<const DirectoryRecords>;

// Whether the index names a listing of the records.
inline bool is_listing_index(const DirectoryRecords& records, uint64_t index) {
    return index < records.listings.size();
}

// Whether some row equals the property in every field (the kind's word compared for places
// only), numbers compared exactly; an empty table gives false. The caller holds the property
// table's read lock for the call.
bool is_property_current(const Property& property, std::span<const Property> rows);

}  // namespace marrowick
