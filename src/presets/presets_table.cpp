/*
 * Parses the table of looks into checked rows and answers queries on them for the tick, which
 * gives looks, and for the sale of a home, which takes them back. Loading builds the whole list in
 * a local vector and moves it into the shared table only when each row has passed, so a reader
 * sees the old list or the new one. `find_place_presets` takes the table's lock itself, while
 * `find_governed_sets` works on rows handed to it and takes none.
 */
#include "presets/presets_table.hpp"

#include <algorithm>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "lib/folders.hpp"
#include "lib/optional_table.hpp"
#include "lib/text.hpp"

namespace marrowick {
namespace {

constexpr std::string_view kFileName = "presets.tsv";
constexpr std::string_view kHeader = "# marrowick presets 1";
constexpr TableRules kTableRules{TableHeader{kHeader, true}, TextLines::Rule::LineFeedPieces};
constexpr size_t kColumns = 5;

// Strips the prefix before the hex digits are read, so 0x1f and 1f give the same interior; the
// hashes of the set lists get no such stripping here.
std::optional<uint32_t> parse_interior(std::string_view text) {
    while (text.starts_with("0x"))
        text.remove_prefix(2);
    return parse_hex<uint32_t>(text);
}

// "-" for none, else hashes between commas, each trimmed; an empty item is no list.
std::optional<std::vector<uint32_t>> parse_set_list(std::string_view text) {
    std::vector<uint32_t> hashes;
    if (text == "-") return hashes;
    for (std::string_view item : split(text, ',')) {
        auto hash = parse_hex<uint32_t>(trim(item));
        if (!hash) return std::nullopt;
        hashes.push_back(*hash);
    }
    return hashes;
}

bool holds_white_space(std::string_view text) {
    size_t at = 0;
    while (at < text.size()) {
        if (is_unicode_space(next_code_point(text, at))) return true;
    }
    return false;
}

}  // namespace

// Allocated once and not destroyed, so a thread still running at exit can use the table and its
// lock.
PresetsTable& presets_table() {
    static auto* table = new PresetsTable();
    return *table;
}

OnceCell<uint64_t>& presets_game_image() {
    static auto* cell = new OnceCell<uint64_t>();
    return *cell;
}

Result<std::vector<Preset>> parse_presets_text(std::string_view text) {
    std::vector<Preset> rows;
    // Holds views into `text`, not into `rows`, whose strings may move as the vector grows.
    std::set<std::pair<PropertyKey, std::string_view>> named;
    Status read = read_table_rows(text, kTableRules, [&](std::string_view line) -> Status {
        const std::vector<std::string_view> columns = split(line, '\t');
        std::optional<uint32_t> key;
        std::optional<uint32_t> interior;
        std::optional<std::vector<uint32_t>> on;
        std::optional<std::vector<uint32_t>> off;
        // A row with too few columns leaves all four values empty and fails in the check below;
        // columns past the fifth are ignored.
        if (columns.size() >= kColumns) {
            key = parse_hex<uint32_t>(trim(columns[0]));
            interior = parse_interior(trim(columns[1]));
            on = parse_set_list(trim(columns[3]));
            off = parse_set_list(trim(columns[4]));
        }
        if (!key || !interior || !on || !off) {
            return failf("not a key, an interior, a name, the sets on and the sets off");
        }
        const std::string_view name = trim(columns[2]);
        if (name.empty() || holds_white_space(name)) {
            return failf("a preset's name is one word");
        }
        // A set in both lists would differ from the look whatever its state, so `find_switches`
        // would ask for a switch at each pass.
        for (uint32_t hash : *off) {
            if (std::find(on->begin(), on->end(), hash) != on->end()) {
                return failf("set {:08x} is both on and off", hash);
            }
        }
        // The interior is not part of the pair: callers look a row up by place and name alone and
        // take the first match.
        if (!named.emplace(*key, name).second) {
            return failf("{} is named twice for place {:08x}", name, *key);
        }
        rows.push_back({std::string(name), std::move(*on), std::move(*off), *key, *interior});
        return {};
    });
    if (!read) return fail(read.error());
    return rows;
}

Result<std::string> load_presets_table(const std::string& tables_folder, uint64_t image_base) {
    // Set before the read, so a failed load still leaves it set; `presets_tick` then stops at the
    // empty table.
    presets_game_image().set(image_base);
    auto text = read_optional_table(join_path(tables_folder, kFileName), TableText::Utf8);
    if (!text) return fail(text.error());
    std::vector<Preset> rows;
    if (*text) {
        auto parsed = parse_presets_text(**text);
        if (!parsed) return failf("{}: {}", kFileName, parsed.error());
        rows = std::move(*parsed);
    }
    std::set<PropertyKey> places;
    for (const Preset& row : rows)
        places.insert(row.key);
    // Counted before the move below empties `rows`.
    const std::string summary = fmt::format("{} presets for {} places", rows.size(), places.size());
    {
        PresetsTable& table = presets_table();
        std::unique_lock lock(table.lock);
        table.rows = std::move(rows);
    }
    return summary;
}

std::vector<Preset> find_place_presets(PropertyKey key) {
    PresetsTable& table = presets_table();
    std::shared_lock lock(table.lock);
    std::vector<Preset> found;
    for (const Preset& row : table.rows) {
        if (row.key == key) found.push_back(row);
    }
    return found;
}

// The tick calls this with the table's shared lock already held, and locking it again on the same
// thread would be undefined. Looks with on {5, 9} and off {9, 2} give {2, 5, 9}.
std::vector<uint32_t> find_governed_sets(std::span<const Preset> rows, PropertyKey key,
                                         uint32_t interior) {
    std::vector<uint32_t> sets;
    for (const Preset& row : rows) {
        if (row.key != key || row.interior != interior) continue;
        sets.insert(sets.end(), row.sets_on.begin(), row.sets_on.end());
        sets.insert(sets.end(), row.sets_off.begin(), row.sets_off.end());
    }
    // `std::unique` drops only neighbouring repeats, hence the sort first.
    std::sort(sets.begin(), sets.end());
    sets.erase(std::unique(sets.begin(), sets.end()), sets.end());
    return sets;
}

// {0x1f, 0xabc} gives "0000001f 00000abc".
std::string format_set_list(std::span<const uint32_t> hashes) {
    if (hashes.empty()) return "none";
    std::string text;
    for (uint32_t hash : hashes) {
        if (!text.empty()) text += ' ';
        text += fmt::format("{:08x}", hash);
    }
    return text;
}

}  // namespace marrowick
