// The optional tables that start-up reads (marks.tsv, parking.tsv, lots.tsv, doors.tsv,
// furnishings.tsv and the catalogue's property files): a file that does not exist is an empty
// table, so that its feature goes on without rows and start-up logs its one line; otherwise the
// first line is checked against the table's header, blank lines and comments are passed over,
// and every other line is a row, whose failure is answered with its line number. The tables
// differ only in what their rules below say.
// Threads: any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "lib/result.hpp"
#include "lib/text.hpp"

namespace marrowick {

// What the first line of a table must be.
struct TableHeader {
    std::string_view text;  // named in the failure "the first line is not `{}`"
    // White space after the header on its line is allowed.
    bool trailing_space = false;
    // The header of an older version, which the first line may be instead.
    std::optional<std::string_view> older = std::nullopt;
};

// The lines after the first that are no rows: the empty ones and those that begin with "#", and
// with `BlankOrComment` those of white space only as well.
enum class SkippedLines : uint8_t { BlankOrComment, EmptyOrComment };

struct TableRules {
    // None: the first line is passed over unread.
    std::optional<TableHeader> header;
    // How the text is cut into lines (`lines_of` or `line_feed_pieces_of`).
    TextLines::Rule lines = TextLines::Rule::Lines;
    SkippedLines skipped = SkippedLines::BlankOrComment;
};

// Whether the line is the header as the rules allow it.
bool is_table_header(std::string_view line, const TableHeader& header);

bool is_skipped_table_line(std::string_view line, SkippedLines skipped);

// The rows of a table's text: the first line checked against the header ("the first line is not
// `{}`"; a text without lines has no header), then `read_row` (`Status(std::string_view line)`)
// called for each line that is not skipped, in order, and its failure answered as "line {}: {}"
// with the line's number counted from 1 for the first line. The first failure ends the read.
template <class ReadRow>
Status read_table_rows(std::string_view text, const TableRules& rules, ReadRow&& read_row) {
    const TextLines lines(text, rules.lines);
    if (rules.header) {
        const TextLines::Iterator first = lines.begin();
        if (first == std::default_sentinel || !is_table_header(*first, *rules.header)) {
            return failf("the first line is not `{}`", rules.header->text);
        }
    }
    size_t number = 0;
    for (std::string_view line : lines) {
        if (++number == 1 || is_skipped_table_line(line, rules.skipped)) continue;
        if (Status read = read_row(line); !read) return failf("line {}: {}", number, read.error());
    }
    return {};
}

// How a table's file is read: its bytes as they are, or as UTF-8 text, which fails on a file
// that is not (`read_text_file_if_present`).
enum class TableText : uint8_t { Bytes, Utf8 };

// The file's contents, or none when it does not exist; a failed read names the path
// (`name_file_in`).
Result<std::optional<std::string>> read_optional_table(const std::string& path, TableText text);

// Loads an optional table from its file: `parse` (`Result<Rows>(std::string_view text)`) of the
// file's contents, or no rows when the file does not exist. A failed read names the path; a
// failure of `parse` is "{}: {}" with `name` (the file's name, or its path), or as it is without
// a name.
template <class Parse>
auto load_optional_table(const std::string& path, TableText text,
                         std::optional<std::string_view> name, Parse&& parse)
    -> std::invoke_result_t<Parse&, std::string_view> {
    using Rows = typename std::invoke_result_t<Parse&, std::string_view>::value_type;
    auto contents = read_optional_table(path, text);
    if (!contents) return fail(contents.error());
    if (!*contents) return Rows{};
    auto rows = parse(std::string_view(**contents));
    if (!rows && name) return failf("{}: {}", *name, rows.error());
    return rows;
}

}  // namespace marrowick
