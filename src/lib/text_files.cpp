/*
 * Adds a UTF-8 check to a whole-file read: a failed read passes its error on, and an absent file
 * skips the check and stays an empty optional.
 */
#include "lib/text_files.hpp"

#include "lib/files.hpp"
#include "lib/text.hpp"

namespace marrowick {

Result<std::optional<std::string>> read_text_file_if_present(const std::string& path,
                                                             FileKind kind) {
    auto text = read_file_if_present(path, kind);
    if (!text) return fail(text.error());
    if (*text && !is_valid_utf8(**text)) return fail(std::string(kNotUtf8Text));
    return text;
}

}  // namespace marrowick
