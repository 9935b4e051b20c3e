/*
 * Reads a tab-separated table of labels into a map and puts it in one process-wide table. The text
 * is parsed into a local map first, row by row through a callback, and a bad row fails the whole
 * parse. The shared map is replaced only after a full parse, under its exclusive lock.
 */
#include "styling/set_labels.hpp"

#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>

#include <fmt/format.h>

#include "lib/folders.hpp"
#include "lib/game_image.hpp"
#include "lib/optional_table.hpp"
#include "lib/text.hpp"

namespace marrowick {
namespace {

constexpr std::string_view kFileName = "set-labels.tsv";
constexpr std::string_view kHeader = "# marrowick set labels 1";
constexpr TableRules kTableRules{TableHeader{kHeader, true}, TextLines::Rule::LineFeedPieces};

struct SetLabelsTable {
    std::shared_mutex lock;
    SetLabels map;
};

SetLabelsTable& set_labels_table() {
    static auto* table = new SetLabelsTable();
    return *table;
}

// An interior id or a set hash: trimmed, every leading "0x" dropped, then hexadecimal digits.
std::optional<uint32_t> parse_id_column(std::string_view column) {
    std::string_view digits = trim(column);
    // The loop takes repeated prefixes, so 0x0x1F reads as 1F; an upper-case 0X is not dropped.
    while (digits.starts_with("0x"))
        digits.remove_prefix(2);
    return parse_hex<uint32_t>(digits);
}

}  // namespace

Result<SetLabels> parse_set_labels_text(std::string_view text) {
    SetLabels labels;
    Status read = read_table_rows(text, kTableRules, [&](std::string_view line) -> Status {
        const std::vector<std::string_view> columns = split(line, '\t');
        std::optional<uint32_t> interior, set;
        if (columns.size() >= 4) {
            interior = parse_id_column(columns[0]);
            set = parse_id_column(columns[1]);
        }
        // A row with fewer than four columns leaves both ids empty, so it fails here with the same
        // text as a bad id.
        if (!interior || !set) {
            return failf("not an interior, a set, entities and a label");
        }
        SetLabel entry{std::string(trim(columns[3])),
                       columns.size() >= 5 && trim(columns[4]) == "typed"};
        auto [place, added] = labels.try_emplace({*interior, *set}, entry);
        // try_emplace copies the entry only when the pair is new, so the entry is still whole
        // here. With rows typed A, untyped B and typed C for one pair, A stays after B, and C then
        // takes its place.
        if (!added && (entry.typed || !place->second.typed)) place->second = std::move(entry);
        return {};
    });
    if (!read) return fail(read.error());
    return labels;
}

Result<std::string> load_set_labels(const std::string& tables_folder, uint64_t image_base) {
    styling_game_image().set(image_base);
    auto text = read_optional_table(join_path(tables_folder, kFileName), TableText::Utf8);
    if (!text) return fail(text.error());
    SetLabels labels;
    if (*text) {
        auto parsed = parse_set_labels_text(**text);
        if (!parsed) return failf("{}: {}", kFileName, parsed.error());
        labels = std::move(*parsed);
    }
    std::set<uint32_t> interiors;
    size_t typed = 0;
    for (const auto& [pair, entry] : labels) {
        interiors.insert(pair.first);
        if (entry.typed) ++typed;
    }
    // Counted before the map is moved away below.
    const size_t count = labels.size();
    {
        SetLabelsTable& table = set_labels_table();
        std::unique_lock lock(table.lock);
        table.map = std::move(labels);
    }
    return fmt::format("{} set labels for {} interiors, {} of them typed", count, interiors.size(),
                       typed);
}

}  // namespace marrowick
