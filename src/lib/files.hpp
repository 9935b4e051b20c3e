// Whole-file reads and the atomic whole-file write that every state file but the ledger uses.
// Threads: any thread.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "lib/result.hpp"

namespace marrowick {

// The text of a system error number.
std::string system_error_text(int error_number);

// The whole file; the failure is the system's error text.
Result<std::string> read_file(const std::string& path);

// The whole file, or none when it does not exist.
Result<std::optional<std::string>> read_file_if_present(const std::string& path);

// A text file, or none when it does not exist; a file that is not UTF-8 fails with "stream did
// not contain valid UTF-8".
Result<std::optional<std::string>> read_text_file_if_present(const std::string& path);

// The temporary file that `write_file_atomically` writes through for this process.
std::string temporary_path_for(const std::string& target, int process_id);

// Replaces the target whole: a reader sees either the old file or the new one.
Status write_file_atomically(const std::string& path, std::span<const char> bytes);

}  // namespace marrowick
