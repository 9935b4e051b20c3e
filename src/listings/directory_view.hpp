// The directory's browsing state, `DirectoryView`: which page is open, which tab, filter and
// sort order apply, which listings are visible and in which order, which control has the focus,
// the page message, and the listings that the player pinned. The directory's tick builds it when
// the directory opens and changes it on the script thread; the panel thread paints a copy. Two
// views are equal field by field (the panel repaints by it).
//
// This header holds the records of the browsing state only, so that the painters read them
// without the operations; the operations that change a view are in listing_view.hpp.
// Threads: any thread (plain values; the tick owns the view, the panel thread a copy).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "adoption/coats/breeds.hpp"
#include "listings/directory_controls.hpp"
#include "listings/directory_records.hpp"
#include "pets/pet_files.hpp"
#include "property_rows/property.hpp"
#include "settings/settings.hpp"

namespace marrowick {

enum class DirectoryPage : uint8_t {
    Settings = 0,
    Listings = 1,
    ListingPage = 2,
    PurchaseReview = 3,  // drawn over the listing page of `detail_row`
    PartnerVisits = 4,   // likewise
    Residents = 5,
};

enum class ListingTab : uint8_t { ForSale = 0, MyHomes = 1, Garages = 2 };
enum class ListingFilter : uint8_t { All = 0, Pinned = 1, InBudget = 2 };
enum class ListingSort : uint8_t { Catalogue = 0, LowestPrice = 1, HighestPrice = 2, Name = 3 };

// The Residents page's naming step, and the Settings rows that take typed text.
inline constexpr uint8_t kResidentsNamingStep = 4;
inline constexpr uint8_t kResidentsReviewStep = 5;
bool is_typing_settings_row(uint64_t row);

// The Settings page's form (also called `SettingsForm`): the typed entry of a number row, the
// settings being edited, and the chosen home and step.
struct SettingsForm {
    std::optional<std::string> entry;
    Settings settings = make_default_settings();
    uint64_t home_index = 0;
    uint64_t step_index = 2;
    friend bool operator==(const SettingsForm&, const SettingsForm&) = default;
};

// The Residents page's form (also called `ResidentForm`): the chosen breed, the name entry,
// whether the name is still the fresh one, and the action to save.
struct ResidentForm {
    Breed breed;
    std::string name;
    bool fresh_name = true;
    PetAction action = PetAction::Adopt;
    friend bool operator==(const ResidentForm&, const ResidentForm&) = default;
};

struct DirectoryView {
    ResidentForm residents;
    std::vector<uint64_t> visible;  // listing indices in display order
    std::string message;            // the one-line status text of the panel
    SettingsForm settings;
    DirectoryPage page = DirectoryPage::Listings;
    uint8_t sub_page = 0;     // the Settings group or the Residents step
    uint64_t detail_row = 0;  // the listing of the listing page, review or partner page
    DirectoryAction focus{action::kListingTab, 0, 0, 0};
    std::set<PropertyKey> pinned;
    ListingSort sort = ListingSort::Catalogue;
    ListingFilter filter = ListingFilter::All;
    uint64_t group_start = 0;  // always a multiple of 3
    std::array<uint64_t, 3> tab_selection{};
    bool gamepad = true;  // key hints for a gamepad
    bool busy = false;    // a command that changes the records is under way
    ListingTab tab = ListingTab::ForSale;

    friend bool operator==(const DirectoryView&, const DirectoryView&) = default;
};

// The text field that has the focus: a typing row of the Settings page, or the naming step of
// the Residents page (with its listing). Two views keep the same field when these agree.
struct TextField {
    DirectoryPage page = DirectoryPage::Settings;
    uint8_t sub_page = 0;
    uint64_t listing = 0;  // the Residents page's; 0 on the Settings page
    DirectoryAction focus;
    friend bool operator==(const TextField&, const TextField&) = default;
};
std::optional<TextField> focused_text_field(const DirectoryView& view);

// The tab that a listing is shown on: Garages for a garage, else My homes when owned, else For
// sale.
ListingTab listing_tab(const DirectoryListing& listing);

}  // namespace marrowick
