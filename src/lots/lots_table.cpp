/*
 * Reads the lot rows from a tab-separated table, keeps them in one process-wide list and gathers
 * the rows of one property on request. Loading parses the whole text before it swaps the list in
 * under the exclusive lock, and readers copy what they need under the shared lock. Callers
 * therefore hold their own entries and can run geometry on them without the lock. Until a load
 * succeeds, lookups find no rows.
 */
#include "lots/lots_table.hpp"

#include <mutex>
#include <optional>

#include <fmt/format.h>

#include "lib/folders.hpp"
#include "lib/numbers.hpp"
#include "lib/optional_table.hpp"
#include "lib/text.hpp"

namespace marrowick {
namespace {

constexpr std::string_view kFileName = "lots.tsv";
constexpr std::string_view kHeader = "# marrowick lots 1";
constexpr TableRules kRules{TableHeader{kHeader}, TextLines::Rule::LineFeedPieces};
constexpr std::string_view kNotAPointRow =
    "not a place key, `room`, `corner` or `neighbourhood`, and x y z";
constexpr std::string_view kNotAKey = "not a place key";

// Key Lento's room when lots.tsv names none.
constexpr Vector3 kSpecialPropertyRoom{-2353.32f, -5531.1f, 7.0f};

// The key is read as it stands, without trimming.
std::optional<PropertyKey> lot_key(std::string_view field) {
    return parse_hex<PropertyKey>(field);
}

std::optional<float> lot_number(std::string_view field) {
    return parse_finite_float(trim(field));
}

Result<LotRow> parse_stay_or_away_row(const std::vector<std::string_view>& fields) {
    auto key = lot_key(fields[0]);
    if (!key) return fail(std::string(kNotAKey));
    const std::string_view word = trim(fields[2]);
    if (word != "stay" && word != "away") {
        return failf("its {} neither `stay` nor are `away`", fields[1]);
    }
    LotRow row;
    row.key = *key;
    // Relies on the caller having matched the field to `cars` or `people`; any other word would
    // become a People row here.
    row.kind = fields[1] == "cars" ? LotRowKind::Cars : LotRowKind::People;
    row.stays = word == "stay";
    return row;
}

Result<LotRow> parse_point_row(const std::vector<std::string_view>& fields) {
    if (fields.size() < 5) return fail(std::string(kNotAPointRow));
    auto key = lot_key(fields[0]);
    if (!key) return fail(std::string(kNotAKey));
    auto x = lot_number(fields[2]);
    auto y = lot_number(fields[3]);
    auto z = lot_number(fields[4]);
    if (!x || !y || !z) return fail("position");
    LotRow row;
    row.key = *key;
    row.at = {*x, *y, *z};
    // The kind must match exactly, without trimming, while the coordinates may have blanks around
    // them.
    if (fields[1] == "room") {
        row.kind = LotRowKind::Room;
    } else if (fields[1] == "corner") {
        row.kind = LotRowKind::Corner;
    } else if (fields[1] == "neighbourhood") {
        row.kind = LotRowKind::Neighbourhood;
    } else {
        return fail("neither `room`, `corner` nor `neighbourhood`");
    }
    return row;
}

Result<LotRow> parse_lot_row(std::string_view line) {
    const std::vector<std::string_view> fields = split(line, '\t');
    // Three fields are enough for a `cars` or `people` row, whose word is the third; a point row
    // needs five and checks that itself. Fields past those are ignored.
    if (fields.size() < 3) return fail(std::string(kNotAPointRow));
    if (fields[1] == "cars" || fields[1] == "people") return parse_stay_or_away_row(fields);
    return parse_point_row(fields);
}

}  // namespace

LotsTable& lots_table() {
    // Allocated once and never freed, so the table and its lock stay usable by code that still
    // runs while the process shuts down.
    static auto* table = new LotsTable();
    return *table;
}

Result<std::vector<LotRow>> parse_lots_text(std::string_view text) {
    std::vector<LotRow> rows;
    Status read = read_table_rows(text, kRules, [&](std::string_view line) -> Status {
        auto row = parse_lot_row(line);
        if (!row) return fail(row.error());
        rows.push_back(*row);
        return {};
    });
    // A failure reported by the reader discards the rows gathered so far, so a caller gets the
    // whole table or none of it.
    if (!read) return fail(read.error());
    return rows;
}

Result<std::string> load_lots_table(const std::string& tables_folder) {
    auto rows = load_optional_table(join_path(tables_folder, kFileName), TableText::Bytes,
                                    kFileName, parse_lots_text);
    if (!rows) return fail(rows.error());
    size_t rooms = 0, corners = 0, neighbourhood = 0;
    // Counted before the rows are moved into the table, after which this list no longer holds
    // them.
    for (const LotRow& row : *rows) {
        rooms += row.kind == LotRowKind::Room;
        corners += row.kind == LotRowKind::Corner;
        neighbourhood += row.kind == LotRowKind::Neighbourhood;
    }
    {
        LotsTable& table = lots_table();
        // Held only for the swap, so lookups don't wait for the file to be read or parsed. A
        // failed load has returned before this and leaves the earlier rows in place.
        std::unique_lock lock(table.lock);
        table.rows = std::move(*rows);
    }
    return fmt::format(
        "{} rooms, {} lot corners, {} neighbourhood corners, owned homes clear residents and "
        "their parked cars",
        rooms, corners, neighbourhood);
}

LotEntries lot_entries(PropertyKey key) {
    LotEntries lot;
    read_lot_entries(key, lot);
    return lot;
}

void read_lot_entries(PropertyKey key, LotEntries& lot) {
    // Clears everything first, so a caller can pass the same entries for one key after another
    // without mixing them.
    lot.rooms.clear();
    lot.corners.clear();
    lot.neighbourhood.clear();
    lot.people_stay = false;
    lot.cars_away = false;
    {
        LotsTable& table = lots_table();
        std::shared_lock lock(table.lock);
        // Scans all rows in file order. That order matters for corners, since each is joined to
        // the one after it to form the outline; swapping two corner rows changes the lot's shape.
        for (const LotRow& row : table.rows) {
            if (row.key != key) continue;
            switch (row.kind) {
                case LotRowKind::Room:
                    lot.rooms.push_back(row.at);
                    break;
                case LotRowKind::Corner:
                    lot.corners.push_back(row.at);
                    break;
                case LotRowKind::Neighbourhood:
                    lot.neighbourhood.push_back(row.at);
                    break;
                case LotRowKind::People:
                    // When a key has several `people` or `cars` rows, the last one decides. With
                    // none, the reset values stand, which equal `away` for people and `stay` for
                    // cars.
                    lot.people_stay = row.stays;
                    break;
                case LotRowKind::Cars:
                    lot.cars_away = !row.stays;
                    break;
            }
        }
    }
    // Runs after the lock is released because it touches only the caller's entries. A room row for
    // this key in the table replaces the built-in one rather than adding to it.
    if (key == kSpecialPropertyKey && lot.rooms.empty()) lot.rooms.push_back(kSpecialPropertyRoom);
}

}  // namespace marrowick
