// What the program last read or wrote at each state file, so that a rewrite never replaces a
// file that someone changed on disk since, the backup name beside a state file, and the lock
// file beside it that keeps two writers (two games on one profile) from losing each other's
// changes.
// Threads: any thread (one mutex guards the record; a lock is held by its open file, so two
// threads of one process exclude each other as two processes do); `lock_state_file_within` a
// thread that may wait, never the script thread.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "lib/clock.hpp"
#include "lib/result.hpp"

namespace marrowick {

// Records the text read from or written to the path; none when there was no file.
void remember_state_text(const std::string& path, std::optional<std::string> text);

// False only when the program knows another text (or no file, or a file) at the path.
bool is_last_known_state_text(const std::string& path, const std::optional<std::string>& text);

// The path with its extension replaced by "bak": marrowick-owned.tsv → marrowick-owned.bak.
std::string backup_path_for(const std::string& path);

// The path with its extension replaced by "lock": marrowick-owned.tsv → marrowick-owned.lock.
std::string lock_path_for(const std::string& path);

// The held exclusive lock of one state file's lock file; closing the file (when this goes)
// releases it. The lock file itself stays.
class StateFileLock {
public:
    explicit StateFileLock(int fd) : fd_(fd) {}
    StateFileLock(StateFileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    StateFileLock& operator=(StateFileLock&& other) noexcept;
    StateFileLock(const StateFileLock&) = delete;
    StateFileLock& operator=(const StateFileLock&) = delete;
    ~StateFileLock();

    // Gives the open lock file up to the caller, who then holds the lock until it closes it.
    int release();

private:
    int fd_;
};

// Takes the exclusive lock of the lock file beside the state file at `path`, without waiting:
// none while another writer (another game, or another thread here) holds it. The lock file is
// created when missing, with mode 0666 (before the umask), and opened as every file is, so that
// a FIFO or a device in its place fails at once ("{} is not a regular file" with the lock
// file's name); another failure is the system's text.
Result<std::optional<StateFileLock>> try_lock_state_file(const std::string& path);

// The same, with a lock held elsewhere as the failure "{} is being written by another game"
// filled with the state file's name, and the system's texts as "{}: {}" with the lock file's
// name.
Result<StateFileLock> lock_state_file(const std::string& path);

// The same, asked again through the clock's sleep while another writer holds the lock, until
// `patience` has passed: for a change that must not be given up for a lock that another game
// holds for a moment (a row whose money is already taken). A thread that may wait: never the
// script thread.
Result<StateFileLock> lock_state_file_within(const std::string& path, Duration patience);

}  // namespace marrowick
