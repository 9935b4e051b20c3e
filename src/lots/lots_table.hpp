// lots.tsv: the lots of the homes and garages, read once at start-up into one shared list
// behind a reader-writer lock: each property's room points, the corners of its lot outline,
// its neighbourhood, and whether the people and the cars found there stay or go.
// Threads: `load_lots_table` the start thread; the rest any thread.
#pragma once

#include <cstdint>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "lib/result.hpp"
#include "lib/vector3.hpp"
#include "property_rows/property.hpp"

namespace marrowick {

enum class LotRowKind : uint8_t { Room = 0, Corner = 1, Neighbourhood = 2, People = 3, Cars = 4 };

// One row of lots.tsv.
struct LotRow {
    PropertyKey key = 0;
    LotRowKind kind = LotRowKind::Room;
    bool stays = false;  // people and cars rows: `stay` (true) or `away`
    Vector3 at;          // room, corner and neighbourhood rows
    bool operator==(const LotRow&) const = default;
};

// The lot of one property, a copy that the caller owns.
struct LotEntries {
    std::vector<Vector3> rooms;
    // The outline, closed from the last corner back to the first.
    std::vector<Vector3> corners;
    std::vector<Vector3> neighbourhood;
    bool people_stay = false;  // the last people row says `stay`
    bool cars_away = false;    // the last cars row says `away`
    bool operator==(const LotEntries&) const = default;
};

// The rows in file order; replaced whole by the loader and changed by nothing else.
struct LotsTable {
    std::shared_mutex lock;
    std::vector<LotRow> rows;
};
LotsTable& lots_table();

// The rows of a whole lots.tsv text; the failure is "the first line is not `...`" or
// "line {}: " and what is wrong with the row.
Result<std::vector<LotRow>> parse_lots_text(std::string_view text);

// Start-up: replaces the table with lots.tsv of the tables folder (a missing file gives no
// rows). The summary counts the room, corner and neighbourhood rows; a failure leaves the table
// as it was.
Result<std::string> load_lots_table(const std::string& tables_folder);

// The lot of a key, empty lists when it has no rows. Key Lento without room rows has its one
// room point.
LotEntries lot_entries(PropertyKey key);

// The same into the caller's record, whose lists keep their storage: a caller that asks for many
// lots in a row allocates only when a lot is larger than those it read before.
void read_lot_entries(PropertyKey key, LotEntries& lot);

}  // namespace marrowick
