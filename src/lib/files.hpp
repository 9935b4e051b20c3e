// Whole-file reads, the opening of a file to append to, and the atomic whole-file write that
// every state file but the ledger uses.
// Threads: any thread.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "lib/result.hpp"

namespace marrowick {

// The kinds of file that the program reads, each with the largest size it takes: far above any
// real file of the kind, so that only a device or a huge sparse file in its place is refused.
enum class FileKind : uint8_t {
    Table,    // data tables, state files, settings and other texts: 64 MiB
    Picture,  // pictures and fonts: 256 MiB
};

uint64_t size_limit_of(FileKind kind);

// The text of a system error number.
std::string system_error_text(int error_number);

// Opens a file with `flags` (and `mode` when it may be created) without ever waiting: a FIFO, a
// device or a socket fails with "{} is not a regular file" filled with the file's name, a
// folder with the system's text, as its read would. The descriptor answered blocks as usual.
Result<int> open_regular_file(const std::string& path, int flags, mode_t mode = 0);

// The whole file; the failure is the system's error text, the refusal of a file that is no
// regular file or larger than its kind's limit, or the lack of memory to hold it.
Result<std::string> read_file(const std::string& path, FileKind kind = FileKind::Table);

// The rest of a file already open at `fd` (from its current position), with the same size
// limit and failures as `read_file`; `path` names it in those failures. The descriptor stays
// open.
Result<std::string> read_open_file(int fd, const std::string& path,
                                   FileKind kind = FileKind::Table);

// The whole file, or none when it does not exist.
Result<std::optional<std::string>> read_file_if_present(const std::string& path,
                                                        FileKind kind = FileKind::Table);

// The temporary file that `write_file_atomically` writes through for this process.
std::string temporary_path_for(const std::string& target, int process_id);

// Replaces the target whole: a reader sees either the old file or the new one. A target that
// is a symbolic link has the file it leads to replaced.
Status write_file_atomically(const std::string& path, std::span<const char> bytes);

// The same through the temporary file of another process id, for tests of process ids that
// repeat between runs.
Status write_file_atomically(const std::string& path, std::span<const char> bytes, int process_id);

}  // namespace marrowick
