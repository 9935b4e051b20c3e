// The Settings page's model: its seven categories and their rows with the rows' texts and value
// texts, the changes that steps and typed characters make to the page's form (a private copy of
// the settings that only the save command hands to `apply_settings`), the price a home would be
// listed for, the defaults of "Reset all", and the page's branch of the directory's input
// handling (navigation, clicks and typing), whose only command is the save.
//
// A row is named by a 32-bit id: an id of at most 0x10000 is one bit of the flag word (a switch
// row), 0x10001 to 0x10009 are the value rows.
//
// Sections:
//   1. Categories and rows
//   2. Value texts and listed prices
//   3. Changing the form: steps, typing, Reset all
//   4. The page's input
//
// Threads: any thread (computation on a view and the records; nothing calls a native).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "listings/directory_controls.hpp"
#include "listings/directory_records.hpp"
#include "listings/directory_view.hpp"
#include "settings/settings.hpp"

namespace marrowick {

// ---- 1. Categories and rows --------------------------------------------------------------------

namespace settings_row {
inline constexpr uint64_t kEditorKey = 0x10001;
inline constexpr uint64_t kPriceMultiplier = 0x10002;
inline constexpr uint64_t kSaleCredit = 0x10003;
inline constexpr uint64_t kFurnitureMultiplier = 0x10004;
inline constexpr uint64_t kProperty = 0x10005;
inline constexpr uint64_t kFixedPrice = 0x10006;
inline constexpr uint64_t kAdjustmentStep = 0x10007;
inline constexpr uint64_t kUseMultiplier = 0x10008;
inline constexpr uint64_t kEntranceDistance = 0x10009;
}  // namespace settings_row

inline constexpr uint8_t kSettingsCategories = 7;

// The translated title of a category; a number above 6 gives "Economy".
std::string_view settings_category_title(uint8_t category);
// (category + delta) modulo 7, never negative.
uint8_t next_settings_category(uint8_t category, int64_t delta);
// The rows of a category in their order; a number above 6 gives none.
std::span<const uint64_t> settings_category_rows(uint8_t category);

// A switch row: one bit of the flag word.
bool is_switch_row(uint64_t row);

struct SettingsRowText {
    std::string_view label;
    std::string_view help;
};
// The row's label and help text, translated; empty for an id that is no row.
SettingsRowText settings_row_text(uint64_t row);

// The adjustment steps of the fixed price in dollars, by the form's step index.
inline constexpr uint32_t kPriceSteps[] = {1, 100, 500, 1000, 5000, 10000, 50000};

// ---- 2. Value texts and listed prices ----------------------------------------------------------

// The home that the form's index chooses among the priced homes, or none.
const PricedHome* chosen_priced_home(const SettingsForm& form, const DirectoryRecords& records);

// The text of the row's value box.
std::string settings_row_value_text(const SettingsForm& form, const DirectoryRecords& records,
                                    uint64_t row);
// "x{}|" with the typed entry on a multiplier row while an entry exists; otherwise none.
std::optional<std::string> multiplier_entry_text(const std::optional<std::string>& entry,
                                                 uint64_t row);

// The price a home would be listed for under the settings: 0 when homes are free, the fixed
// price, 0 for a free catalogue home, else the catalogue price times the percentage, rounded
// to whole dollars, at least 1 and at most 2147483647.
uint32_t listed_price(const Settings& settings, PropertyKey key, uint32_t catalogue_price);

// Whether the form's settings equal the saved copy of the records.
bool is_settings_form_saved(const SettingsForm& form, const DirectoryRecords& records);

// The directory takes typed text now: on the Settings page with the focus on a typing row of the
// shown category, or on the Residents page's naming step.
bool is_text_entry_active(const DirectoryView& view);

// ---- 3. Changing the form ------------------------------------------------------------------

// One step of the row by delta (-1 or +1): the value rows change within their ranges, the home
// and step choices wrap, "Use multiplier" clears the chosen home's fixed price, a switch flips.
void adjust_settings_row(SettingsForm& form, const DirectoryRecords& records, uint64_t row,
                         int32_t delta);

// One typed character (8 deletes the last) on a multiplier row: none, or the translated message
// of the page. Every message but "Maximum reached." leaves the form as it was.
std::optional<std::string> type_multiplier_char(SettingsForm& form, uint64_t row,
                                                char32_t character);

// One typed character on any row: the multiplier rows, the fixed price of the chosen home and
// the editor key take it; the other rows ignore it.
std::optional<std::string> type_settings_char(SettingsForm& form, const DirectoryRecords& records,
                                              uint64_t row, char32_t character);

// "Reset all": no fixed prices, the percentages 100, 6 m, the key H, and of the flag word only
// the bits 0x80, 0x100, 0x200 and 0x400 kept, with 0x1000 set.
void reset_settings_form(Settings& settings);

// A fresh form from the records' saved copy: the first home, the step $500, no entry.
SettingsForm settings_form_from_saved(const DirectoryRecords& records);

// ---- 4. The page's input -------------------------------------------------------------------

// Opens the Settings page on "Economy" with the focus there and the form the saved copy.
void open_settings_page(DirectoryView& view, const DirectoryRecords& records);

// The Settings branch of the directory's input handling for one input other than a close: the
// view changes, and the save command is the only one answered.
DirectoryCommand apply_settings_input(DirectoryView& view, const DirectoryRecords& records,
                                      const DirectoryInput& input);

}  // namespace marrowick
