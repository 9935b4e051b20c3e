/*
 * Keeps two separate protections for state files: a record, shared by the whole process, of the
 * text last known at each path, and an exclusive `flock` on a neighbouring lock file. The record
 * is reached only under its mutex. The three lock functions build on one another:
 * `lock_state_file` is `lock_state_file_within` without patience, and that one repeats
 * `try_lock_state_file`.
 */
#include "lib/state_files.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <mutex>

#include "lib/files.hpp"

namespace marrowick {
namespace {

// A path without an entry is one nothing is known about; an entry holding none says that no file
// was there. The two must not be merged.
struct KnownTexts {
    std::mutex mutex;
    std::map<std::string, std::optional<std::string>> by_path;
};

// Allocated once and never freed, so threads still running at process exit do not meet a destroyed
// mutex or map.
KnownTexts& known_texts() {
    static auto* texts = new KnownTexts();
    return *texts;
}

}  // namespace

void remember_state_text(const std::string& path, std::optional<std::string> text) {
    KnownTexts& known = known_texts();
    std::lock_guard lock(known.mutex);
    known.by_path.insert_or_assign(path, std::move(text));
}

bool is_last_known_state_text(const std::string& path, const std::optional<std::string>& text) {
    KnownTexts& known = known_texts();
    std::lock_guard lock(known.mutex);
    auto found = known.by_path.find(path);
    // An unknown path passes. A path known to have no file passes only when `text` is none too; an
    // empty text is not the same as none.
    return found == known.by_path.end() || found->second == text;
}

std::string backup_path_for(const std::string& path) {
    return std::filesystem::path(path).replace_extension("bak").string();
}

// Only the last extension changes, so two state files that differ in nothing else would share one
// lock.
std::string lock_path_for(const std::string& path) {
    return std::filesystem::path(path).replace_extension("lock").string();
}

StateFileLock& StateFileLock::operator=(StateFileLock&& other) noexcept {
    // Without this test a self-move would close the descriptor and then keep its number.
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

StateFileLock::~StateFileLock() {
    if (fd_ >= 0) ::close(fd_);
}

int StateFileLock::release() {
    return std::exchange(fd_, -1);
}

Result<std::optional<StateFileLock>> try_lock_state_file(const std::string& path) {
    // Read access is all a lock needs: a lock file that was made read-only still serves.
    auto opened = open_regular_file(lock_path_for(path), O_RDONLY | O_CREAT, 0666);
    if (!opened) return fail(opened.error());
    // The object owns the descriptor from here on, so each return below without the lock closes
    // it.
    StateFileLock lock(*opened);
    while (::flock(*opened, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) return std::optional<StateFileLock>{};
        return fail(system_error_text(errno));
    }
    return std::optional<StateFileLock>(std::move(lock));
}

Result<StateFileLock> lock_state_file(const std::string& path) {
    return lock_state_file_within(path, Duration::zero());
}

Result<StateFileLock> lock_state_file_within(const std::string& path, Duration patience) {
    // Another game holds its lock for the few milliseconds of one write.
    constexpr Duration kRetryPause = std::chrono::milliseconds(20);
    std::optional<Instant> give_up;
    for (;;) {
        auto lock = try_lock_state_file(path);
        if (!lock) {
            return fail(name_file_in(std::filesystem::path(lock_path_for(path)).filename().string(),
                                     lock.error()));
        }
        if (*lock) return std::move(**lock);
        // Zero patience ends after a single try, before the clock is read.
        if (patience <= Duration::zero()) break;
        const Instant at = now();
        // Patience counts from the first refusal. With 50 ms the tries fall at about 0, 20, 40 and
        // 50 ms, the last pause being cut to the 10 ms left.
        if (!give_up) give_up = at + patience;
        if (at >= *give_up) break;
        sleep_for(std::min(kRetryPause, *give_up - at));
    }
    return failf("{} is being written by another game",
                 std::filesystem::path(path).filename().string());
}

}  // namespace marrowick
