// The Settings page's model: the steps and typed characters of each kind of row, the listed
// price, Reset all, and the page's input from entering it to leaving it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "directory/companion/directory_input_handling.hpp"
#include "directory/options/settings_form.hpp"
#include "settings/settings.hpp"

namespace {

using marrowick::DirectoryAction;
using marrowick::DirectoryInput;
using marrowick::DirectoryPage;
using marrowick::DirectoryRecords;
using marrowick::DirectoryView;
using marrowick::InputKind;
using marrowick::SettingsForm;
namespace action = marrowick::action;
namespace row = marrowick::settings_row;

// Fixed prices are stored under these keys, not under a home's position in the list.
constexpr uint32_t kRise = 0x1a2b0001;
constexpr uint32_t kCottage = 0x1a2b0002;

// The settings stay at their defaults. Rise has a catalogue price of 1000, from which the prices
// below follow: at 150 percent it is listed at 1500.
DirectoryRecords records_with_homes() {
    DirectoryRecords records;
    records.ownership_unavailable = false;
    records.priced_homes = {{0, 1000, kRise, "Rise"}, {1, 0, kCottage, "Cottage"}};
    return records;
}

// Types the characters one after the other; the message of the last one.
std::optional<std::string> type(SettingsForm& form, const DirectoryRecords& records, uint64_t on,
                                std::u32string_view characters) {
    // Each character overwrites the message of the one before, so a refusal in the middle of a
    // text would be lost. The cases therefore place the character that is refused or capped last.
    std::optional<std::string> message;
    for (char32_t c : characters)
        message = marrowick::type_settings_char(form, records, on, c);
    return message;
}

std::string value(const SettingsForm& form, const DirectoryRecords& records, uint64_t on) {
    return marrowick::settings_row_value_text(form, records, on);
}

TEST(SettingsForm, TypedMultipliersAndSaleCredit) {
    const DirectoryRecords records = records_with_homes();
    const std::string two_places = "Use a number with up to two decimal places.";
    struct Case {
        // The percent is the typed number in hundredths, so 2.5 is stored as 250. The entry is the
        // text being edited, and the shown text is made from the stored value, which is why an
        // entry of "100.00" is shown as "x100.0".
        uint64_t on;
        std::u32string_view typed;
        uint32_t percent;
        std::optional<std::string> message;
        std::optional<std::string> entry;
        std::string shown;
    };
    // Above the limit the value is capped and the entry rewritten to match: 100.5 would be 10050,
    // so 10000 and "100" remain. A comma counts as the decimal point, and a leading one gets a
    // zero before it. Six characters are accepted and a seventh is refused, as the row of zeros
    // shows. The price rows show at least one decimal, the sale credit two.
    const Case cases[] = {
        {row::kPriceMultiplier, U"100.5", 10000, "Maximum reached.", "100", "x100.0"},
        {row::kPriceMultiplier, U"2.5", 250, std::nullopt, "2.5", "x2.5"},
        {row::kPriceMultiplier, U"1.25", 125, std::nullopt, "1.25", "x1.25"},
        {row::kPriceMultiplier, U",5", 50, std::nullopt, "0.5", "x0.5"},
        {row::kSaleCredit, U"0.05", 5, std::nullopt, "0.05", "x0.05"},
        {row::kSaleCredit, U"1.5", 100, "Maximum reached.", "1", "x1.00"},
        {row::kFurnitureMultiplier, U"0", 0, std::nullopt, "0", "x0.0"},
        // Exactly the limit is taken as typed.
        {row::kPriceMultiplier, U"100", 10000, std::nullopt, "100", "x100.0"},
        {row::kFurnitureMultiplier, U"100.00", 10000, std::nullopt, "100.00", "x100.0"},
        {row::kSaleCredit, U"1", 100, std::nullopt, "1", "x1.00"},
        // Refused: the form keeps the last accepted value and entry.
        {row::kPriceMultiplier,
         U"000000"
         U"0",
         0, two_places, "000000", "x0.0"},
        {row::kPriceMultiplier, U"1.5.", 150, two_places, "1.5", "x1.5"},
        {row::kPriceMultiplier, U"1x", 100, two_places, "1", "x1.0"},
        {row::kPriceMultiplier, U"1.255", 125, "Use up to two decimal places.", "1.25", "x1.25"},
    };
    for (const Case& c : cases) {
        // A new form for each case, because typed characters are added to an entry that is still
        // open.
        SettingsForm form = marrowick::settings_form_from_saved(records);
        const std::optional<std::string> message = type(form, records, c.on, c.typed);
        // Narrows each character to a char, which is enough for the ASCII texts above. It is used
        // only to label failures.
        const std::string what = std::string(c.typed.begin(), c.typed.end());
        EXPECT_EQ(message, c.message) << what;
        EXPECT_EQ(form.entry, c.entry) << what;
        EXPECT_EQ(value(form, records, c.on), c.shown) << what;
        const marrowick::Settings& s = form.settings;
        // Furniture is the fallback, so a case for yet another row needs its own branch here, or
        // the wrong field is compared.
        const uint32_t percent = c.on == row::kSaleCredit        ? s.sale_credit_percent
                                 : c.on == row::kPriceMultiplier ? s.home_price_percent
                                                                 : s.furniture_price_percent;
        EXPECT_EQ(percent, c.percent) << what;
    }
}

// The footer's "Unsaved changes": a change of any one setting, and only such a change.
TEST(SettingsForm, AChangeOfAnyOneSettingMakesTheFormUnsaved) {
    DirectoryRecords records = records_with_homes();
    // The saved copy needs one fixed price so that the last three cases can change it, add a
    // second one and remove it.
    records.settings.fixed_prices = {{kRise, 900}};
    struct Case {
        const char* name;
        // A plain function pointer is enough, since none of the lambdas captures anything.
        void (*change)(marrowick::Settings&);
    };
    // Each value has to differ from the saved one, or the case would fail for no reason. The
    // switch is flipped with an exclusive or, which changes the bit whatever its default is.
    const Case cases[] = {
        {"home price", [](marrowick::Settings& s) { s.home_price_percent = 150; }},
        {"sale credit", [](marrowick::Settings& s) { s.sale_credit_percent = 95; }},
        {"furniture price", [](marrowick::Settings& s) { s.furniture_price_percent = 90; }},
        {"entrance distance", [](marrowick::Settings& s) { s.entrance_distance = 7; }},
        {"a switch", [](marrowick::Settings& s) { s.feature_flags ^= 0x40; }},
        {"the editor key", [](marrowick::Settings& s) { s.editor_key = 'Q'; }},
        {"another fixed price", [](marrowick::Settings& s) { s.fixed_prices[kRise] = 901; }},
        {"a fixed price more", [](marrowick::Settings& s) { s.fixed_prices[kCottage] = 1; }},
        {"a fixed price less", [](marrowick::Settings& s) { s.fixed_prices.clear(); }},
    };
    // The untouched copy must count as saved first; otherwise a comparison that always says
    // "unsaved" would pass all the cases.
    const SettingsForm saved = marrowick::settings_form_from_saved(records);
    EXPECT_TRUE(marrowick::is_settings_form_saved(saved, records));
    for (const Case& c : cases) {
        SettingsForm form = saved;
        c.change(form.settings);
        EXPECT_FALSE(marrowick::is_settings_form_saved(form, records)) << c.name;
    }
    SettingsForm moved = saved;
    moved.home_index = 1;
    moved.step_index = 4;
    moved.entry = "12";
    EXPECT_TRUE(marrowick::is_settings_form_saved(moved, records))
        << "the chosen home, the step and the entry are no settings";
}

TEST(SettingsForm, BackspaceStartsFromTheValueAndAnEmptyEntryKeepsIt) {
    const DirectoryRecords records = records_with_homes();
    SettingsForm form = marrowick::settings_form_from_saved(records);
    // With no entry open, Backspace first takes the current value as text and then deletes from
    // it. What remains is "1.0", so the text began as "1.00", with both decimals, although the row
    // itself shows "x1.0".
    EXPECT_EQ(type(form, records, row::kPriceMultiplier, U"\b"), std::nullopt);
    EXPECT_EQ(form.entry, "1.0");
    EXPECT_EQ(form.settings.home_price_percent, 100u);
    // While an entry is open, the row shows the typed text with a cursor bar after it.
    EXPECT_EQ(marrowick::multiplier_entry_text(form.entry, row::kPriceMultiplier), "x1.0|");
    // The entry goes from "1.0" over "1." and "1" to the empty text. An empty entry is not read as
    // 0, which would make every home free: the last value, 100, stays.
    type(form, records, row::kPriceMultiplier, U"\b\b\b");
    EXPECT_EQ(form.entry, "");
    EXPECT_EQ(form.settings.home_price_percent, 100u);
    EXPECT_EQ(marrowick::multiplier_entry_text(form.entry, row::kFixedPrice), std::nullopt);
}

TEST(SettingsForm, StepsStayInTheirRanges) {
    const DirectoryRecords records = records_with_homes();
    struct Case {
        uint64_t on;
        uint32_t start;
        int32_t delta;
        uint32_t after;
    };
    // The multipliers move by 10 and the sale credit by 5, and the result is cut to the range:
    // 9995 + 10 gives 10000, and 98 + 5 gives 100. The fields are unsigned, so 5 - 10 has to stop
    // at 0 before it can wrap to a huge number. The entrance distance moves by 1 between 1 and 12.
    const Case cases[] = {
        {row::kPriceMultiplier, 9995, 1, 10000}, {row::kPriceMultiplier, 0, -1, 0},
        {row::kPriceMultiplier, 5, -1, 0},       {row::kSaleCredit, 98, 1, 100},
        {row::kSaleCredit, 100, -1, 95},         {row::kFurnitureMultiplier, 10000, 1, 10000},
        {row::kEntranceDistance, 1, -1, 1},      {row::kEntranceDistance, 12, 1, 12},
        {row::kEntranceDistance, 6, 1, 7},
    };
    for (const Case& c : cases) {
        SettingsForm form = marrowick::settings_form_from_saved(records);
        marrowick::Settings& s = form.settings;
        // Points into this case's form, so the start value is written past the form's own checks
        // and the result is read from the same field. The entrance distance is the fallback.
        uint32_t* field = c.on == row::kPriceMultiplier       ? &s.home_price_percent
                          : c.on == row::kSaleCredit          ? &s.sale_credit_percent
                          : c.on == row::kFurnitureMultiplier ? &s.furniture_price_percent
                                                              : &s.entrance_distance;
        *field = c.start;
        marrowick::adjust_settings_row(form, records, c.on, c.delta);
        EXPECT_EQ(*field, c.after) << std::hex << c.on << " from " << std::dec << c.start;
    }
}

TEST(SettingsForm, TheEditorKey) {
    const DirectoryRecords records = records_with_homes();
    SettingsForm form = marrowick::settings_form_from_saved(records);
    // A small letter is stored as its capital.
    EXPECT_EQ(type(form, records, row::kEditorKey, U"q"), std::nullopt);
    EXPECT_EQ(value(form, records, row::kEditorKey), "Q");
    EXPECT_EQ(type(form, records, row::kEditorKey, U"-"), "Choose a letter or number.");
    // A letter outside ASCII is refused like a sign, and the key chosen before stays.
    EXPECT_EQ(type(form, records, row::kEditorKey, U"é"), "Choose a letter or number.");
    EXPECT_EQ(value(form, records, row::kEditorKey), "Q");
    // The arrows run through the keys in a ring in which 9 and A are neighbours: one step forward
    // from 9 gives A, and one step back gives 9 again.
    type(form, records, row::kEditorKey, U"9");
    marrowick::adjust_settings_row(form, records, row::kEditorKey, 1);
    EXPECT_EQ(value(form, records, row::kEditorKey), "A");
    marrowick::adjust_settings_row(form, records, row::kEditorKey, -1);
    EXPECT_EQ(value(form, records, row::kEditorKey), "9");
}

TEST(SettingsForm, TheFixedPriceOfTheChosenHome) {
    DirectoryRecords records = records_with_homes();
    SettingsForm form = marrowick::settings_form_from_saved(records);
    EXPECT_EQ(value(form, records, row::kProperty), "Rise");
    EXPECT_EQ(value(form, records, row::kFixedPrice), "Automatic");
    EXPECT_EQ(value(form, records, row::kAdjustmentStep), "$500");

    // The number is one above 2147483647, the largest signed 32-bit value. Every accepted digit is
    // stored at once, so when the tenth is refused the price made of the first nine is already in
    // place.
    EXPECT_EQ(type(form, records, row::kFixedPrice, U"2147483648"),
              "Price exceeds the supported range.");
    EXPECT_EQ(form.settings.fixed_prices.at(kRise), 214748364u) << "the digits before it stay";
    // Ends the entry by hand. Otherwise the next digits would be added to the nine that are still
    // there.
    form.entry.reset();
    form.settings.fixed_prices.clear();
    EXPECT_EQ(type(form, records, row::kFixedPrice, U"02147483647"), std::nullopt);
    EXPECT_EQ(form.settings.fixed_prices.at(kRise), 2147483647u);
    EXPECT_EQ(form.entry, "2147483647") << "leading zeros drop";
    EXPECT_EQ(value(form, records, row::kFixedPrice), "$2,147,483,647");
    // Ten deletions for ten digits. Unlike a multiplier, which keeps its value when its entry is
    // emptied, the fixed price is removed with its last digit and the home goes back to the
    // automatic price.
    type(form, records, row::kFixedPrice, std::u32string(10, U'\b'));
    EXPECT_EQ(value(form, records, row::kFixedPrice), "Automatic");
    EXPECT_FALSE(form.settings.fixed_prices.contains(kRise));

    // Arrows start from the listed price, or from the catalogue price when homes are free.
    form.settings.home_price_percent = 150;
    marrowick::adjust_settings_row(form, records, row::kFixedPrice, 1);
    EXPECT_EQ(form.settings.fixed_prices.at(kRise), 1500u + 500u);
    // This row removes the chosen home's fixed price, so the next arrow starts again from a price
    // that is worked out.
    marrowick::adjust_settings_row(form, records, row::kUseMultiplier, 1);
    EXPECT_EQ(value(form, records, row::kFixedPrice), "Automatic");
    // At 0 percent the listed price is 0 and would leave nothing to step down from. The arrow
    // takes the catalogue price instead: 1000 - 500 = 500.
    form.settings.home_price_percent = 0;
    marrowick::adjust_settings_row(form, records, row::kFixedPrice, -1);
    EXPECT_EQ(form.settings.fixed_prices.at(kRise), 500u);
    // The step at this index is no smaller than the 500 that is left, so the unsigned price has to
    // stop at 0. A fixed price of 0 is still an entry in the map, unlike "Automatic".
    form.step_index = 6;
    marrowick::adjust_settings_row(form, records, row::kFixedPrice, -1);
    EXPECT_EQ(form.settings.fixed_prices.at(kRise), 0u) << "saturates at 0";

    // The property row wraps over the priced homes; without one the rows do nothing.
    marrowick::adjust_settings_row(form, records, row::kProperty, -1);
    EXPECT_EQ(value(form, records, row::kProperty), "Cottage");
    records.priced_homes.clear();
    // A new form, because the old one still has the second home chosen, which no longer exists.
    SettingsForm none = marrowick::settings_form_from_saved(records);
    marrowick::adjust_settings_row(none, records, row::kFixedPrice, 1);
    type(none, records, row::kFixedPrice, U"5");
    // Without a home there is no key to store a price under, so neither the arrow nor the digit
    // may add one.
    EXPECT_TRUE(none.settings.fixed_prices.empty());
    EXPECT_EQ(value(none, records, row::kProperty), "No listings");
    EXPECT_EQ(value(none, records, row::kFixedPrice), "-");
}

TEST(SettingsForm, ListedPrice) {
    marrowick::Settings settings;
    EXPECT_EQ(marrowick::listed_price(settings, kRise, 1000), 1000u);
    settings.home_price_percent = 1;
    // 1 percent of 49 is 0.49 and would round to 0, which would make the home free. A price above
    // 0 is therefore listed at 1 or more.
    EXPECT_EQ(marrowick::listed_price(settings, kRise, 49), 1u) << "a product below 50";
    // 150 x 1 / 100 is 1.5 and becomes 2.
    EXPECT_EQ(marrowick::listed_price(settings, kRise, 150), 2u) << "rounded half up";
    // The lower limit of 1 does not apply to a home whose catalogue price is 0.
    EXPECT_EQ(marrowick::listed_price(settings, kRise, 0), 0u);
    settings.home_price_percent = 10000;
    // The product, 4000000000 x 10000, does not fit in 32 bits, so it has to be formed in a wider
    // type before it is divided and capped.
    EXPECT_EQ(marrowick::listed_price(settings, kRise, 4000000000u), 2147483647u);
    // A fixed price is taken as it is: the multiplier, still at 10000 percent here, is not applied
    // to it.
    settings.fixed_prices[kRise] = 7;
    EXPECT_EQ(marrowick::listed_price(settings, kRise, 1000), 7u);
    settings.home_price_percent = 0;
    EXPECT_EQ(marrowick::listed_price(settings, kRise, 1000), 0u) << "free wins over fixed";
}

TEST(SettingsForm, ResetAllKeepsThreeSwitchesAndTheUnusedBit) {
    marrowick::Settings settings;
    // Every bit is set except 0x100 and 0x1000, so the result shows both directions. 0x80, 0x200
    // and 0x400 are still set afterwards and 0x100 is still clear, while 0x1000 comes on and all
    // the others go off.
    settings.feature_flags = 0xFFFFFFFF & ~0x1000u & ~0x100u;
    settings.home_price_percent = 5;
    settings.entrance_distance = 2;
    settings.editor_key = 'Z';
    settings.fixed_prices[kRise] = 3;
    marrowick::reset_settings_form(settings);
    EXPECT_EQ(settings.feature_flags, 0x80u | 0x200u | 0x400u | 0x1000u);
    // Only the flags are copied over, so the comparison demands the default in every other field,
    // including an empty map of fixed prices.
    marrowick::Settings expected;
    expected.feature_flags = settings.feature_flags;
    EXPECT_EQ(settings, expected);
}

// ---- The page's input ------------------------------------------------------------------------

DirectoryInput input_of(InputKind kind) {
    DirectoryInput input;
    input.kind = kind;
    return input;
}
DirectoryInput click(DirectoryAction on) {
    DirectoryInput input = input_of(InputKind::Click);
    input.action = on;
    return input;
}
// A negative dy goes up and a positive dx goes right.
DirectoryInput navigate(int32_t dx, int32_t dy) {
    DirectoryInput input = input_of(InputKind::Navigate);
    input.dx = dx;
    input.dy = dy;
    return input;
}
DirectoryInput typed(char32_t c) {
    DirectoryInput input = input_of(InputKind::Type);
    input.code_point = c;
    return input;
}
// Focus checks compare whole actions, so the two zeros matter as much as the row in the last
// field.
DirectoryAction row_action(uint64_t on) {
    return DirectoryAction{action::kSettingsRow, 0, 0, on};
}
// A category is told apart by its second field, where a row uses the last one.
DirectoryAction category(uint8_t shown) {
    return DirectoryAction{action::kSettingsCategory, shown, 0, 0};
}

// Enters the page through open_settings_page, as coming from Listings, so each test begins with a
// form copied from the records. Inputs change the view in place, and apply hands back the command
// that the page asks its caller to carry out.
class SettingsPage : public ::testing::Test {
protected:
    SettingsPage() : records(records_with_homes()) {
        view.page = DirectoryPage::Listings;
        marrowick::open_settings_page(view, records);
    }
    marrowick::DirectoryCommand apply(const DirectoryInput& input) {
        return marrowick::apply_directory_input(view, records, input);
    }

    DirectoryRecords records;
    DirectoryView view;
};

TEST_F(SettingsPage, TheFocusMovesThroughTabsCategoriesRowsAndButtons) {
    EXPECT_EQ(view.focus, category(0));
    apply(navigate(0, -1));
    EXPECT_EQ(view.focus.kind, action::kSettingsTab) << "up from Economy";
    apply(navigate(0, 1));
    EXPECT_EQ(view.focus, category(0));
    // Moving onto a category already shows its rows: sub_page follows the focus without an
    // Activate.
    apply(navigate(0, 1));
    EXPECT_EQ(view.focus, category(1));
    EXPECT_EQ(view.sub_page, 1);
    apply(input_of(InputKind::Activate));
    EXPECT_EQ(view.focus, row_action(row::kProperty)) << "activating a category enters it";
    // Up from the first row leads back to the category it belongs to, not to the one above.
    apply(navigate(0, -1));
    EXPECT_EQ(view.focus, category(1));
    apply(navigate(1, 0));
    for (int i = 0; i < 3; ++i)
        apply(navigate(0, 1));
    EXPECT_EQ(view.focus, row_action(row::kUseMultiplier));
    // Below the last row come the buttons. Up from either of them returns to that last row, even
    // after a move sideways.
    apply(navigate(0, 1));
    EXPECT_EQ(view.focus.kind, action::kSaveSettings);
    apply(navigate(1, 0));
    EXPECT_EQ(view.focus.kind, action::kResetAll);
    apply(navigate(0, -1));
    EXPECT_EQ(view.focus, row_action(row::kUseMultiplier));
    // A step changes the category from wherever the focus is, here from a row. Two steps back from
    // category 1 pass 0 and arrive at 6, the last one.
    DirectoryInput section = input_of(InputKind::Step);
    section.step = -1;
    apply(section);
    apply(section);
    EXPECT_EQ(view.focus, category(6)) << "wraps";
}

TEST_F(SettingsPage, TypingClicksAndSavingThePage) {
    // The click moves the focus to the row, and the typed characters then go to the focused row.
    apply(click(row_action(row::kPriceMultiplier)));
    apply(typed(U'2'));
    apply(typed(U'.'));
    apply(typed(U'5'));
    EXPECT_EQ(view.settings.settings.home_price_percent, 250u);
    EXPECT_EQ(view.settings.entry, "2.5");
    apply(typed(U'x'));
    EXPECT_EQ(view.message, "Use a number with up to two decimal places.");
    // One arrow does three things: it closes the entry, clears the message and steps the value
    // from 250 to 260.
    apply(navigate(1, 0));
    EXPECT_EQ(view.settings.entry, std::nullopt) << "another input ends the entry";
    EXPECT_EQ(view.message, "");
    EXPECT_EQ(view.settings.settings.home_price_percent, 260u);
    // A switch row is flipped by its click; an arrow steps its row.
    apply(click(row_action(marrowick::feature::kFurniturePrices)));
    EXPECT_EQ(view.settings.settings.feature_flags & 0x8000, 0x8000u);
    // The arrow's action carries its direction in the third field and its row in the last. The
    // focus goes to the row, not to the arrow that was clicked.
    apply(click(DirectoryAction{action::kSettingsArrow, 0, -1, row::kSaleCredit}));
    EXPECT_EQ(view.settings.settings.sale_credit_percent, 95u);
    EXPECT_EQ(view.focus, row_action(row::kSaleCredit));
    // A typed character on a row of another category does nothing.
    view.focus = row_action(row::kEditorKey);
    apply(typed(U'q'));
    EXPECT_EQ(view.settings.settings.editor_key, 'H');

    apply(click(marrowick::make_action(action::kResetAll)));
    EXPECT_EQ(view.message, "Defaults selected. Save to apply, or leave to discard.");
    // The records hold the default settings here, so the reset form equals the saved copy and has
    // nothing unsaved.
    EXPECT_EQ(view.settings.settings, records.settings);
    EXPECT_TRUE(marrowick::is_settings_form_saved(view.settings, records));
    const marrowick::DirectoryCommand saved =
        apply(click(marrowick::make_action(action::kSaveSettings)));
    // Saving is handed to the caller as a command.
    EXPECT_EQ(saved.command, marrowick::CommandKind::SaveSettings);
}

TEST_F(SettingsPage, LeavingDiscardsTheEditsAndReenteringShowsTheSavedCopy) {
    // Opens the page again and changes the step, the chosen home and a switch, so both the
    // settings and the form's own choices differ from a new form. The check at its end keeps the
    // later comparisons from passing on an edit that did nothing.
    const auto edit = [&] {
        marrowick::open_settings_page(view, records);
        apply(click(category(1)));
        apply(click(row_action(row::kAdjustmentStep)));
        apply(click(row_action(row::kProperty)));
        apply(click(row_action(marrowick::feature::kPetVisits)));
        EXPECT_NE(view.settings, marrowick::settings_form_from_saved(records));
    };
    struct Case {
        const char* what;
        DirectoryInput input;
        // Set only where the result depends on the focus: Back leaves the page from a category,
        // but from a row it goes no further than the category.
        std::optional<DirectoryAction> focus;
        marrowick::ListingTab tab;
    };
    // The start is always My Homes, so the expected tab shows what the input did. Back keeps it,
    // and the Tab key moves on to For Sale. These records hold no garage, so a click on the
    // Garages tab ends on For Sale too.
    const Case cases[] = {
        {"Back from a category", input_of(InputKind::Back), category(1),
         marrowick::ListingTab::MyHomes},
        {"the Tab key", input_of(InputKind::NextTab), std::nullopt, marrowick::ListingTab::ForSale},
        {"a listing tab", click(DirectoryAction{action::kListingTab, 1, 0, 0}), std::nullopt,
         marrowick::ListingTab::MyHomes},
        {"the Garages tab without a garage", click(DirectoryAction{action::kListingTab, 2, 0, 0}),
         std::nullopt, marrowick::ListingTab::ForSale},
    };
    for (const Case& c : cases) {
        // Set again each time, since the case before may have ended on another tab.
        view.tab = marrowick::ListingTab::MyHomes;
        edit();
        if (c.focus) view.focus = *c.focus;
        apply(c.input);
        EXPECT_EQ(view.page, DirectoryPage::Listings) << c.what;
        EXPECT_EQ(view.tab, c.tab) << c.what;
        // The form is compared before the page is opened again, so the edits have to be dropped on
        // leaving, not on the next entry.
        EXPECT_EQ(view.settings, marrowick::settings_form_from_saved(records)) << c.what;
    }
    // Back from a row goes to the category and stays on the page.
    edit();
    view.focus = row_action(row::kProperty);
    apply(input_of(InputKind::Back));
    EXPECT_EQ(view.page, DirectoryPage::Settings);
    EXPECT_EQ(view.focus, category(1));
    // Opening the page again also resets what is not a setting: the category, the home and the
    // step, whose index 2 is the $500 of a new form.
    marrowick::open_settings_page(view, records);
    EXPECT_EQ(view.sub_page, 0);
    EXPECT_EQ(view.settings.step_index, 2u);
    EXPECT_EQ(view.settings.home_index, 0u);
}

}  // namespace
