// The Residents page's input: the six steps of an adoption, the name entry with its limit and
// suggestions, and the slots and buttons that a home's animal offers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "adoption/coats/coat_catalogue.hpp"
#include "directory/companion/directory_input_handling.hpp"
#include "listings/resident_rules.hpp"
#include "support/temp_dir.hpp"
#include "support/unit/directory_fixtures.hpp"

namespace {

using marrowick::CommandKind;
using marrowick::DirectoryAction;
using marrowick::DirectoryInput;
using marrowick::DirectoryPage;
using marrowick::DirectoryRecords;
using marrowick::DirectoryView;
using marrowick::InputKind;
using marrowick::PetAction;
using marrowick::PetKind;
using marrowick::ResidentSlot;
namespace action = marrowick::action;

// One dog with a coat and one cat are enough: the adoption test walks through the first kind and
// breed and ends with this dog's Golden coat, so changing that row changes what the test must
// expect.
void load_test_catalogue() {
    testing_support::TempDir tables;
    tables.write("pets/coats.tsv",
                 "dog\t90672f82474e460f\t0000000100000001\tLabrador\tGolden\n"
                 "cat\te69175f200b551c1\t1234567800000009\tDomestic cat\tTabby\n");
    marrowick::load_coats(tables.path(), 0xa27819432a5eba85);
}

DirectoryInput input_of(InputKind kind) {
    DirectoryInput input;
    input.kind = kind;
    return input;
}
DirectoryInput navigate(int32_t dx) {
    DirectoryInput input = input_of(InputKind::Navigate);
    input.dx = dx;
    return input;
}
DirectoryInput typed(char32_t c) {
    DirectoryInput input = input_of(InputKind::Type);
    input.code_point = c;
    return input;
}

// Two owned homes, of which only home 7 is outlined and so offers a Yard of its own. An input
// changes the view in place and also returns a command, so the tests check both.
class ResidentsInput : public ::testing::Test {
protected:
    ResidentsInput() {
        load_test_catalogue();
        records =
            testing_support::directory_records({testing_support::owned_home(7, "Larkspur", 100),
                                                testing_support::owned_home(8, "Cottage", 100)});
        marrowick::ResidentRecords pets;
        pets.save_folder = "/profile";
        // Key, time and price of each home, in the order of the listings above, so row 0 is home
        // 7. The goat below counts as living in home 7 after its time and price are set to
        // 1767225600 and 100.
        pets.owned = {{7, 1767225600, 100}, {8, 1767225700, 100}};
        pets.outlined_keys = {7};
        records.pets = pets;
        view = testing_support::directory_view(DirectoryPage::ListingPage);
    }
    marrowick::DirectoryCommand apply(const DirectoryInput& input) {
        return marrowick::apply_directory_input(view, records, input);
    }
    // Activate acts on whatever has the focus. A run of these calls leads on because each step up
    // to the name focuses a choice that goes forward; the confirmation starts on Cancel.
    marrowick::DirectoryCommand activate() { return apply(input_of(InputKind::Activate)); }

    DirectoryRecords records;
    DirectoryView view;
};

TEST_F(ResidentsInput, AnAdoptionTakesSixSteps) {
    // The click below names no row, so the home comes from the detail row: row 0, home 7.
    view.detail_row = 0;
    DirectoryInput pets = input_of(InputKind::Click);
    pets.action = marrowick::make_action(action::kPets);
    apply(pets);
    ASSERT_EQ(view.page, DirectoryPage::Residents);
    EXPECT_EQ(view.sub_page, 0);
    EXPECT_EQ(view.focus.kind, action::kResidentsMain);
    activate();
    EXPECT_EQ(view.sub_page, 1) << "the kind";
    EXPECT_EQ(view.focus, (DirectoryAction{action::kResidentsKind, 0, 0, 0}));
    activate();
    EXPECT_EQ(view.sub_page, 2) << "the breeds";
    activate();
    EXPECT_EQ(view.sub_page, 3) << "the coats of a breed with coats";
    activate();
    ASSERT_EQ(view.sub_page, 4) << "the name";
    EXPECT_EQ(view.residents.name, "Bruno");
    EXPECT_TRUE(view.residents.fresh_name);
    apply(typed(U'R'));
    EXPECT_EQ(view.residents.name, "R") << "the first letter replaces the suggestion";
    // After "R" there is room for 15 more characters. "ex the second o" fills them, and the
    // remaining ten, "f his name", change nothing.
    for (char32_t c : std::u32string(U"ex the second of his name"))
        apply(typed(c));
    EXPECT_EQ(view.residents.name, "Rex the second o") << "16 characters, the 17th ignored";
    apply(typed(U'!'));
    EXPECT_EQ(view.residents.name, "Rex the second o");
    activate();
    ASSERT_EQ(view.sub_page, 5) << "the confirmation";
    EXPECT_EQ(view.focus.kind, action::kCancel);
    // Another Activate here would press Cancel, so adopting takes a deliberate step to the right
    // first.
    apply(navigate(1));
    EXPECT_EQ(view.focus.kind, action::kConfirm);
    // The input handler saves nothing itself: it returns the command with the row of the home and
    // marks the view busy until the command is answered.
    const marrowick::DirectoryCommand command = activate();
    EXPECT_EQ(command.command, CommandKind::SaveResidents);
    EXPECT_EQ(command.listing, 0u);
    EXPECT_TRUE(view.busy);
    EXPECT_EQ(view.residents.action, PetAction::Adopt);
    EXPECT_EQ(view.residents.breed.coat, "Golden");
}

TEST_F(ResidentsInput, SuggestionsAndTheNameRule) {
    marrowick::open_residents(view, records, 0);
    activate();
    activate();
    activate();
    activate();
    ASSERT_EQ(view.sub_page, 4);
    view.residents.name = "Zed";
    apply(navigate(-1));
    EXPECT_EQ(view.residents.name, "Scout") << "left from a name that is no suggestion";
    // Set back to a name outside the suggestions, so that the step to the right is also tried
    // without a current position in the list.
    view.residents.name = "Zed";
    apply(navigate(1));
    EXPECT_EQ(view.residents.name, "Rory");
    apply(navigate(1));
    EXPECT_EQ(view.residents.name, "Sunny");
    // A name of blanks is refused; one with a blank at an end is trimmed.
    view.residents = {view.residents.breed, "   ", false, PetAction::Adopt};
    activate();
    EXPECT_EQ(view.sub_page, 4);
    EXPECT_EQ(view.message, "Use a name with at least one letter or number.");
    view.residents.name = " Max";
    activate();
    EXPECT_EQ(view.sub_page, 5);
    EXPECT_EQ(view.residents.name, "Max");
    apply(input_of(InputKind::Back));
    EXPECT_EQ(view.sub_page, 4) << "back from an adoption's confirmation";
}

TEST_F(ResidentsInput, AFarmAnimalOnlyForAHomeWithAYard) {
    // The Yard tab shows for the outlined home only while no farm animal lives elsewhere.
    EXPECT_EQ(marrowick::offered_slots(records, 0).size(), 2u);
    // Home 8 is owned but not outlined, so it offers the Indoors slot alone.
    EXPECT_EQ(marrowick::offered_slots(records, 1).size(), 1u);
    const marrowick::ResidentRecords& pets = *records.pets;
    // 0 accepts an adoption into the empty Yard; 255 refuses, for home 8 because it has no yard
    // and for home 9 because it is not owned.
    EXPECT_EQ(marrowick::classify_resident_choice(pets, 7, ResidentSlot::Yard), 0);
    EXPECT_EQ(marrowick::classify_resident_choice(pets, 8, ResidentSlot::Yard), 255);
    EXPECT_EQ(marrowick::classify_resident_choice(pets, 9, ResidentSlot::Indoors), 255)
        << "not owned";

    // A goat of a home sold since: every owned home with a yard may take it.
    marrowick::PetRow goat;
    goat.id = {0, 1};
    goat.home_key = 7;
    // The key is that of home 7, but a time of 1 does not match its 1767225600, so the goat counts
    // as homeless.
    goat.home_time = 1;
    goat.breed = marrowick::default_breed(PetKind::Farm);
    goat.name = "Maple";
    records.pets->farm_animal = goat;
    // Offering and accepting are separate checks: row 1 now shows the Yard slot, yet the choice
    // for home 8 below is still refused with 255.
    EXPECT_EQ(marrowick::offered_slots(records, 1).size(), 2u);
    EXPECT_EQ(marrowick::classify_resident_choice(*records.pets, 7, ResidentSlot::Yard), 2);
    EXPECT_EQ(marrowick::classify_resident_choice(*records.pets, 8, ResidentSlot::Yard), 255);
    // Living here: rename, live here and say goodbye on the overview, in that order.
    records.pets->farm_animal->home_time = 1767225600;
    records.pets->farm_animal->home_price = 100;
    marrowick::open_residents(view, records, 0);
    EXPECT_EQ(marrowick::shown_slot(view.residents), ResidentSlot::Yard);
    EXPECT_EQ(view.residents.action, PetAction::Rename);
    apply(navigate(1));
    EXPECT_EQ(view.focus.kind, action::kLiveHere);
    apply(navigate(1));
    EXPECT_EQ(view.focus.kind, action::kSayGoodbye);
    activate();
    EXPECT_EQ(view.residents.action, PetAction::Release);
    EXPECT_EQ(view.sub_page, 5);
    // Goodbye is chosen on the overview, so Back returns to step 0, while an adoption's
    // confirmation goes back to the name at step 4.
    apply(input_of(InputKind::Back));
    EXPECT_EQ(view.sub_page, 0);
    DirectoryInput section = input_of(InputKind::Step);
    section.step = 1;
    apply(section);
    EXPECT_EQ(marrowick::shown_slot(view.residents), ResidentSlot::Indoors);
}

}  // namespace
