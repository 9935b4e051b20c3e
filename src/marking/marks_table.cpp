/*
 * Turns the text of marks.tsv into rows and publishes them through one process-wide table. A load
 * parses the whole file first, and a failure returns before the table is touched. Readers then
 * take either their own copy of the rows or a shared pointer to them, each paired with the load
 * count read under the same lock.
 */
#include "marking/marks_table.hpp"

#include <mutex>
#include <shared_mutex>

#include "lib/folders.hpp"
#include "lib/numbers.hpp"
#include "lib/optional_table.hpp"
#include "lib/text.hpp"

namespace marrowick {
namespace {

constexpr std::string_view kHeader = "# marrowick marks 2";
constexpr std::string_view kFileName = "marks.tsv";
constexpr TableRules kRules{TableHeader{kHeader}};

struct MarksTable {
    std::shared_mutex lock;
    // Starts as an empty vector, not null, so copy_marks_table can dereference it before the first
    // load.
    std::shared_ptr<const std::vector<MarkRow>> rows =
        std::make_shared<const std::vector<MarkRow>>();
    uint32_t load_count = 0;
};

MarksTable& marks_table() {
    // Never deleted, so the table outlives static destruction and threads still running at exit
    // can use it.
    static auto* table = new MarksTable();
    return *table;
}

// The hash and the fill of the first two fields; further fields are ignored.
std::optional<MarkRow> parse_mark_row(std::string_view line) {
    const std::vector<std::string_view> fields = split(line, '\t');
    if (fields.size() < 2) return std::nullopt;
    auto hash = parse_hex<uint32_t>(trim(fields[0]));
    // A fill of 1 is kept; 0, -0.5 and 1.5 each reject the row.
    auto fill = parse_finite_float(trim(fields[1]));
    // Written so that a NaN fails too.
    if (!hash || !fill || !(*fill > 0.0f && *fill <= 1.0f)) return std::nullopt;
    return MarkRow{*hash, *fill};
}

}  // namespace

Result<std::vector<MarkRow>> parse_marks_table(std::string_view text) {
    std::vector<MarkRow> rows;
    Status read = read_table_rows(text, kRules, [&](std::string_view line) -> Status {
        auto row = parse_mark_row(line);
        if (!row) return fail("not a decal setting's hash and the part of its length it fills");
        rows.push_back(*row);
        return {};
    });
    if (!read) return fail(read.error());
    return rows;
}

Result<std::string> load_marks_table(const std::string& tables_folder) {
    auto rows = load_optional_table(join_path(tables_folder, kFileName), TableText::Bytes,
                                    kFileName, parse_marks_table);
    if (!rows) return fail(rows.error());
    // Counted before the move below empties the rows.
    const size_t count = rows->size();
    MarksTable& table = marks_table();
    // Locked only after reading and parsing, so file access never holds up readers.
    std::unique_lock lock(table.lock);
    table.rows = std::make_shared<const std::vector<MarkRow>>(std::move(*rows));
    ++table.load_count;
    return fmt::format("{} paints to line a spot's bounds with", count);
}

MarksCopy copy_marks_table() {
    MarksTable& table = marks_table();
    std::shared_lock lock(table.lock);
    return {*table.rows, table.load_count};
}

MarksShare share_marks_table() {
    MarksTable& table = marks_table();
    // Copying the pointer keeps these rows alive after a later load replaces them.
    std::shared_lock lock(table.lock);
    return {table.rows, table.load_count};
}

}  // namespace marrowick
