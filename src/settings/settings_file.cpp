/*
 * Reads and writes the settings text: a header, one line of values, rows of key and number, and an
 * end line. Settings that the values line cannot hold travel as rows under reserved keys, among
 * the fixed prices. Reading is strict and yields a whole record or nothing, and writing picks the
 * older format when it can express the record. A save relies on both directions: it parses its own
 * text back before it touches the disk, then compares the file with the settings the caller
 * started from.
 */
#include "settings/settings_file.hpp"

#include <fmt/format.h>

#include "language/translations.hpp"
#include "lib/files.hpp"
#include "lib/state_files.hpp"
#include "lib/text.hpp"

namespace marrowick {
namespace {

constexpr std::string_view kHeader1 = "# marrowick settings 1";
constexpr std::string_view kHeader2 = "# marrowick settings 2";
constexpr std::string_view kEndLine = "# end\n";
constexpr std::string_view kEditorKeys = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// Rows with these keys carry settings instead of fixed prices.
constexpr uint32_t kGaragesRow = 0x0;
constexpr uint32_t kFurniturePricesRow = 0xf01;
constexpr uint32_t kFurniturePercentRow = 0xf02;
constexpr uint32_t kLampsRow = 0xf03;
constexpr uint32_t kLampControlsRow = 0xf04;
constexpr uint32_t kIgnoredRow = 0xf07;
constexpr uint32_t kGaragesRowValue = 8192;

// The flags that the values line can carry: the low 11 bits in version 1, the low 13 in version 2.
// Garages, lamps, lamp controls and furniture prices lie above both and need rows.
constexpr uint32_t kVersion1Flags = 0x7FF;
constexpr uint32_t kValuesLineFlags = 0x1FFF;
constexpr uint32_t kMaxPrice = 2147483647;

// Moves the reserved rows into their settings; false on a value that a row does not allow.
bool apply_reserved_row(Settings& settings, uint32_t key, uint32_t value) {
    switch (key) {
        case kGaragesRow:
            if (value != kGaragesRowValue) return false;
            settings.feature_flags |= feature::kGarages;
            return true;
        case kFurniturePricesRow:
            if (value > 1) return false;
            // A 1 is accepted and changes nothing, as the flag is clear unless a row sets it.
            if (value == 0) settings.feature_flags |= feature::kFurniturePrices;
            return true;
        case kFurniturePercentRow:
            // 100 is refused because it is the default, which the writer expresses by leaving the
            // row out.
            if (value > 10000 || value == 100) return false;
            settings.furniture_price_percent = value;
            return true;
        case kLampsRow:
            if (value != 0) return false;
            settings.feature_flags |= feature::kLamps;
            return true;
        case kLampControlsRow:
            if (value != 0) return false;
            settings.feature_flags |= feature::kLampControls;
            return true;
        case kIgnoredRow:
            // Accepted with whatever value passed the price limit and then dropped, so the next
            // save writes no such row.
            return true;
        default:
            settings.fixed_prices[key] = value;
            return true;
    }
}

}  // namespace

std::optional<Settings> parse_settings_lines(std::string_view text) {
    if (!text.ends_with(kEndLine)) return std::nullopt;
    text.remove_suffix(kEndLine.size());
    // "# end" is a line of its own, not the tail of the last row.
    if (!text.empty() && !text.ends_with('\n')) return std::nullopt;
    std::vector<std::string_view> lines = split_lines(text);
    if (lines.size() < 2) return std::nullopt;

    int version;
    if (lines[0] == kHeader1) {
        version = 1;
    } else if (lines[0] == kHeader2) {
        version = 2;
    } else {
        return std::nullopt;
    }

    std::vector<std::string_view> fields = split(lines[1], '\t');
    // Version 2 adds the editor key as a fifth field; version 1 has no place for it and means 'H'.
    if (fields.size() != (version == 1 ? 4u : 5u)) return std::nullopt;
    auto home = parse_decimal<uint32_t>(fields[0]);
    auto sale = parse_decimal<uint32_t>(fields[1]);
    auto distance = parse_decimal<uint32_t>(fields[2]);
    auto flags = parse_decimal<uint32_t>(fields[3]);
    if (!home || !sale || !distance || !flags) return std::nullopt;
    uint8_t key = 'H';
    if (version == 1) {
        // Version 1 has tighter limits and cannot state the quick warp flag, which is therefore
        // added: flags 0 in the text become 0x1000 in the record.
        if (*home > 500 || *flags >= 0x800) return std::nullopt;
        *flags |= feature::kQuickWarp;
    } else {
        auto key_field = parse_decimal<uint8_t>(fields[4]);
        if (!key_field) return std::nullopt;
        key = *key_field;
    }
    // The key is written as its character code, so 72 stands for 'H'; codes outside the capital
    // letters and digits are refused.
    if (*home > 10000 || kEditorKeys.find(static_cast<char>(key)) == std::string_view::npos ||
        *sale > 100 || *distance < 1 || *distance > 12 || *flags > kValuesLineFlags) {
        return std::nullopt;
    }

    Settings settings;
    settings.home_price_percent = *home;
    settings.sale_credit_percent = *sale;
    settings.entrance_distance = *distance;
    settings.feature_flags = *flags;
    settings.editor_key = key;
    settings.furniture_price_percent = 100;

    // The rows are gathered before any is applied, so that a repeated key is caught for reserved
    // rows as well as for prices.
    std::map<uint32_t, uint32_t> rows;
    for (size_t index = 2; index < lines.size(); ++index) {
        std::string_view line = lines[index];
        size_t tab = line.find('\t');
        if (tab == std::string_view::npos) return std::nullopt;
        auto row_key = parse_eight_hex_digits(line.substr(0, tab));
        auto value = parse_decimal<uint32_t>(line.substr(tab + 1));
        if (!row_key || !value || *value > kMaxPrice) return std::nullopt;
        if (!rows.emplace(*row_key, *value).second) return std::nullopt;
    }
    for (const auto& [row_key, value] : rows) {
        if (!apply_reserved_row(settings, row_key, value)) return std::nullopt;
    }
    return settings;
}

Result<Settings> parse_settings(const std::string& path) {
    return catch_no_memory(kSettingsFileName, [&]() -> Result<Settings> {
        auto read = read_file_if_present(path, FileKind::StateFile);
        if (!read) return fail(name_file_in(kSettingsFileName, read.error()));
        // Only a missing file gives the defaults; one that cannot be read or parsed is a failure,
        // so damaged settings are not silently replaced by defaults.
        if (!*read) return make_default_settings();
        // The parser compares whole lines ending in a plain line feed, so Windows line ends are
        // converted first.
        auto settings = parse_settings_lines(replace_crlf(**read));
        if (!settings) return failf("invalid {}", kSettingsFileName);
        return std::move(*settings);
    });
}

std::string format_settings(const Settings& settings) {
    const uint32_t flags = settings.feature_flags;
    // Version 1 fits only what its reader would restore: quick warp flag set, controller shortcut
    // and garages flags clear, key 'H' and at most 500 percent. The defaults qualify and give the
    // values 100, 100, 6 and 0; setting the controller shortcut flag as well gives version 2 with
    // 100, 100, 6, 6144 and 72.
    const bool version1 = (flags & feature::kQuickWarp) != 0 &&
                          (flags & (feature::kControllerShortcut | feature::kGarages)) == 0 &&
                          settings.editor_key == 'H' && settings.home_price_percent <= 500;
    std::string text(version1 ? kHeader1 : kHeader2);
    text += '\n';
    text += fmt::format("{}\t{}\t{}\t{}", settings.home_price_percent, settings.sale_credit_percent,
                        settings.entrance_distance,
                        flags & (version1 ? kVersion1Flags : kValuesLineFlags));
    if (!version1) text += fmt::format("\t{}", settings.editor_key);
    text += '\n';
    if ((flags & feature::kGarages) != 0) text += fmt::format("00000000\t{}\n", kGaragesRowValue);

    // A copy, into which the reserved rows are merged so that they come out in key order. A fixed
    // price under a reserved key can be overwritten here; the read-back in `save_settings` then
    // finds the difference and refuses the save.
    std::map<uint32_t, uint32_t> rows = settings.fixed_prices;
    if ((flags & feature::kFurniturePrices) != 0) rows[kFurniturePricesRow] = 0;
    if (settings.furniture_price_percent != 100) {
        rows[kFurniturePercentRow] = settings.furniture_price_percent;
    }
    if ((flags & feature::kLamps) != 0) rows[kLampsRow] = 0;
    if ((flags & feature::kLampControls) != 0) rows[kLampControlsRow] = 0;
    for (const auto& [key, value] : rows)
        text += fmt::format("{:08x}\t{}\n", key, value);
    text += kEndLine;
    return text;
}

Status save_settings(const std::string& path, const Settings& old_settings,
                     const Settings& new_settings) {
    const std::string text = format_settings(new_settings);
    // Reading the text back applies the parser's limits to the new settings and proves that
    // nothing is lost: an entrance distance of 13 fails here, before the file is locked or
    // changed.
    auto read_back = parse_settings_lines(text);
    if (!read_back || *read_back != new_settings) return fail(std::string(tr("Invalid settings")));

    // Held from the read to the rename, so that two games saving at once never lose one's
    // settings unseen.
    auto lock = lock_state_file(path);
    if (!lock) return fail(tr_format("Cannot save settings: {}", lock.error()));
    auto on_disk = parse_settings(path);
    if (!on_disk) return fail(on_disk.error());
    // Records are compared, not bytes, so a file in the other version or with other line ends
    // still matches if its settings are equal. A missing file counts as the defaults.
    if (*on_disk != old_settings) {
        return fail(std::string(tr("Settings changed on disk. Restart to reload.")));
    }

    Status written = write_file_atomically(path, text);
    if (!written) return fail(tr_format("Cannot save settings: {}", written.error()));
    return {};
}

}  // namespace marrowick
