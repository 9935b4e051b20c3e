// pieces.tsv: per place and look (an interior preset's name), the pieces of the interior that
// the look hides, moves or adds, read once at start-up into one list behind a reader-writer
// lock; the presets read it through their queries of one place.
// Threads: `load_pieces_table` the start thread; the rest any thread.
#pragma once

#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "lib/result.hpp"
#include "property_rows/property.hpp"
#include "props/piece_change.hpp"

namespace marrowick {

struct PresetPiece {
    PropertyKey key = 0;
    std::string look;  // compared byte for byte
    PieceChange change;
    bool operator==(const PresetPiece&) const = default;
};

// The rows in file order; one piece may stand in several looks.
struct PiecesTable {
    std::shared_mutex lock;
    std::vector<PresetPiece> rows;
};
PiecesTable& pieces_table();

// The rows of a whole pieces.tsv text; the failure is "the first line is not `...`" or
// "line {}: " and what is wrong.
Result<std::vector<PresetPiece>> parse_pieces_text(std::string_view text);

// Start-up: fills the table from pieces.tsv of the tables folder (a missing file gives an empty
// table): "{} pieces changed by looks", or the failure, which leaves the table as it was.
Result<std::string> load_pieces_table(const std::string& tables_folder);

}  // namespace marrowick
