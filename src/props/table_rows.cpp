#include "props/table_rows.hpp"

#include "lib/text.hpp"
#include "lib/text_files.hpp"

namespace marrowick {

Result<std::optional<std::string>> read_table_text(const std::string& path) {
    auto text = read_text_file_if_present(path);
    if (!text) return failf("{}: {}", path, text.error());
    return std::move(*text);
}

bool has_table_header(std::string_view text, std::string_view header) {
    const std::string_view first = text.substr(0, text.find('\n'));
    return first.starts_with(header) && is_blank(first.substr(header.size()));
}

std::vector<TableRow> read_table_rows(std::string_view text) {
    const std::vector<std::string_view> lines = split_at_line_feeds(text);
    std::vector<TableRow> rows;
    for (size_t index = 1; index < lines.size(); ++index) {
        const std::string_view line = lines[index];
        if (is_blank(line) || line.starts_with('#')) continue;
        rows.push_back({index + 1, split(line, '\t')});
    }
    return rows;
}

}  // namespace marrowick
