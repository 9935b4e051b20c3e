// marks.tsv: the decal settings that the parking bays are painted with, read at start-up into
// one shared table behind a reader-writer lock, with a count of the tables installed so that
// the painting knows when its bays were marked from another table.
// Threads: any thread; `load_marks_table` is start-up's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lib/result.hpp"

namespace marrowick {

// One row: a decal setting of the game and how much of a decal's length its paint fills.
struct MarkRow {
    uint32_t hash = 0;
    float fill = 1.0f;  // above 0 and at most 1
    bool operator==(const MarkRow&) const = default;
};

// A copy of the table with the load count it was installed under.
struct MarksCopy {
    std::vector<MarkRow> rows;
    uint32_t load_count = 0;
};

// The table as it is installed, shared read-only, with its load count.
struct MarksShare {
    std::shared_ptr<const std::vector<MarkRow>> rows;
    uint32_t load_count = 0;
};

// The rows of a whole marks.tsv text; the failure is "the first line is not `{}`" or
// "line {}: ..." without the file's name.
Result<std::vector<MarkRow>> parse_marks_table(std::string_view text);

// Start-up: replaces the table with marks.tsv of the tables folder (a missing file gives no
// rows) and raises the load count. "{} paints to line a spot's bounds with", or the failure,
// which leaves the table as it was.
Result<std::string> load_marks_table(const std::string& tables_folder);

// The rows in file order and the load count, copied under the read lock.
MarksCopy copy_marks_table();
// The same without a copy of the rows: an installed table is never changed, only replaced.
MarksShare share_marks_table();

}  // namespace marrowick
