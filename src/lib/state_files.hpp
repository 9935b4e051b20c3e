// What the program last read or wrote at each state file, so that a rewrite never replaces a
// file that someone changed on disk since, and the backup name beside a state file.
// Threads: any thread (one mutex guards the record).
#pragma once

#include <optional>
#include <string>

namespace marrowick {

// Records the text read from or written to the path; none when there was no file.
void remember_state_text(const std::string& path, std::optional<std::string> text);

// False only when the program knows another text (or no file, or a file) at the path.
bool is_last_known_state_text(const std::string& path, const std::optional<std::string>& text);

// The path with its extension replaced by "bak": marrowick-owned.tsv → marrowick-owned.bak.
std::string backup_path_for(const std::string& path);

}  // namespace marrowick
