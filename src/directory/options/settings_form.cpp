/*
 * Keeps an editable copy of the settings and turns the page's inputs into changes of that copy.
 * `apply_settings_input` is the way in: it sends clicks and activation to `act_on`, directions to
 * `navigate` and characters to `type_settings_char`. Arrows and typing both end in
 * `view.settings`, and the saved records stay untouched: saving is handed to the caller as a
 * command, and leaving the page rebuilds the form from the records. `sub_page` holds the shown
 * category, and the focus says which control within the page takes the next input.
 */
#include "directory/options/settings_form.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include <fmt/format.h>

#include "language/hud_markup.hpp"
#include "language/translations.hpp"
#include "lib/text.hpp"
#include "listings/listing_view.hpp"

namespace marrowick {
namespace {

// ---- 1. Categories and rows --------------------------------------------------------------------

constexpr uint64_t kEconomyRows[] = {settings_row::kPriceMultiplier, settings_row::kSaleCredit,
                                     feature::kFurniturePrices, settings_row::kFurnitureMultiplier};
constexpr uint64_t kHousePriceRows[] = {settings_row::kProperty, settings_row::kFixedPrice,
                                        settings_row::kAdjustmentStep,
                                        settings_row::kUseMultiplier};
constexpr uint64_t kPropertyRows[] = {feature::kSaleSigns, feature::kMapIcons,
                                      settings_row::kEntranceDistance, feature::kQuickWarp};
constexpr uint64_t kParkingRows[] = {feature::kAutomaticParking, feature::kVehicleReturns,
                                     feature::kParkingOutlines};
constexpr uint64_t kInterfaceRows[] = {settings_row::kEditorKey, feature::kControllerShortcut,
                                       feature::kRoutineNotices, feature::kListingHints};
constexpr uint64_t kLifestyleRows[] = {feature::kPetVisits, feature::kSleep, feature::kWardrobe,
                                       feature::kGarages};
constexpr uint64_t kLightingRows[] = {feature::kLamps, feature::kLampControls};

// Indexed by category number, so the order must match the cases of `settings_category_title`. A
// category without rows would break `focus_first_row` and `focus_last_row`, which take the front
// and back of its list.
constexpr std::array<std::span<const uint64_t>, kSettingsCategories> kCategoryRows = {
    kEconomyRows,   kHousePriceRows, kPropertyRows, kParkingRows,
    kInterfaceRows, kLifestyleRows,  kLightingRows,
};

// The order in which the arrows walk through the keys: after Z comes 0, and after 9 comes A again.
constexpr std::string_view kKeyAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// The top of a signed 32-bit integer.
constexpr uint32_t kMostPrice = 2147483647;
// Multipliers are stored in hundredths, so 10000 is x100.00 and the sale credit's 100 is x1.00.
constexpr uint32_t kMostMultiplier = 10000;
constexpr uint32_t kMostSaleCredit = 100;
constexpr uint32_t kMostDistance = 12;
// The switches that a reset leaves as the player set them.
constexpr uint32_t kResetKeptFlags =
    feature::kPetVisits | feature::kSleep | feature::kWardrobe | feature::kUnused;
// Backspace arrives as a typed character with this code.
constexpr char32_t kBackspace = 8;

// The message of a multiplier's typed text that cannot be a number.
std::string_view not_a_number_message() {
    return tr("Use a number with up to two decimal places.");
}

// a + b within 0 and the top of the 32-bit type.
uint32_t add_saturating(uint32_t value, int64_t delta) {
    // The sum is made in 64 bits with a sign, so stepping 3 down by 10 gives 0 instead of wrapping
    // round to a huge number.
    const int64_t sum = static_cast<int64_t>(value) + delta;
    return static_cast<uint32_t>(std::clamp<int64_t>(sum, 0, std::numeric_limits<uint32_t>::max()));
}

// Points into the given settings, so a write through it changes the form directly. Rows that are
// not multipliers give null.
uint32_t* multiplier_field(Settings& settings, uint64_t row) {
    switch (row) {
        case settings_row::kPriceMultiplier:
            return &settings.home_price_percent;
        case settings_row::kSaleCredit:
            return &settings.sale_credit_percent;
        case settings_row::kFurnitureMultiplier:
            return &settings.furniture_price_percent;
        default:
            return nullptr;
    }
}

uint32_t multiplier_limit(uint64_t row) {
    return row == settings_row::kSaleCredit ? kMostSaleCredit : kMostMultiplier;
}

// Drops a trailing zero unless two decimals are asked for: 150 reads "x1.5", or "x1.50" with
// `two_decimals`, and 155 reads "x1.55" either way.
std::string format_multiplier(uint32_t percent, bool two_decimals) {
    if (!two_decimals && percent % 10 == 0) {
        return fmt::format("x{}.{}", percent / 100, percent % 100 / 10);
    }
    return fmt::format("x{}.{:02}", percent / 100, percent % 100);
}

// The typed text of a multiplier as hundredths, or the message that refuses it.
Result<uint32_t> read_typed_multiplier(std::string_view text) {
    const size_t point = text.find('.');
    // Without a point `find` gives npos, and the whole text is the integer part.
    const std::string_view whole = text.substr(0, point);
    const std::string_view decimals =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (decimals.size() > 2) return fail(std::string(tr("Use up to two decimal places.")));
    // Text without digits before the point is refused; `type_multiplier_char` puts a 0 in front of
    // a leading point for this reason.
    const std::optional<uint64_t> units =
        whole.empty() ? std::nullopt : parse_unsigned(whole, 10, 32);
    if (!units) return fail(std::string(tr("Enter a number.")));
    uint64_t hundredths = 0;
    // A missing decimal counts as 0: "1.5" gives 1 * 100 + 50 = 150, and "1." gives 100. The
    // decimals are not tested for being digits, so the caller must let nothing else in.
    for (size_t i = 0; i < 2; ++i) {
        hundredths = hundredths * 10 + (i < decimals.size() ? decimals[i] - '0' : 0);
    }
    // Capped before narrowing, so that an oversized number stays above the limit its caller tests
    // instead of wrapping to a small one.
    return static_cast<uint32_t>(std::min<uint64_t>(*units * 100 + hundredths, UINT32_MAX));
}

// Applies one typed character to the chosen home's fixed price. A returned text is a refusal to
// show; nothing is returned both when the character was taken and when it was ignored.
std::optional<std::string> type_fixed_price_char(SettingsForm& form,
                                                 const DirectoryRecords& records,
                                                 char32_t character) {
    const PricedHome* home = chosen_priced_home(form, records);
    if (!home) return std::nullopt;
    std::map<uint32_t, uint32_t>& prices = form.settings.fixed_prices;
    // A copy, so a refused character leaves the entry and the price as they were. Without an entry
    // it starts empty, so the first digit replaces the old price: typing 7 over 2500 gives 7.
    std::string working = form.entry.value_or(std::string());
    if (character == kBackspace) {
        if (!form.entry) {
            // Backspace as the first key edits the existing price instead: 2500 becomes 250.
            // Without a fixed price there is nothing to shorten.
            const auto fixed = prices.find(home->key);
            working = fixed == prices.end() ? std::string() : std::to_string(fixed->second);
        }
        if (!working.empty()) working.pop_back();
    } else if (character >= U'0' && character <= U'9') {
        working.push_back(static_cast<char>(character));
    } else {
        // Other characters are ignored without a message, unlike in a multiplier.
        return std::nullopt;
    }
    if (!working.empty()) {
        const std::optional<uint64_t> price = parse_unsigned(working, 10, 32);
        if (!price || *price > kMostPrice) {
            return std::string(tr("Price exceeds the supported range."));
        }
        prices[home->key] = static_cast<uint32_t>(*price);
        // Written back from the number, which drops leading zeros: a 0 followed by 5 shows "5".
        working = std::to_string(*price);
    } else {
        // Deleting the last digit removes the fixed price, so the home follows the multiplier
        // again rather than costing 0.
        prices.erase(home->key);
    }
    form.entry = std::move(working);
    return std::nullopt;
}

std::optional<std::string> type_editor_key(SettingsForm& form, char32_t character) {
    // Keys are kept in upper case, as `kKeyAlphabet` lists them, so "h" is stored as H. Without
    // this the arrows would not find the key's position.
    if (character >= U'a' && character <= U'z') character -= U'a' - U'A';
    const bool letter = character >= U'A' && character <= U'Z';
    const bool digit = character >= U'0' && character <= U'9';
    if (!letter && !digit) return std::string(tr("Choose a letter or number."));
    form.settings.editor_key = static_cast<uint8_t>(character);
    return std::nullopt;
}

// ---- 4. The page's input: focus helpers --------------------------------------------------------

DirectoryAction row_action(uint64_t row) {
    return DirectoryAction{action::kSettingsRow, 0, 0, row};
}

DirectoryAction category_action(uint8_t category) {
    return DirectoryAction{action::kSettingsCategory, category, 0, 0};
}

bool is_tab_bar_focus(const DirectoryAction& focus) {
    return focus.kind == action::kListingTab || focus.kind == action::kSettingsTab;
}

// The position of the focused row among the shown category's rows.
std::optional<size_t> focused_row_position(const DirectoryView& view) {
    // No position means that the focus is on another control, or on a row that the shown category
    // does not have.
    if (view.focus.kind != action::kSettingsRow) return std::nullopt;
    const std::span<const uint64_t> rows = settings_category_rows(view.sub_page);
    const auto found = std::find(rows.begin(), rows.end(), view.focus.index);
    if (found == rows.end()) return std::nullopt;
    return static_cast<size_t>(found - rows.begin());
}

void show_category(DirectoryView& view, uint8_t category) {
    // The category and the focus change together, so the focus does not stay on a row of the
    // category just left.
    view.sub_page = category;
    view.focus = category_action(category);
}

void focus_first_row(DirectoryView& view) {
    // `sub_page` must be a valid category: an invalid one gives an empty list, which has no front.
    view.focus = row_action(settings_category_rows(view.sub_page).front());
}

void focus_last_row(DirectoryView& view) {
    view.focus = row_action(settings_category_rows(view.sub_page).back());
}

// Leaves Settings for the tab, the unsaved edits dropped.
void leave_for_tab(DirectoryView& view, const DirectoryRecords& records, uint8_t tab) {
    view.settings = settings_form_from_saved(records);
    // The first two tabs are accepted as they are and the third when a garage is listed. Any other
    // number goes to For sale instead of being cast to a tab that does not exist.
    const bool listed = tab < 2 || (tab == 2 && lists_a_garage(records));
    show_listing_tab(view, records, listed ? static_cast<ListingTab>(tab) : ListingTab::ForSale);
}

void move_along_tab_bar(DirectoryView& view, const DirectoryRecords& records, int32_t dx) {
    const FocusRow tabs = tab_focus_row(records);
    const auto found = std::find(tabs.begin(), tabs.end(), view.focus);
    // A focus that is missing from the bar moves as if it stood at position 2.
    const int64_t at = found == tabs.end() ? 2 : found - tabs.begin();
    const int64_t length = static_cast<int64_t>(tabs.size());
    view.focus = tabs[static_cast<size_t>(wrap_index(at + dx, length))];
}

void navigate(DirectoryView& view, const DirectoryRecords& records, int32_t dx, int32_t dy) {
    // A reference to the focus that the branches below overwrite, so each of them returns without
    // reading it again after the change.
    const DirectoryAction& focus = view.focus;
    if (is_tab_bar_focus(focus)) {
        // Up and down both lead into the shown category, and a vertical move wins over a
        // horizontal one made at the same time.
        if (dy != 0) return show_category(view, view.sub_page);
        if (dx != 0) move_along_tab_bar(view, records, dx);
        return;
    }
    if (focus.kind == action::kSettingsCategory) {
        // Up from the first category reaches the tab bar, while down from the last one wraps round
        // to the first.
        if (dy < 0 && view.sub_page == 0) {
            view.focus = make_action(action::kSettingsTab);
        } else if (dy != 0) {
            show_category(view, next_settings_category(view.sub_page, dy));
        } else if (dx != 0) {
            focus_first_row(view);
        }
        return;
    }
    // Within the rows, the ends lead out: up from the first row to its category, down from the
    // last row to Save. Left and right change the row's value instead of moving the focus.
    if (const std::optional<size_t> position = focused_row_position(view)) {
        const std::span<const uint64_t> rows = settings_category_rows(view.sub_page);
        if (dy < 0 && *position == 0) {
            show_category(view, view.sub_page);
        } else if (dy > 0 && *position + 1 == rows.size()) {
            view.focus = make_action(action::kSaveSettings);
        } else if (dy != 0) {
            // Subtracting 1 cannot wrap below zero, because position 0 with an upward move was
            // handled above.
            view.focus = row_action(rows[dy > 0 ? *position + 1 : *position - 1]);
        } else if (dx != 0) {
            // The sign of `dx` is what counts; a larger value still makes a single step.
            adjust_settings_row(view.settings, records, rows[*position], dx > 0 ? 1 : -1);
        }
        return;
    }
    // Save and Reset sit side by side below the rows: left and right both switch between them, up
    // returns to the last row and down goes round to the category.
    if (focus.kind == action::kSaveSettings || focus.kind == action::kResetAll) {
        if (dy < 0) {
            focus_last_row(view);
        } else if (dy > 0) {
            show_category(view, view.sub_page);
        } else if (dx != 0) {
            view.focus = make_action(focus.kind == action::kSaveSettings ? action::kResetAll
                                                                         : action::kSaveSettings);
        }
        return;
    }
    // A focus that left the page's controls comes back to the shown category.
    show_category(view, view.sub_page);
}

// Goes back one level at a time: from a row or button to the category, and from the category or
// the tab bar out to the listings, where unsaved edits are lost.
void go_back(DirectoryView& view, const DirectoryRecords& records) {
    if (is_tab_bar_focus(view.focus) || view.focus.kind == action::kSettingsCategory) {
        return leave_for_tab(view, records, static_cast<uint8_t>(view.tab));
    }
    show_category(view, view.sub_page);
}

// Carries out a click on a control, or the activation of the focused one. Saving is the single
// case that returns a command; the others change the view and return an empty one.
DirectoryCommand act_on(DirectoryView& view, const DirectoryRecords& records,
                        const DirectoryAction& target) {
    switch (target.kind) {
        case action::kListingTab:
            leave_for_tab(view, records, target.small);
            break;
        case action::kSettingsCategory:
            // A step of 0 keeps a valid category and brings a number outside the range back into
            // it.
            show_category(view, next_settings_category(target.small, 0));
            break;
        case action::kSettingsRow: {
            const std::span<const uint64_t> rows = settings_category_rows(view.sub_page);
            // A row that the shown category does not have is ignored, so an action for another
            // category cannot change a hidden setting.
            if (std::find(rows.begin(), rows.end(), target.index) == rows.end()) break;
            view.focus = row_action(target.index);
            // A row that takes typed text gets the focus alone, since a click there means to start
            // typing; other rows move one step on, which flips a switch.
            if (!is_typing_settings_row(target.index)) {
                adjust_settings_row(view.settings, records, target.index, 1);
            }
            break;
        }
        case action::kSettingsArrow: {
            const std::span<const uint64_t> rows = settings_category_rows(view.sub_page);
            if (std::find(rows.begin(), rows.end(), target.index) == rows.end()) break;
            view.focus = row_action(target.index);
            // Here a step of 0 counts as one step up.
            adjust_settings_row(view.settings, records, target.index, target.step < 0 ? -1 : 1);
            break;
        }
        case action::kSaveSettings:
            view.focus = make_action(action::kSaveSettings);
            return DirectoryCommand{CommandKind::SaveSettings, 0, 0};
        case action::kResetAll:
            view.focus = make_action(action::kResetAll);
            // Changes the form alone; the records keep the saved values until the save command is
            // carried out.
            reset_settings_form(view.settings.settings);
            view.message = tr("Defaults selected. Save to apply, or leave to discard.");
            break;
        case action::kBack:
            go_back(view, records);
            break;
        default:
            break;
    }
    return DirectoryCommand{};
}

}  // namespace

// ---- 1. Categories and rows --------------------------------------------------------------------

std::string_view settings_category_title(uint8_t category) {
    switch (category) {
        case 1:
            return tr("House prices");
        case 2:
            return tr("Properties");
        case 3:
            return tr("Parking");
        case 4:
            return tr("Interface");
        case 5:
            return tr("Lifestyle");
        case 6:
            return tr("Lighting");
        default:
            return tr("Economy");
    }
}

uint8_t next_settings_category(uint8_t category, int64_t delta) {
    return static_cast<uint8_t>(
        wrap_index(static_cast<int64_t>(category) + delta, kSettingsCategories));
}

std::span<const uint64_t> settings_category_rows(uint8_t category) {
    // An unknown category has no rows, which keeps the table from being read past its end.
    if (category >= kSettingsCategories) return {};
    return kCategoryRows[category];
}

bool is_switch_row(uint64_t row) {
    // True for a single set bit up to 0x10000, because `row & (row - 1)` clears the lowest one: 8
    // & 7 is 0, while 6 & 5 leaves 4. A switch's row number is thus also its mask in
    // `feature_flags`.
    return row != 0 && row <= 0x10000 && (row & (row - 1)) == 0;
}

SettingsRowText settings_row_text(uint64_t row) {
    switch (row) {
        case settings_row::kEditorKey:
            return {tr("Home editor key"), tr("Click the key and type A-Z or 0-9. Default is H.")};
        case settings_row::kPriceMultiplier:
            return {tr("Price multiplier"),
                    tr("Type 0 to 100 or step by 0.1. Zero makes all homes free.")};
        case settings_row::kSaleCredit:
            return {tr("Sale credit"),
                    tr("Type 0 to 1 or step by 0.05. Applies to the price you paid.")};
        case settings_row::kFurnitureMultiplier:
            return {tr("Furniture multiplier"),
                    tr("Type 0 to 100 or step by 0.1. Zero makes furniture free.")};
        case settings_row::kProperty:
            return {tr("Property"), tr("Choose a home to preview its price.")};
        case settings_row::kFixedPrice:
            return {tr("Fixed price"),
                    tr("Type dollars or use the arrows. A fixed price replaces the multiplier.")};
        case settings_row::kAdjustmentStep:
            return {tr("Adjustment step"), tr("Choose how much each arrow adds or subtracts.")};
        case settings_row::kUseMultiplier:
            return {tr("Use multiplier"), tr("Clear the fixed price for this home.")};
        case settings_row::kEntranceDistance:
            return {tr("Entrance distance"),
                    tr("How close you need to be to edit from outside your lot.")};
        case feature::kSaleSigns:
            return {tr("Sale signs"), tr("Show sale boards and purchase prompts in the world.")};
        case feature::kMapIcons:
            return {tr("Map icons"), tr("Show properties for sale and those you own.")};
        case feature::kAutomaticParking:
            return {tr("Automatic parking"), tr("Remember vehicles you leave in your bays.")};
        case feature::kVehicleReturns:
            return {tr("Vehicle returns"), tr("Bring eligible vehicles back to their spaces.")};
        case feature::kParkingOutlines:
            return {tr("Parking outlines"), tr("Highlight parking spaces while driving at home.")};
        case feature::kRoutineNotices:
            return {tr("Routine notices"),
                    tr("Show home updates. Payment and save warnings stay on.")};
        case feature::kListingHints:
            return {tr("Listing hints"), tr("Show tips on the property details page.")};
        case feature::kPetVisits:
            return {tr("Pet visits"), tr("Let adopted pets appear at home. Keeps your adoption.")};
        case feature::kSleep:
            return {tr("Sleep"), tr("Show the interaction at supported beds.")};
        case feature::kWardrobe:
            return {tr("Wardrobe"), tr("Show the interaction at supported wardrobes.")};
        case feature::kControllerShortcut:
            return {tr("Controller shortcut"),
                    tr("Hold LS + RS to open or close the home editor.")};
        case feature::kQuickWarp:
            return {tr("Quick warp"),
                    tr("Use My homes or press the editor key on an owned home waypoint.")};
        case feature::kGarages:
            return {tr("Garages"),
                    tr("Browse and furnish game garages. Keeps saved layouts when off.")};
        case feature::kLamps:
            return {tr("Lamps"),
                    tr("Experimental. Light lamps at night. They can flicker as a home loads.")};
        case feature::kFurniturePrices:
            return {tr("Furniture prices"),
                    tr("Pay from checking for pieces you add. Undo refunds them.")};
        case feature::kLampControls:
            return {tr("Lamp controls"),
                    tr("Show the interaction at lamps and switches. Off keeps night lighting.")};
        default:
            return {};
    }
}

// ---- 2. Value texts and listed prices ----------------------------------------------------------

const PricedHome* chosen_priced_home(const SettingsForm& form, const DirectoryRecords& records) {
    // Covers an empty list as well as an index past the end. The pointer reaches into the records
    // and lasts no longer than their list of homes.
    if (form.home_index >= records.priced_homes.size()) return nullptr;
    return &records.priced_homes[form.home_index];
}

// Gives the text shown beside a row. Rows with a case of their own are matched first, and what
// remains is a switch or has no value.
std::string settings_row_value_text(const SettingsForm& form, const DirectoryRecords& records,
                                    uint64_t row) {
    const Settings& settings = form.settings;
    const PricedHome* home = chosen_priced_home(form, records);
    switch (row) {
        case settings_row::kEditorKey:
            return std::string(1, static_cast<char>(settings.editor_key));
        case settings_row::kPriceMultiplier:
            return format_multiplier(settings.home_price_percent, false);
        case settings_row::kSaleCredit:
            return format_multiplier(settings.sale_credit_percent, true);
        case settings_row::kFurnitureMultiplier:
            return format_multiplier(settings.furniture_price_percent, false);
        case settings_row::kProperty:
            return home ? home->name : std::string(tr("No listings"));
        case settings_row::kFixedPrice: {
            if (!home) return "-";
            // A stored price of 0 is still a fixed price and is shown as money; "Automatic" means
            // that no entry exists.
            const auto fixed = settings.fixed_prices.find(home->key);
            if (fixed != settings.fixed_prices.end()) return format_money(fixed->second);
            return std::string(tr("Automatic"));
        }
        case settings_row::kAdjustmentStep:
            // The index is capped at 6, the last step that the arrows can reach.
            return format_money(kPriceSteps[std::min<uint64_t>(form.step_index, 6)]);
        case settings_row::kUseMultiplier:
            return std::string(tr("Reset price"));
        case settings_row::kEntranceDistance:
            return fmt::format("{} m", settings.entrance_distance);
        default:
            if (!is_switch_row(row)) return {};
            // The flags are stored inverted: a clear bit means On, so flags of 0 turn every switch
            // on.
            return std::string((settings.feature_flags & row) == 0 ? tr("On") : tr("Off"));
    }
}

std::optional<std::string> multiplier_entry_text(const std::optional<std::string>& entry,
                                                 uint64_t row) {
    // Takes any row numbered from the price multiplier to the furniture multiplier, so a new row
    // with a number in between would be shown as one too.
    if (!entry || row < settings_row::kPriceMultiplier ||
        row > settings_row::kFurnitureMultiplier) {
        return std::nullopt;
    }
    // The bar at the end stands for the cursor: an entry of "1." shows as "x1.|", which the
    // formatted number could not express.
    return fmt::format("x{}|", *entry);
}

// Works out what a home costs under the given settings. The order of the tests decides: a
// multiplier of 0 makes even a home with a fixed price free, and a fixed price comes before the
// multiplier.
uint32_t listed_price(const Settings& settings, PropertyKey key, uint32_t catalogue_price) {
    if (settings.home_price_percent == 0) return 0;
    if (const auto fixed = settings.fixed_prices.find(key); fixed != settings.fixed_prices.end()) {
        return fixed->second;
    }
    // A home that is free in the catalogue stays free; otherwise the minimum of 1 below would give
    // it a price.
    if (catalogue_price == 0) return 0;
    const uint64_t product = uint64_t{catalogue_price} * settings.home_price_percent;
    // A product under 50 would round to 0, so the price is held at 1: a price of 1 at 30 percent
    // gives 30, and so 1.
    if (product < 50) return 1;
    // Adding 50 rounds halves up: 1250 at 75 percent is 93750, and 93800 / 100 gives 938. The
    // 64-bit product leaves room for large prices before the cap.
    return static_cast<uint32_t>(std::min<uint64_t>((product + 50) / 100, kMostPrice));
}

bool is_settings_form_saved(const SettingsForm& form, const DirectoryRecords& records) {
    // Compares the settings alone. The chosen home, the step size and a half-typed entry are not
    // saved, so they do not count as changes.
    const Settings& a = form.settings;
    const Settings& b = records.settings;
    return a.home_price_percent == b.home_price_percent &&
           a.sale_credit_percent == b.sale_credit_percent &&
           a.furniture_price_percent == b.furniture_price_percent &&
           a.entrance_distance == b.entrance_distance && a.feature_flags == b.feature_flags &&
           a.editor_key == b.editor_key && are_fixed_prices_equal(a.fixed_prices, b.fixed_prices);
}

bool is_text_entry_active(const DirectoryView& view) {
    // On the residents page, text is taken in the naming step alone.
    if (view.page == DirectoryPage::Residents) return view.sub_page == kResidentsNamingStep;
    if (view.page != DirectoryPage::Settings || view.focus.kind != action::kSettingsRow) {
        return false;
    }
    const std::span<const uint64_t> rows = settings_category_rows(view.sub_page);
    // The row must take text and also belong to the shown category, the same condition under which
    // `apply_settings_input` accepts typing.
    return is_typing_settings_row(view.focus.index) &&
           std::find(rows.begin(), rows.end(), view.focus.index) != rows.end();
}

// ---- 3. Changing the form ------------------------------------------------------------------

void adjust_settings_row(SettingsForm& form, const DirectoryRecords& records, uint64_t row,
                         int32_t delta) {
    Settings& settings = form.settings;
    // Null when there is no home to choose; the price cases below test it before use.
    const PricedHome* home = chosen_priced_home(form, records);
    switch (row) {
        case settings_row::kEditorKey: {
            const size_t at = kKeyAlphabet.find(static_cast<char>(settings.editor_key));
            // A key outside the alphabet is treated as A, so one step up from it gives B.
            const int64_t position = at == std::string_view::npos ? 0 : static_cast<int64_t>(at);
            settings.editor_key = static_cast<uint8_t>(kKeyAlphabet[static_cast<size_t>(
                wrap_index(position + delta, static_cast<int64_t>(kKeyAlphabet.size())))]);
            return;
        }
        case settings_row::kPriceMultiplier:
        case settings_row::kSaleCredit:
        case settings_row::kFurnitureMultiplier: {
            // Not null here, since these three cases are the ones that `multiplier_field` maps.
            uint32_t& percent = *multiplier_field(settings, row);
            // In hundredths: 0.05 for the sale credit and 0.10 for the other two.
            const int64_t step = row == settings_row::kSaleCredit ? 5 : 10;
            // The sum stops at 0 and then at the row's limit: a sale credit of 98 steps to 103 and
            // is held at 100.
            percent = std::min(add_saturating(percent, step * delta), multiplier_limit(row));
            return;
        }
        case settings_row::kProperty: {
            const auto count = static_cast<int64_t>(records.priced_homes.size());
            // Without homes there is no range to wrap within.
            if (count == 0) return;
            // The cap keeps a huge index from turning negative in the signed cast; the wrap then
            // brings it back into the list.
            form.home_index = static_cast<uint64_t>(wrap_index(
                static_cast<int64_t>(std::min<uint64_t>(form.home_index, INT64_MAX)) + delta,
                count));
            return;
        }
        case settings_row::kFixedPrice: {
            if (!home) return;
            // The first arrow press starts from the price the player sees: 40000 at 150 percent
            // starts from 60000. With a multiplier of 0, `listed_price` would give 0, so the
            // catalogue price is used instead.
            uint32_t start = home->price;
            if (const auto fixed = settings.fixed_prices.find(home->key);
                fixed != settings.fixed_prices.end()) {
                start = fixed->second;
            } else if (settings.home_price_percent != 0) {
                start = listed_price(settings, home->key, home->price);
            }
            const int64_t step = kPriceSteps[std::min<uint64_t>(form.step_index, 6)];
            // Storing the result makes the price fixed, so from the first press on the home no
            // longer follows the multiplier.
            settings.fixed_prices[home->key] =
                std::min(add_saturating(start, step * delta), kMostPrice);
            return;
        }
        case settings_row::kAdjustmentStep:
            // Seven steps, 0 to 6, taken in a circle: one step up from 6 gives 0.
            form.step_index = static_cast<uint64_t>(wrap_index(
                static_cast<int64_t>(std::min<uint64_t>(form.step_index, 6)) + delta, 7));
            return;
        case settings_row::kUseMultiplier:
            if (home) settings.fixed_prices.erase(home->key);
            return;
        case settings_row::kEntranceDistance: {
            // Held between 1 and 12. The saturating sum matters on the way down: 1 - 1 gives 0 and
            // is raised back to 1, where a wrapped sum would jump to 12.
            const uint32_t distance = add_saturating(settings.entrance_distance, delta);
            settings.entrance_distance = std::min(std::max<uint32_t>(distance, 1), kMostDistance);
            return;
        }
        default:
            // A switch flips whichever way the arrow points. Other rows are left alone.
            if (is_switch_row(row)) settings.feature_flags ^= static_cast<uint32_t>(row);
            return;
    }
}

// Applies one typed character to a multiplier, so that the setting follows the text while it is
// being typed. A returned text is a message to show; apart from "Maximum reached.", it means that
// nothing changed.
std::optional<std::string> type_multiplier_char(SettingsForm& form, uint64_t row,
                                                char32_t character) {
    uint32_t* field = multiplier_field(form.settings, row);
    if (field == nullptr) return std::nullopt;
    std::string working = form.entry.value_or(std::string());
    if (character == kBackspace) {
        // Backspace as the first key starts from the stored value with both decimals: 150 becomes
        // "1.50" and then "1.5", which is still 150.
        if (!form.entry) working = fmt::format("{}.{:02}", *field / 100, *field % 100);
        if (!working.empty()) working.pop_back();
        if (working.empty()) {
            // An emptied entry leaves the multiplier at its last value. It is kept as empty text
            // rather than cleared, because without an entry the next Backspace would load the
            // stored value again.
            form.entry = std::string();
            return std::nullopt;
        }
    } else if (character == U'.' || character == U',') {
        // A comma is taken as a point, and a second one is refused.
        if (working.find('.') != std::string::npos) return std::string(not_a_number_message());
        // A leading point becomes "0.", since the parser wants a digit before it.
        if (working.empty()) working = "0";
        working.push_back('.');
    } else if (character >= U'0' && character <= U'9' && working.size() <= 5) {
        // Reached with at most five characters, so the text grows to six at most, enough for
        // "100.00".
        working.push_back(static_cast<char>(character));
    } else {
        return std::string(not_a_number_message());
    }
    // The whole text is parsed again after each character; a third decimal is refused here, before
    // the entry is replaced.
    Result<uint32_t> value = read_typed_multiplier(working);
    if (!value) return value.error();
    const uint32_t limit = multiplier_limit(row);
    // Too large a value is replaced rather than refused: 2 typed as the sale credit is 200 against
    // a limit of 100, so the field becomes 100 and the entry "1".
    if (*value > limit) {
        *field = limit;
        form.entry = std::to_string(limit / 100);
        return std::string(tr("Maximum reached."));
    }
    *field = *value;
    // Keeps the text as typed, so an unfinished "1." is still there for the next digit.
    form.entry = std::move(working);
    return std::nullopt;
}

// Sends a character to the editor of its row; rows without typed text ignore it silently.
std::optional<std::string> type_settings_char(SettingsForm& form, const DirectoryRecords& records,
                                              uint64_t row, char32_t character) {
    switch (row) {
        case settings_row::kEditorKey:
            return type_editor_key(form, character);
        case settings_row::kPriceMultiplier:
        case settings_row::kSaleCredit:
        case settings_row::kFurnitureMultiplier:
            return type_multiplier_char(form, row, character);
        case settings_row::kFixedPrice:
            return type_fixed_price_char(form, records, character);
        default:
            return std::nullopt;
    }
}

// Puts the defaults into the given settings and saves nothing.
void reset_settings_form(Settings& settings) {
    settings.fixed_prices.clear();
    settings.home_price_percent = 100;
    settings.sale_credit_percent = 100;
    settings.furniture_price_percent = 100;
    settings.entrance_distance = 6;
    // A set bit means off, so this turns quick warp off and the other switches on, except the kept
    // ones, which stay as they are.
    settings.feature_flags = (settings.feature_flags & kResetKeptFlags) | feature::kQuickWarp;
    settings.editor_key = 'H';
}

SettingsForm settings_form_from_saved(const DirectoryRecords& records) {
    SettingsForm form;
    // Copies the settings alone, so the chosen home, the step size and the typed entry start
    // afresh with each new form.
    form.settings = records.settings;
    return form;
}

// ---- 4. The page's input -------------------------------------------------------------------

void open_settings_page(DirectoryView& view, const DirectoryRecords& records) {
    // Starts from the saved settings, so edits left from an earlier visit do not come back.
    view.settings = settings_form_from_saved(records);
    view.page = DirectoryPage::Settings;
    show_category(view, 0);
}

DirectoryCommand apply_settings_input(DirectoryView& view, const DirectoryRecords& records,
                                      const DirectoryInput& input) {
    // Returns before the lines below, so moving the pointer neither wipes a message nor ends a
    // half-typed number.
    if (input.kind == InputKind::Hover) return DirectoryCommand{};
    view.message.clear();
    // Any other input ends the entry. The rows share this one text, so keeping it would carry
    // digits typed in one row into the next.
    if (input.kind != InputKind::Type) view.settings.entry.reset();
    switch (input.kind) {
        case InputKind::Click:
            return act_on(view, records, input.action);
        case InputKind::Activate:
            // Activating a category enters its rows, whereas `act_on` would merely select it
            // again.
            if (view.focus.kind == action::kSettingsCategory) {
                focus_first_row(view);
                return DirectoryCommand{};
            }
            return act_on(view, records, view.focus);
        case InputKind::Navigate:
            navigate(view, records, input.dx, input.dy);
            return DirectoryCommand{};
        case InputKind::Step:
            if (input.step != 0) {
                // The size of the step does not matter: one category forward or back, round the
                // ends.
                show_category(view, next_settings_category(view.sub_page, input.step < 0 ? -1 : 1));
            }
            return DirectoryCommand{};
        case InputKind::Back:
            go_back(view, records);
            return DirectoryCommand{};
        case InputKind::NextTab:
            // Leaving this way drops unsaved edits, as going back does.
            leave_for_tab(view, records, static_cast<uint8_t>(ListingTab::ForSale));
            return DirectoryCommand{};
        case InputKind::Type: {
            // With the focus on a button, a category or the tab bar, typed text changes nothing.
            if (!focused_row_position(view)) return DirectoryCommand{};
            if (std::optional<std::string> message =
                    type_settings_char(view.settings, records, view.focus.index,
                                       static_cast<char32_t>(input.code_point))) {
                // `message` was cleared above, so an accepted character leaves no old refusal on
                // the page.
                view.message = std::move(*message);
            }
            return DirectoryCommand{};
        }
        default:
            return DirectoryCommand{};
    }
}

}  // namespace marrowick
