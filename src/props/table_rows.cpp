/*
 * Reads a table file's text, adding the path to a failure, and checks a text's header line.
 */
#include "props/table_rows.hpp"

#include "lib/files.hpp"
#include "lib/text_files.hpp"

namespace marrowick {

Result<std::optional<std::string>> read_table_text(const std::string& path) {
    auto text = read_text_file_if_present(path, FileKind::Table);
    if (!text) return fail(name_file_in(path, text.error()));
    return std::move(*text);
}

bool has_table_header(std::string_view text, std::string_view header) {
    const std::string_view first = text.substr(0, text.find('\n'));
    // The prefix test runs first, so substr never starts past the line's end.
    return first.starts_with(header) && is_blank(first.substr(header.size()));
}

}  // namespace marrowick
