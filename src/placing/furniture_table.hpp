// furniture.tsv: the objects that the looks of interiors create, each a model with a kind text
// and a label, read once at start-up into one list behind a reader-writer lock; and the name of
// a model in log lines.
// Threads: `load_furniture_table` the start thread; the rest any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/result.hpp"

namespace marrowick {

struct FurnitureRow {
    uint64_t model = 0;
    std::string kind;  // kept as the row gives it
    std::string label;
    bool operator==(const FurnitureRow&) const = default;
};

// The rows of a whole furniture.tsv text in file order; the failure is "the first line is not
// `...`" or "line {}: " and what is wrong.
Result<std::vector<FurnitureRow>> parse_furniture_text(std::string_view text);

// Start-up: records the game image for the presets' objects, then fills the table from
// furniture.tsv of the tables folder (a missing file gives an empty table): "{} models to
// place", or the failure, which leaves the table as it was.
Result<std::string> load_furniture_table(const std::string& tables_folder, uint64_t image_base);

// The label of the model's first row, else "piece " and the low 24 bits of the model in six
// lower-case hexadecimal digits.
std::string find_furniture_name(uint64_t model);

}  // namespace marrowick
