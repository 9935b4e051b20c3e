// Whole-file reads, the opening of a file to append to, and the atomic whole-file write that
// every state file but the ledger uses.
// Threads: any thread.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "lib/result.hpp"

namespace marrowick {

// The kinds of file that the program reads, each with the largest size it takes: near the
// sizes that real files of the kind reach, with room to grow, so that a device, a huge sparse
// file or a file of blank lines in its place is refused before it costs the game a frame.
enum class FileKind : uint8_t {
    StateFile,   // the small files of a profile (owned homes, the bill, parked vehicles, pets,
                 // partner, settings, offers) and marrowick-tables.txt: 1 MiB
    Ledger,      // the purchase ledger, which only grows, a few lines a purchase: 16 MiB
    Layout,      // the layout file with the pieces of every furnished home: 32 MiB
    Table,       // the data tables of the mod: 16 MiB
    SystemText,  // what the system writes of the process (its map of mapped files): 64 MiB
    Picture,     // pictures and fonts: 256 MiB
    Ticket,      // a few lines that the launcher leaves for a run (the return home's boot
                 // ticket: an id, a folder, a sample): 8 KiB
};

uint64_t size_limit_of(FileKind kind);

// The text of a system error number.
std::string system_error_text(int error_number);

// A failure of this header's reads and writes (and of `lock_state_file`) as the caller names
// the file, `shown` (its path or its name), once: "{shown}: {failure}" for a system's text, for
// a refusal that names the file already ("marrowick-owned.tsv is not a regular file") the
// refusal with `shown` in the name's place, and the lack of memory for it as it is.
std::string name_file_in(std::string_view shown, std::string_view failure);

// Opens a file with `flags` (and `mode` when it may be created) without ever waiting: a FIFO, a
// device or a socket fails with "{} is not a regular file" filled with the file's name, a
// folder with the system's text, as its read would. The descriptor answered blocks as usual.
Result<int> open_regular_file(const std::string& path, int flags, mode_t mode = 0);

// The whole file; the failure is the system's error text, the refusal of a file that is no
// regular file ("{} is not a regular file") or larger than its kind's limit ("{} is larger than
// {} MiB", both with the file's name), or the lack of memory to hold it.
Result<std::string> read_file(const std::string& path, FileKind kind);

// The rest of a file already open at `fd` (from its current position), with the same size
// limit and failures as `read_file`; `path` names it in those failures. The descriptor stays
// open.
Result<std::string> read_open_file(int fd, const std::string& path, FileKind kind);

// The whole file, or none when it does not exist.
Result<std::optional<std::string>> read_file_if_present(const std::string& path, FileKind kind);

// What tells one state of a file from another without reading it: which file it is (device
// and inode), its size and the times of its last write and change. Equal stamps mean that the
// file was neither replaced nor written in between, as far as the file system's clock tells.
struct FileState {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modified_ns = 0;
    int64_t changed_ns = 0;
    bool operator==(const FileState&) const = default;
};

// The stamp of the file that the path leads to, none when there is no such file; another
// failure is the system's text.
Result<std::optional<FileState>> read_file_state(const std::string& path);

// The temporary file that `write_file_atomically` writes through for this process.
std::string temporary_path_for(const std::string& target, int process_id);

// Replaces the target whole: a reader sees either the old file or the new one. A target that
// is a symbolic link has the file it leads to replaced, but only a regular file is ever
// replaced: a FIFO, a device or a socket at the end of the links refuses the write with the
// read's text ("{} is not a regular file" with the name given), a folder with the system's,
// and nothing is renamed. Before the write, the temporary files of the target's other writers
// that no writer holds any more (left by killed writers) are removed.
Status write_file_atomically(const std::string& path, std::span<const char> bytes);

// The same through the temporary file of another process id, for tests of process ids that
// repeat between runs.
Status write_file_atomically(const std::string& path, std::span<const char> bytes, int process_id);

// The one temporary file of a fixed name that `write_file_through` is given for a file whose
// format names it: the path with its extension replaced by "tmp" (marrowick-yard.tsv →
// marrowick-yard.tmp).
std::string fixed_temporary_path_for(const std::string& target);

// Replaces the target whole through the temporary file given: created or truncated (mode 0666
// before the umask), written, flushed to disk and moved over the target by one rename, for the
// files whose format fixes the temporary's name. Unlike `write_file_atomically` the temporary
// is not held for its writer nor refused when it exists, and a failure leaves it behind. Only a
// regular file is ever replaced or written through, as there. The failure is the system's text.
Status write_file_through(const std::string& path, std::span<const char> bytes,
                          const std::string& temporary);

}  // namespace marrowick
