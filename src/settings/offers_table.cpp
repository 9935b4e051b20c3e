/*
 * Turns the offers file into a map from key to yes or no, stores it once and answers from it
 * whether a home is offered. The parser takes the whole text or nothing, so one bad row fails the
 * load instead of leaving a partial table. Because the map does not change once stored, lookups
 * read it without a lock.
 */
#include "settings/offers_table.hpp"

#include <optional>
#include <vector>

#include "lib/files.hpp"
#include "lib/folders.hpp"
#include "lib/once_cell.hpp"
#include "lib/text.hpp"
#include "property_rows/property.hpp"

namespace marrowick {
namespace {

constexpr std::string_view kHeader = "# marrowick offers 1";
constexpr std::string_view kEnd = "# end\n";

OnceCell<std::map<uint32_t, bool>> offers;

}  // namespace

std::optional<std::map<uint32_t, bool>> parse_offers(std::string_view raw) {
    const std::string text = replace_crlf(raw);
    if (!text.ends_with(kEnd)) return std::nullopt;
    std::string_view rows = std::string_view(text).substr(0, text.size() - kEnd.size());
    // "# end" begins a line of its own, and every line before it ends with a line feed.
    if (!rows.ends_with('\n')) return std::nullopt;
    rows.remove_suffix(1);
    const std::vector<std::string_view> lines = split(rows, '\n');
    if (lines[0] != kHeader) return std::nullopt;
    std::map<uint32_t, bool> table;
    for (size_t index = 1; index < lines.size(); ++index) {
        const std::string_view line = lines[index];
        // The length is tested first, so the indexing below stays inside the line; a row is ten
        // characters, such as 0000abcd, a tab and 1.
        if (line.size() != 10 || line[8] != '\t' || (line[9] != '0' && line[9] != '1')) {
            return std::nullopt;
        }
        const std::optional<uint32_t> key = parse_eight_hex_digits(line.substr(0, 8));
        // A repeated key is refused even when both rows say the same, since emplace reports that
        // nothing was inserted.
        if (!key || *key == 0 || !table.emplace(*key, line[9] == '1').second) return std::nullopt;
    }
    return table;
}

Status load_offers_table(const std::string& folder) {
    auto text = read_file_if_present(join_path(folder, kOffersFileName), FileKind::StateFile);
    if (!text) return fail(name_file_in(kOffersFileName, text.error()));
    std::map<uint32_t, bool> table;
    if (*text) {
        auto parsed = parse_offers(**text);
        if (!parsed) return failf("invalid {}", kOffersFileName);
        table = std::move(*parsed);
    }
    // The cell takes a value only once, so a second load fails here and the first table stays.
    if (!offers.set(std::move(table))) return fail("offers already loaded");
    return {};
}

bool is_offered(uint32_t key) {
    const std::map<uint32_t, bool>* table = offers.get();
    // Before the load there is no table, and the last line alone decides: all but the withheld
    // home are offered.
    if (table != nullptr) {
        if (key == kSpecialPropertyKey) return true;
        if (auto found = table->find(key); found != table->end()) return found->second;
    }
    return key != kWithheldHomeKey;
}

}  // namespace marrowick
