/*
 * Reads the changes that looks make to single pieces (hide, move or add) from a tab-separated file
 * into one locked table. Each row passes through `parse_piece_row`, which reads the columns common
 * to all rows and leaves the rest to `parse_action`. The table is replaced only after the whole
 * text has parsed, so a failed load leaves the earlier rows in place.
 */
#include "placing/pieces_table.hpp"

#include <mutex>
#include <optional>

#include <fmt/format.h>

#include "lib/folders.hpp"
#include "lib/numbers.hpp"
#include "lib/optional_table.hpp"
#include "lib/text.hpp"

namespace marrowick {
namespace {

constexpr std::string_view kFileName = "pieces.tsv";
constexpr std::string_view kHeader = "# marrowick pieces 1";
constexpr TableRules kTableRules{TableHeader{kHeader, true}, TextLines::Rule::LineFeedPieces};
// Least column counts for each action word. The first eight columns are shared: key, look, set,
// model, x, y, z and the word itself. A move adds an offset of three numbers and two headings, 8 +
// 3 + 2 = 13; an add needs one heading, 8 + 1 = 9, and may have a tint after it.
constexpr size_t kHideColumns = 8;
constexpr size_t kAddColumns = 9;
constexpr size_t kMoveColumns = 13;

std::optional<Vector3> parse_point(std::string_view x, std::string_view y, std::string_view z) {
    auto px = parse_finite_float(x);
    auto py = parse_finite_float(y);
    auto pz = parse_finite_float(z);
    if (!px || !py || !pz) return std::nullopt;
    return Vector3{*px, *py, *pz};
}

// Indexes the word column unchecked, so the caller must have made sure of at least eight columns.
// None stands for an unknown word, too few columns or an unreadable number.
std::optional<PieceAction> parse_action(const std::vector<std::string_view>& columns) {
    const std::string_view word = columns[7];
    if (word == "hide") return PieceHide{};
    if (word == "move") {
        if (columns.size() < kMoveColumns) return std::nullopt;
        auto offset = parse_point(columns[8], columns[9], columns[10]);
        auto built_heading = parse_finite_float(columns[11]);
        auto heading = parse_finite_float(columns[12]);
        if (!offset || !built_heading || !heading) return std::nullopt;
        return PieceMove{*offset, *built_heading, *heading};
    }
    if (word == "add") {
        if (columns.size() < kAddColumns) return std::nullopt;
        auto heading = parse_finite_float(columns[8]);
        // Starts as a present 0, so a row of nine columns gets tint 0, while a tenth column that
        // does not parse turns it to none and refuses the row.
        std::optional<uint32_t> tint = 0;
        if (columns.size() > kAddColumns) tint = parse_decimal<uint32_t>(columns[9]);
        if (!heading || !tint) return std::nullopt;
        return PieceAdd{*heading, *tint};
    }
    return std::nullopt;
}

std::optional<PresetPiece> parse_piece_row(const std::vector<std::string_view>& columns) {
    // Must come before any indexing: columns 0 to 7 are read below and in `parse_action`.
    if (columns.size() < kHideColumns) return std::nullopt;
    auto key = parse_hex<uint32_t>(columns[0]);
    auto set = parse_hex<uint32_t>(columns[2]);
    auto model = parse_hex<uint64_t>(columns[3]);
    auto at = parse_point(columns[4], columns[5], columns[6]);
    if (!key || !set || !model || !at) return std::nullopt;
    auto action = parse_action(columns);
    if (!action) return std::nullopt;
    return PresetPiece{*key, std::string(columns[1]), PieceChange{*action, *model, *set, *at}};
}

}  // namespace

PiecesTable& pieces_table() {
    static auto* table = new PiecesTable();
    return *table;
}

Result<std::vector<PresetPiece>> parse_pieces_text(std::string_view text) {
    std::vector<PresetPiece> rows;
    Status read = read_table_rows(text, kTableRules, [&](std::string_view line) -> Status {
        auto piece = parse_piece_row(split(line, '\t'));
        if (!piece) {
            return failf("not a key, a look, a set, a model, x y z and hide or move");
        }
        rows.push_back(std::move(*piece));
        return {};
    });
    // Rows gathered before the failure are dropped with the local list, so callers get all rows or
    // none.
    if (!read) return fail(read.error());
    return rows;
}

Result<std::string> load_pieces_table(const std::string& tables_folder) {
    auto text = read_optional_table(join_path(tables_folder, kFileName), TableText::Utf8);
    if (!text) return fail(text.error());
    std::vector<PresetPiece> rows;
    if (*text) {
        auto parsed = parse_pieces_text(**text);
        if (!parsed) return failf("{}: {}", kFileName, parsed.error());
        rows = std::move(*parsed);
    }
    const size_t count = rows.size();
    {
        PiecesTable& table = pieces_table();
        // Taken only for the swap; reading and parsing the file are done by now and hold up no
        // other user of the table.
        std::unique_lock lock(table.lock);
        table.rows = std::move(rows);
    }
    return fmt::format("{} pieces changed by looks", count);
}

}  // namespace marrowick
