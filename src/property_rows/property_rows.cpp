/*
 * Turns tab-separated text into Property rows under a rule chosen by the header. The rule fixes
 * which kinds and items are allowed, what source the rows carry and whether names are checked
 * here. Each data line goes through one row parser, whose failure becomes the failure of the whole
 * text. Home packs take the same path with a rule of their own and no expected header.
 */
#include "property_rows/property_rows.hpp"

#include <optional>

#include "lib/folders.hpp"
#include "lib/numbers.hpp"
#include "lib/optional_table.hpp"
#include "lib/text.hpp"

namespace marrowick {
namespace {

// What a file's header makes of its rows.
struct RowRule {
    PropertySource source;
    bool (*kind_and_item_allowed)(uint32_t kind, uint32_t item);
    // Homes that land in marrowick-owned.tsv under their name: a blank name or one with a
    // control character would make that file unreadable.
    bool names_checked;
};

bool any_kind_and_item(uint32_t, uint32_t) {
    return true;
}

bool home_kind_and_item(uint32_t kind, uint32_t item) {
    return kind == 5 && item == 0;
}

bool garage_kind_and_item(uint32_t kind, uint32_t item) {
    return kind == 4 && item != 0 && item != 0xFFFFFFFF;
}

constexpr RowRule kPlaces{PropertySource::Place, any_kind_and_item, false};
constexpr RowRule kHomes{PropertySource::Home, home_kind_and_item, true};
constexpr RowRule kPackHomes{PropertySource::Home, home_kind_and_item, false};
constexpr RowRule kGarages{PropertySource::Garage, garage_kind_and_item, false};

// A header that is neither of these two is not refused here; it gets the catalogue rule, the
// loosest one. A new file type therefore needs its own case.
const RowRule& rule_of(std::string_view header) {
    if (header == kListingsHeader) return kHomes;
    if (header == kSafehousesHeader) return kGarages;
    return kPlaces;
}

std::optional<uint32_t> parse_hex_column(std::string_view text) {
    auto value = parse_hex_digits(text, 8);
    if (!value) return std::nullopt;
    return static_cast<uint32_t>(*value);
}

// The row of one data line, or the detail of its first bad field.
Result<Property> parse_row(std::string_view line, const RowRule& rule) {
    const std::vector<std::string_view> fields = split(line, '\t');
    if (fields.size() != 8) return fail("not eight columns");
    auto item = parse_hex_column(fields[2]);
    if (!item) return fail("item");
    auto kind = parse_decimal<uint32_t>(fields[1]);
    if (!kind) return fail("kind");
    // The order of the checks decides which detail is reported: a row with both a wrong kind and
    // an unreadable key fails for its kind.
    if (!rule.kind_and_item_allowed(*kind, *item)) return fail("wrong property kind or item");
    auto key = parse_hex_column(fields[0]);
    if (!key) return fail("key");
    auto x = parse_finite_float(fields[3]);
    auto y = x ? parse_finite_float(fields[4]) : std::nullopt;
    // Each coordinate is parsed only if the one before it was good, so testing z alone covers all
    // three and makes the reads of x and y below valid.
    auto z = y ? parse_finite_float(fields[5]) : std::nullopt;
    if (!z) return fail("position");
    std::optional<uint32_t> price;
    // An empty column means no price, which differs from a written 0: that is kept as a price of 0
    // dollars. For pack homes, has_sale_price later refuses both.
    if (!fields[6].empty()) {
        price = parse_decimal<uint32_t>(fields[6]);
        if (!price) return fail("price");
    }
    if (rule.names_checked && (is_blank(fields[7]) || has_control_character(fields[7]))) {
        return fail("name");
    }

    Property row;
    row.name = std::string(fields[7]);
    row.price = price;
    row.source = rule.source;
    // The 5 that a home has in its file is only a format check and is stored as 0; a garage keeps
    // its 4 and a place whatever it gave.
    row.kind = rule.source == PropertySource::Home ? 0 : *kind;
    row.key = *key;
    row.item = *item;
    row.x = *x;
    row.y = *y;
    row.z = *z;
    return row;
}

// The rows of a text whose first line is the header (or, with none, is passed over unread); a
// line of white space alone is a row, and a bad one.
Result<std::vector<Property>> parse_rows(std::string_view text,
                                         std::optional<std::string_view> header,
                                         const RowRule& rule) {
    std::optional<TableHeader> first_line;
    if (header) first_line = TableHeader{*header, true};
    const TableRules rules{first_line, TextLines::Rule::Lines, SkippedLines::EmptyOrComment};
    std::vector<Property> rows;
    Status read = read_table_rows(text, rules, [&](std::string_view line) -> Status {
        auto row = parse_row(line, rule);
        if (!row) return fail(row.error());
        rows.push_back(std::move(*row));
        return {};
    });
    // Rows gathered before the failure are dropped with the local vector, so the caller gets all
    // rows or none.
    if (!read) return fail(read.error());
    return rows;
}

}  // namespace

// The header serves twice, as the first line expected in the text and as the key to the row rule,
// so the two cannot disagree.
Result<std::vector<Property>> parse_property_rows(std::string_view text, std::string_view header) {
    return parse_rows(text, header, rule_of(header));
}

// No header is passed because a pack's first line varies with its id and revision; parse_home_pack
// has checked it before calling this.
Result<std::vector<Property>> parse_pack_rows(std::string_view text) {
    return parse_rows(text, std::nullopt, kPackHomes);
}

Result<std::vector<Property>> read_property_file(const std::string& folder,
                                                 std::string_view file_name,
                                                 std::string_view header) {
    return load_optional_table(
        join_path(folder, file_name), TableText::Utf8, file_name,
        [&](std::string_view text) { return parse_property_rows(text, header); });
}

}  // namespace marrowick
