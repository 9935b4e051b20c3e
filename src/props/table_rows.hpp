// The reading that the furniture side's start-up tables share: the whole file as UTF-8 text,
// the first line as the table's header, and the rows after it split at tabs, one at a time.
// Threads: any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/result.hpp"
#include "lib/text.hpp"

namespace marrowick {

// One row: its line in the file counted from 1 (the header is line 1) and its columns, split at
// every tab without trimming.
struct TableRow {
    size_t line = 0;
    std::vector<std::string_view> columns;
};

// The file's text, or none when it does not exist; any other failure (a file that is not
// UTF-8 among them) is "{path}: {reason}".
Result<std::optional<std::string>> read_table_text(const std::string& path);

// Whether the text's first line, with the white space at its end removed, is the header.
bool has_table_header(std::string_view text, std::string_view header);

// Hands `read` each row after the first line in turn; a line that is blank or begins with "#"
// is no row, and a carriage return before a line feed is dropped. The first failure that `read`
// answers ends the walk and is the answer.
template <class Read>
Status read_table_rows(std::string_view text, Read&& read) {
    size_t number = 0;
    for (std::string_view line : line_feed_pieces_of(text)) {
        if (++number == 1 || is_blank(line) || line.starts_with('#')) continue;
        if (Status row = read(TableRow{number, split(line, '\t')}); !row) return row;
    }
    return {};
}

}  // namespace marrowick
