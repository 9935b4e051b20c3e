// The directory's model where other parts rely on it: a choice made once in 4 s with its open
// request and the home to show first, the equality of the panel's controls, the text field a
// view focuses, and whether a listing's property row is still the one in the table.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "lib/activity_board.hpp"
#include "lib/clock.hpp"
#include "lib/host.hpp"
#include "listings/directory_controls.hpp"
#include "listings/directory_records.hpp"
#include "listings/directory_selection.hpp"
#include "listings/directory_view.hpp"
#include "support/fake_clock.hpp"
#include "support/game_fixture.hpp"

namespace {

using marrowick::DirectoryAction;
using marrowick::Property;
using ::testing::ElementsAre;
namespace action = marrowick::action;

TEST(DirectoryChoice, ASecondChoiceWithinFourSecondsChangesNothingAndLogsNothing) {
    testing_support::FakeClock clock;
    testing_support::GameFixture game;
    // The host has to be claimed for the log lines to reach game.host, where they are counted
    // below; it is released at the end of the test.
    marrowick::claim_host(&game.host.table());
    clock.advance(std::chrono::seconds(1));
    // The moment the choice ends, worked out from the fake clock before choosing; the clock stands
    // still unless advanced, so the value can be compared exactly.
    const uint64_t first = marrowick::program_millis() + 4000;
    marrowick::select_directory();
    EXPECT_EQ(marrowick::directory_selected_until(), first);
    EXPECT_TRUE(marrowick::take_directory_open_request());
    // One millisecond before the end the choice still holds, so a second one neither moves the end
    // nor raises the open request. One millisecond later, at exactly 4000, it is over, and a new
    // choice ends 4000 ms after that moment, at first + 4000.
    clock.advance(std::chrono::milliseconds(3999));
    marrowick::select_directory();
    EXPECT_EQ(marrowick::directory_selected_until(), first);
    EXPECT_FALSE(marrowick::take_directory_open_request()) << "not raised again";
    clock.advance(std::chrono::milliseconds(1));
    marrowick::select_directory();
    EXPECT_EQ(marrowick::directory_selected_until(), first + 4000) << "the old one was over";
    EXPECT_TRUE(marrowick::take_directory_open_request());
    EXPECT_FALSE(marrowick::take_directory_open_request()) << "taken once";
    // Three choices were made but only two are logged: the one at 3999 ms left no line.
    EXPECT_THAT(game.host.log_texts(), ElementsAre("directory: selected", "directory: selected"));

    // Taking the key also clears it, and 0 is the answer when there is none.
    marrowick::preselect_directory_key(0x1a2b0001);
    EXPECT_EQ(marrowick::take_directory_preselected_key(), 0x1a2b0001u);
    EXPECT_EQ(marrowick::take_directory_preselected_key(), 0u);
    // The key, the end time and the open request are all set first, so the checks after the clear
    // show that each of them is wiped.
    marrowick::preselect_directory_key(0x1a2b0001);
    marrowick::select_directory();
    marrowick::clear_directory_selection();
    EXPECT_EQ(marrowick::directory_selected_until(), 0u);
    EXPECT_FALSE(marrowick::take_directory_open_request());
    EXPECT_EQ(marrowick::take_directory_preselected_key(), 0u);
    marrowick::release_host();
}

TEST(DirectoryControls, TwoActionsAreEqualByTheArgumentsTheirKindCarries) {
    struct Case {
        DirectoryAction a;
        DirectoryAction b;
        bool equal;
    };
    // Of the three numbers after the kind, a tab compares the first, a settings arrow the second
    // and third, a card the third, a page step the second, and Back none. The pairs that must be
    // equal differ in a number their kind ignores, so comparing every field would fail them.
    const Case cases[] = {
        {{action::kListingTab, 1, 0, 0}, {action::kListingTab, 1, 5, 9}, true},
        {{action::kListingTab, 1, 0, 0}, {action::kListingTab, 2, 0, 0}, false},
        {{action::kResidentsKind, 2, 0, 0}, {action::kResidentsKind, 1, 0, 0}, false},
        {{action::kSettingsArrow, 0, -1, 3}, {action::kSettingsArrow, 7, -1, 3}, true},
        {{action::kSettingsArrow, 0, -1, 3}, {action::kSettingsArrow, 0, 1, 3}, false},
        {{action::kSettingsArrow, 0, -1, 3}, {action::kSettingsArrow, 0, -1, 4}, false},
        {{action::kListingCard, 1, 1, 4}, {action::kListingCard, 0, 0, 4}, true},
        {{action::kListingCard, 0, 0, 4}, {action::kListingCard, 0, 0, 5}, false},
        {{action::kResidentsCard, 0, 0, 4}, {action::kResidentsCard, 0, 0, 5}, false},
        {{action::kPageStep, 0, 1, 0}, {action::kPageStep, 0, -1, 0}, false},
        {{action::kPageStep, 0, 1, 0}, {action::kPageStep, 3, 1, 8}, true},
        {{action::kBack, 1, 2, 3}, {action::kBack, 0, 0, 0}, true},
        {{action::kBack, 0, 0, 0}, {action::kCancel, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << int{c.a.kind};
        // Asked the other way round as well, since equality must not depend on which side an
        // action stands.
        EXPECT_EQ(c.b == c.a, c.equal) << int{c.a.kind};
    }
}

TEST(DirectoryView, TheFocusedTextFieldIsATypingSettingsRowOrTheResidentsNamingStep) {
    marrowick::DirectoryView view;
    view.page = marrowick::DirectoryPage::Settings;
    std::vector<bool> typing;
    // Rows 0x10001, 0x10004 and 0x10006 answer with a text field and the other three with none.
    // The numbers and the expected list go together in order, so a row added here needs its answer
    // added there.
    for (uint64_t row : {0x10000, 0x10001, 0x10004, 0x10005, 0x10006, 0x10007}) {
        view.focus = DirectoryAction{action::kSettingsRow, 0, 0, row};
        typing.push_back(marrowick::focused_text_field(view).has_value());
    }
    EXPECT_THAT(typing, ElementsAre(false, true, true, false, true, false));
    // The row is one that takes typing, yet the focus is on its arrow: the kind of the focused
    // action decides, not the row number alone.
    view.focus = DirectoryAction{action::kSettingsArrow, 0, 1, 0x10001};
    EXPECT_FALSE(marrowick::focused_text_field(view)) << "an arrow of the row";

    // The focus is still the arrow from above, so on this page the text field comes from the step,
    // not from the focused control.
    view.page = marrowick::DirectoryPage::Residents;
    view.sub_page = marrowick::kResidentsNamingStep;
    view.detail_row = 2;
    const auto naming = marrowick::focused_text_field(view);
    ASSERT_TRUE(naming);
    // The field's identity includes the detail row, so moving from row 2 to row 3 gives a
    // different value even though the step is the same.
    view.detail_row = 3;
    EXPECT_NE(marrowick::focused_text_field(view), naming) << "another listing's naming step";
    view.sub_page = marrowick::kResidentsReviewStep;
    EXPECT_FALSE(marrowick::focused_text_field(view));
}

TEST(DirectoryRecords, APropertyIsCurrentOnlyWhenARowEqualsItInEveryField) {
    Property home;
    home.name = "Rise";
    home.price = 500;
    home.key = 0x1a2b0001;
    home.x = 1;
    home.y = -21;
    home.z = 8;
    // A copy of the home with another source, kind and key, so the table holds two rows that agree
    // in name, price and position.
    Property place = home;
    place.source = marrowick::PropertySource::Place;
    place.kind = 3;
    place.key = 0x1a2b0005;
    const std::vector<Property> table{home, place};
    EXPECT_TRUE(marrowick::is_property_current(home, table));
    EXPECT_FALSE(marrowick::is_property_current(home, {})) << "an empty table";

    // Changes a copy and leaves the table as it was, so each case below differs from its row in
    // exactly one field.
    auto changed = [&](const Property& from, auto change) {
        Property row = from;
        change(row);
        return marrowick::is_property_current(row, table);
    };
    EXPECT_FALSE(changed(home, [](Property& p) { p.name = "Rise "; }));
    // A row without a price is different from one with a price, and is not treated as matching
    // whatever the table says.
    EXPECT_FALSE(changed(home, [](Property& p) { p.price.reset(); }));
    EXPECT_FALSE(changed(home, [](Property& p) { p.price = 501; }));
    EXPECT_FALSE(changed(home, [](Property& p) { p.item = 1; }));
    // The position is compared exactly, without a tolerance: floats near 8 are about 0.000001
    // apart, so 8.0001 is a different number.
    EXPECT_FALSE(changed(home, [](Property& p) { p.z = 8.0001f; }));
    EXPECT_FALSE(changed(home, [](Property& p) { p.source = marrowick::PropertySource::Garage; }));
    EXPECT_TRUE(changed(home, [](Property& p) { p.kind = 4; })) << "a home's word is not compared";
    EXPECT_FALSE(changed(place, [](Property& p) { p.kind = 4; })) << "a place's is";
    // The row is looked up in a table that holds a copy of itself. Since NaN is not equal to NaN,
    // even that copy does not match, so such a row never counts as current.
    const std::vector<Property> unknown_z{[&] {
        Property row = home;
        row.z = std::nanf("");
        return row;
    }()};
    EXPECT_FALSE(marrowick::is_property_current(unknown_z[0], unknown_z))
        << "a coordinate that is no number equals nothing";

    // The listing carries no source or item here, so the property made from it must have the same
    // defaults that home was left with.
    marrowick::DirectoryListing listing;
    listing.name = home.name;
    listing.price = home.price;
    listing.key = home.key;
    listing.at = {home.x, home.y, home.z};
    EXPECT_EQ(marrowick::listing_property(listing), home);
}

}  // namespace
