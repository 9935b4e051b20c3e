// The Settings and Residents pages as painted: the rows' values and the footer of the Settings
// page, and the Residents page's overview with its buttons, the hint that names the player's
// editor key and the way out of a pet file missing beside its backup.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adoption/coats/coat_catalogue.hpp"
#include "directory/options/settings_form.hpp"
#include "directory/paint/directory_painting.hpp"
#include "listings/resident_rules.hpp"
#include "support/unit/directory_fixtures.hpp"
#include "support/unit/recording_surface.hpp"

namespace {

using marrowick::DirectoryPage;
using marrowick::DirectoryRecords;
using marrowick::DirectoryView;
using marrowick::HitRegion;
using testing_support::RecordingSurface;
namespace action = marrowick::action;
namespace palette = marrowick::palette;

// What one painting leaves behind: the texts and colours recorded on a 1920x1080 surface and the
// regions that take clicks. Pointers returned by find_text are used while their Painted is still
// alive and unchanged.
struct Painted {
    RecordingSurface surface{1920, 1080};
    std::vector<HitRegion> regions;
    bool has_region(uint8_t kind) const {
        for (const HitRegion& region : regions) {
            if (region.action.kind == kind) return true;
        }
        return false;
    }
};

// A failed painting is reported with its error but does not stop the test. The regions then stay
// empty, so a later check that a region is absent passes by itself and the failure reported here
// is the one to read.
Painted paint(const DirectoryRecords& records, const DirectoryView& view) {
    Painted painted;
    marrowick::DirectoryArt art;
    auto regions = marrowick::paint_directory_on(painted.surface, records, view, {}, art);
    EXPECT_TRUE(regions) << regions.error();
    if (regions) painted.regions = *regions;
    return painted;
}

// Home 7, bought for 100, stands both in the listings and in the pet records' owned rows, so the
// page can match the two. No pet is set, which gives an empty slot until a test fills it.
DirectoryRecords owned_records(uint8_t editor_key) {
    DirectoryRecords records =
        testing_support::directory_records({testing_support::owned_home(7, "Larkspur", 100)});
    records.settings.editor_key = editor_key;
    marrowick::ResidentRecords pets;
    pets.save_folder = "/profile";
    pets.owned = {{7, 1767225600, 100}};
    records.pets = pets;
    return records;
}

TEST(ResidentsPage, TheIndoorsHintNamesThePlayersEditorKey) {
    const DirectoryRecords records = owned_records('K');
    DirectoryView view = testing_support::directory_view(DirectoryPage::Listings);
    marrowick::open_residents(view, records, 0);
    const Painted painted = paint(records, view);
    // The sentence is painted in three pieces, "Press ", the key cap and this remainder, which is
    // why the text looked for begins with a space.
    const auto* hint =
        painted.surface.find_text(" at home to place a bowl or bed. Furniture is optional.");
    ASSERT_NE(hint, nullptr) << ::testing::PrintToString(painted.surface.texts());
    EXPECT_NE(painted.surface.find_text("Press "), nullptr);
    const auto* key = painted.surface.find_text("K");
    ASSERT_NE(key, nullptr) << "the key cap holds the player's key";
    // The cap has to stand left of the remainder, or the line would not read as "Press K at home".
    EXPECT_LT(key->rect.x, hint->rect.x);
    // The player's key is K in this test, so a text with H followed by four spaces would come from
    // a fixed key instead of the setting.
    for (const std::string& text : painted.surface.texts()) {
        EXPECT_EQ(text.find("H    "), std::string::npos) << text;
    }
    // The overview of an empty Indoors slot: its texts and its one button.
    EXPECT_NE(painted.surface.find_text("No pets live here yet."), nullptr);
    EXPECT_NE(painted.surface.find_text("    Adopt a pet"), nullptr);
    EXPECT_TRUE(painted.has_region(action::kResidentsMain));
    EXPECT_FALSE(painted.has_region(action::kSayGoodbye));
}

TEST(ResidentsPage, AnAnimalOfAnotherHomeOffersOnlyGoodbye) {
    DirectoryRecords records = owned_records('H');
    marrowick::PetRow pet;
    // The pet's home key, time and price (9, 5, 6) repeat the owned row added below. It therefore
    // lives at a home the profile owns, but not at home 7, whose page is opened.
    pet.id = {0, 1};
    pet.home_key = 9;
    pet.home_time = 5;
    pet.home_price = 6;
    pet.breed = marrowick::default_breed(marrowick::PetKind::Dog);
    pet.name = "Bruno";
    records.pets->owned.push_back({9, 5, 6});
    records.pets->pet = pet;
    DirectoryView view = testing_support::directory_view(DirectoryPage::Listings);
    marrowick::open_residents(view, records, 0);
    const Painted painted = paint(records, view);
    EXPECT_NE(painted.surface.find_text("Lives at another home. One dog or cat per profile."),
              nullptr);
    EXPECT_FALSE(painted.has_region(action::kResidentsMain));
    EXPECT_TRUE(painted.has_region(action::kSayGoodbye));
}

// Pet records unavailable because a pet file is missing beside its backup: the page names the
// file and the way out, whole; other unavailable records keep the general text.
TEST(ResidentsPage, AFileMissingBesideItsBackupIsNamedWithTheWayOut) {
    DirectoryRecords records = owned_records('H');
    // Empty pet records mean unavailable, which differs from records that are present without a
    // pet. The home itself stays listed and owned, so the page can still be opened.
    records.pets.reset();
    DirectoryView view = testing_support::directory_view(DirectoryPage::Listings);
    marrowick::open_residents(view, records, 0);
    Painted painted = paint(records, view);
    EXPECT_NE(painted.surface.find_text("Pet records unavailable"), nullptr);
    EXPECT_NE(painted.surface.find_text("Check your profile and saved pet file."), nullptr);

    // The pet records stay empty for the second painting. Naming the file is the one change, so
    // the different texts below can come only from it.
    records.pets_missing_file = "marrowick-pets.tsv";
    painted = paint(records, view);
    EXPECT_NE(painted.surface.find_text("marrowick-pets.tsv is missing beside its backup"), nullptr)
        << ::testing::PrintToString(painted.surface.texts());
    EXPECT_NE(painted.surface.find_text(
                  "Rename the backup to marrowick-pets.tsv to keep the animal, or delete the "
                  "backup."),
              nullptr)
        << ::testing::PrintToString(painted.surface.texts());
    EXPECT_EQ(painted.surface.find_text("Pet records unavailable"), nullptr);
    EXPECT_FALSE(painted.has_region(action::kResidentsMain)) << "no action without records";
}

TEST(SettingsPagePainting, TheRowsValuesAndTheFooter) {
    DirectoryRecords records =
        testing_support::directory_records({testing_support::owned_home(7, "Larkspur", 100)});
    DirectoryView view = testing_support::directory_view(DirectoryPage::Listings);
    marrowick::open_settings_page(view, records);
    // The focus on the multiplier row and the entry text together make a row in the middle of
    // typing: "2.5" is shown as "x2.5|", with the bar as the caret. The 250 percent is the same
    // value as a number, changed after the page was opened, so there is something unsaved for the
    // footer to report.
    view.focus = {action::kSettingsRow, 0, 0, marrowick::settings_row::kPriceMultiplier};
    view.settings.entry = "2.5";
    view.settings.settings.home_price_percent = 250;
    const Painted painted = paint(records, view);
    const auto* typed = painted.surface.find_text("x2.5|");
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->colour, palette::kAmber) << "the value being typed";
    EXPECT_NE(painted.surface.find_text("x1.00"), nullptr) << "the sale credit";
    EXPECT_NE(painted.surface.find_text("Unsaved changes"), nullptr);
    EXPECT_NE(
        painted.surface.find_text("Save before leaving Settings. Leaving discards your changes."),
        nullptr);
    EXPECT_TRUE(painted.has_region(action::kSettingsArrow));
    EXPECT_TRUE(painted.has_region(action::kSaveSettings));
    int categories = 0;
    for (const HitRegion& region : painted.regions) {
        // The comparison adds 1 for a category region and 0 for another, so the sum is the number
        // of categories that can be clicked.
        categories += region.action.kind == action::kSettingsCategory;
    }
    EXPECT_EQ(categories, 7);
}

}  // namespace
