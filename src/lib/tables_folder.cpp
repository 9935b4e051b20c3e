/*
 * Finds the folder the data tables are read from by way of an optional one-line text file, and
 * passes every failure back as a `Result` under that file's name or path.
 */
#include "lib/tables_folder.hpp"

#include <filesystem>
#include <string_view>

#include "lib/files.hpp"
#include "lib/folders.hpp"
#include "lib/text.hpp"

namespace marrowick {
namespace {

Result<std::string> read_tables_folder(const std::string& data_folder) {
    const std::string path = join_path(data_folder, "marrowick-tables.txt");
    auto read = read_file_if_present(path, FileKind::StateFile);
    if (!read) return fail(name_file_in(path, read.error()));
    // A missing file means the default, the data folder; a file that exists but is blank is a
    // failure instead.
    if (!*read) return data_folder;
    std::string_view text = **read;
    static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    while (text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());
    text = trim(text);
    // A NUL would cut the path short: a file zeroed by a crash names no folder.
    if (text.empty() || text.find('\0') != std::string_view::npos) {
        return failf("{} names no folder", "marrowick-tables.txt");
    }
    std::string folder = join_path(data_folder, text);
    // With an error code the check does not throw, so a folder that cannot be examined is reported
    // as no folder.
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) return folder;
    return failf("{} names {}, no folder", "marrowick-tables.txt", folder);
}

}  // namespace

Result<std::string> load_tables_folder(const std::string& data_folder) {
    return catch_no_memory("marrowick-tables.txt", [&] { return read_tables_folder(data_folder); });
}

}  // namespace marrowick
