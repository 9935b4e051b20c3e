// Whole files read as UTF-8 text.
// Threads: any thread.
#pragma once

#include <optional>
#include <string>

#include "lib/files.hpp"
#include "lib/result.hpp"

namespace marrowick {

inline constexpr std::string_view kNotUtf8Text = "stream did not contain valid UTF-8";

// The file's text, or none when it does not exist; a failed read fails as `read_file_if_present`
// does (with the kind's size limit), a file that is not UTF-8 with `kNotUtf8Text`.
Result<std::optional<std::string>> read_text_file_if_present(const std::string& path,
                                                             FileKind kind);

}  // namespace marrowick
