/*
 * Decides which lines of a table are its header or no rows, and fetches the table's text. A
 * missing file stays an empty optional inside a successful result, apart from a failed read.
 */
#include "lib/optional_table.hpp"

#include "lib/files.hpp"
#include "lib/text_files.hpp"

namespace marrowick {

bool is_table_header(std::string_view line, const TableHeader& header) {
    const auto is = [&](std::string_view text) {
        if (!header.trailing_space) return line == text;
        // With the header "id", "id  " passes and "idx" does not, since the rest must be blank.
        return line.starts_with(text) && is_blank(line.substr(text.size()));
    };
    return is(header.text) || (header.older && is(*header.older));
}

bool is_skipped_table_line(std::string_view line, SkippedLines skipped) {
    // A "#" after leading white space does not make a comment.
    if (line.empty() || line.starts_with('#')) return true;
    return skipped == SkippedLines::BlankOrComment && is_blank(line);
}

Result<std::optional<std::string>> read_optional_table(const std::string& path, TableText text) {
    auto contents = text == TableText::Utf8 ? read_text_file_if_present(path, FileKind::Table)
                                            : read_file_if_present(path, FileKind::Table);
    if (!contents) return fail(name_file_in(path, contents.error()));
    return contents;
}

}  // namespace marrowick
