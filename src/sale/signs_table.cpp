/*
 * Keeps the custom sign positions in one shared map by key and answers where a home's sign stands:
 * at its row if it has one, else at a spot worked out from its entrance. A load parses the whole
 * text first and only then puts the finished map in place under the write lock, so a lookup meets
 * the old rows or the new ones, not a mixture. Lookups hold the read lock just long enough to copy
 * a row out.
 */
#include "sale/signs_table.hpp"

#include <cmath>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "catalogue/catalogue.hpp"
#include "lib/files.hpp"
#include "lib/folders.hpp"
#include "lib/numbers.hpp"
#include "lib/text.hpp"
#include "props/offer_filter.hpp"

namespace marrowick {
namespace {

constexpr std::string_view kFileName = "signs.tsv";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr float kLargestCoordinate = 100000.0f;

struct SignsTable {
    std::shared_mutex lock;
    // By key: a table holds at most one row per key.
    std::unordered_map<PropertyKey, SaleSign> rows;
};

// Built at first use and never destroyed, so a thread still running while the process exits finds
// the lock and the rows alive.
SignsTable& signs_table() {
    static auto* table = new SignsTable();
    return *table;
}

bool is_skipped(std::string_view line) {
    return trim(line).empty() || line.starts_with('#');
}

std::optional<float> coordinate(std::string_view field) {
    auto value = parse_float_text(field);
    // The finite test is what stops NaN: an ordered comparison with NaN is false, so the size test
    // alone would let it through. Exactly 100000 passes, on either side of zero.
    if (!value || !std::isfinite(*value) || std::fabs(*value) > kLargestCoordinate) {
        return std::nullopt;
    }
    return value;
}

// Five fields, none trimmed: the key in hexadecimal, x, y, z and the heading in degrees.
std::optional<SaleSign> parse_sign_row(std::string_view line) {
    const std::vector<std::string_view> fields = split(line, '\t');
    if (fields.size() != 5) return std::nullopt;
    auto key = parse_hex<PropertyKey>(fields[0]);
    auto x = coordinate(fields[1]);
    auto y = coordinate(fields[2]);
    auto z = coordinate(fields[3]);
    auto heading = parse_float_text(fields[4]);
    // Written so that a NaN fails too.
    if (!key || !x || !y || !z || !heading || !(*heading >= 0.0f && *heading < 360.0f)) {
        return std::nullopt;
    }
    return SaleSign{*key, *x, *y, *z, *heading};
}

}  // namespace

Result<std::vector<SaleSign>> parse_signs_table(std::string_view text) {
    // A mark left in front would make the first line differ from the header; repeated marks go
    // too.
    while (text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());
    std::vector<SaleSign> rows;
    std::unordered_set<PropertyKey> keys;  // a set: a long table is read in one pass
    size_t number = 0;
    for (std::string_view line : line_feed_pieces_of(text)) {
        if (++number == 1) {
            if (line != kSignsHeader) return fail("missing signs header");
            continue;
        }
        if (is_skipped(line)) continue;
        auto row = parse_sign_row(line);
        if (!row) return failf("invalid sign at line {}", number);
        if (!keys.insert(row->key).second) return failf("duplicate sign for {:08x}", row->key);
        rows.push_back(*row);
    }
    return rows;
}

Result<std::string> load_signs_table(const std::string& tables_folder) {
    auto bytes = read_file_if_present(join_path(tables_folder, kFileName), FileKind::Table);
    if (!bytes) return fail(bytes.error());
    std::vector<SaleSign> rows;
    if (*bytes) {
        auto parsed = parse_signs_table(**bytes);
        if (!parsed) return fail(parsed.error());
        rows = std::move(*parsed);
    }
    const size_t count = rows.size();
    {
        SignsTable& table = signs_table();
        // Built before the lock is taken, so that readers don't wait for the copying.
        std::unordered_map<PropertyKey, SaleSign> by_key;
        by_key.reserve(rows.size());
        for (const SaleSign& row : rows)
            by_key.emplace(row.key, row);
        std::unique_lock lock(table.lock);
        table.rows = std::move(by_key);
    }
    // Comes after the new rows are in and the lock is released, so whoever reacts to the change
    // looks up the new signs.
    mark_properties_changed();
    return fmt::format("{} custom sign positions", count);
}

std::optional<SaleSign> sale_sign_position(const Property& property) {
    if (property.source != PropertySource::Home) return std::nullopt;
    {
        SignsTable& table = signs_table();
        std::shared_lock lock(table.lock);
        if (auto found = table.rows.find(property.key); found != table.rows.end()) {
            return found->second;
        }
    }
    // Heading 0 puts the sign's front point 0.655 m up x again, level with the entrance: a home at
    // x 10, z 30 gets its sign at x 9.345, z 29.1, and the front point at x 10, z 30.06.
    return SaleSign{property.key, property.x - 0.655f, property.y, property.z - 0.9f, 0.0f};
}

bool is_for_sale_here(const Property& property, const OwnedKeys& owned) {
    return is_home_on_offer(property, {}) && !owned.contains(property.key);
}

}  // namespace marrowick
