#include "lib/files.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <cerrno>
#include <cstring>
#include <expected>
#include <filesystem>

#include <fmt/format.h>

#include "lib/text.hpp"
#include "lib/write_faults.hpp"

namespace marrowick {
namespace {

constexpr int kMostLinksFollowed = 40;  // as the system itself follows

std::string file_name_of(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// A FIFO, a device or a socket: a file that may never end or never answer.
bool is_special(const struct stat& info) {
    return !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

// The failure of `open_without_waiting` for a file that is no regular one.
constexpr int kNotRegular = -1;

// The open descriptor, or the system's error number or kNotRegular. Without O_NONBLOCK the open
// of a FIFO would wait for its other end for ever; the descriptor answered blocks as usual.
std::expected<int, int> open_without_waiting(const std::string& path, int flags, mode_t mode) {
    int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    if (fd < 0) {
        const int error = errno;
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0 && is_special(info))
            return std::unexpected(kNotRegular);
        return std::unexpected(error);
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        // A folder fails as its read would, with the system's text.
        const int error = S_ISDIR(info.st_mode) ? EISDIR : kNotRegular;
        ::close(fd);
        return std::unexpected(error);
    }
    if ((flags & O_NONBLOCK) == 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::unexpected<std::string> opening_failure(const std::string& path, int error) {
    if (error == kNotRegular) return failf("{} is not a regular file", file_name_of(path));
    return fail(system_error_text(error));
}

// Closes the descriptor when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// "{} is larger than {}" with the limit in MiB, or in KiB below one MiB.
std::string too_large_text(const std::string& path, uint64_t limit) {
    if (limit < (uint64_t{1} << 20)) {
        return fmt::format("{} is larger than {} KiB", file_name_of(path), limit >> 10);
    }
    return fmt::format("{} is larger than {} MiB", file_name_of(path), limit >> 20);
}

// Reads to the end, refusing a file that turns out longer than `limit` (a file that grows, or
// one whose size the system does not report, as in /proc).
Result<std::string> read_all(int fd, uint64_t expected_size, uint64_t limit,
                             const std::string& path) {
    std::string bytes;
    bytes.reserve(static_cast<size_t>(expected_size));
    char buffer[65536];
    while (true) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(system_error_text(errno));
        }
        if (n == 0) return bytes;
        if (bytes.size() + static_cast<size_t>(n) > limit) {
            return fail(too_large_text(path, limit));
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
}

Status write_all(int fd, std::span<const char> bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(system_error_text(errno));
        }
        bytes = bytes.subspan(static_cast<size_t>(n));
    }
    return {};
}

// Flushes the open file's bytes to the disk; fsync's answer. The fuzz build skips it: its
// targets write thousands of files a second into a temporary folder that no crash has to leave
// whole, and a flush would be most of each run.
int flush_to_disk(int fd) {
#ifdef MARROWICK_FUZZ
    (void)fd;
    return 0;
#else
    return ::fsync(fd);
#endif
}

// Flushes the folder that holds `path`, so that a rename in it survives a power loss.
void flush_parent_folder(const std::string& path) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)flush_to_disk(fd);  // best effort: the file itself is already on the disk
    ::close(fd);
}

// The file that a chain of symbolic links ends at (which need not exist yet), or the path
// itself when it is no link.
Result<std::string> follow_links(const std::string& path) {
    std::filesystem::path at(path);
    for (int followed = 0; followed <= kMostLinksFollowed; ++followed) {
        struct stat info {};
        if (::lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return at.string();
        std::error_code error;
        std::filesystem::path next = std::filesystem::read_symlink(at, error);
        if (error) return fail(system_error_text(error.value()));
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    return fail(system_error_text(ELOOP));
}

bool is_same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the path still names the file open at `fd`.
bool names_open_file(const std::string& path, int fd) {
    struct stat named {};
    struct stat open {};
    return ::lstat(path.c_str(), &named) == 0 && ::fstat(fd, &open) == 0 &&
           is_same_file(named, open);
}

// Nothing, or the refusal of a target that a rename must not replace: a FIFO, a device or a
// socket (a link to /dev/null, say) is refused as its read would be, named as `path` names it,
// and so is a folder. A target that does not exist yet passes.
Status check_replaceable(const std::string& target, const std::string& path) {
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0) {
        if (errno == ENOENT) return {};
        return fail(system_error_text(errno));
    }
    if (S_ISREG(info.st_mode)) return {};
    return opening_failure(path, S_ISDIR(info.st_mode) ? EISDIR : kNotRegular);
}

// Whether the name is that of a temporary file of the target's stem: "{stem}.{digits}.tmp".
bool is_temporary_name_of(std::string_view name, std::string_view stem) {
    constexpr std::string_view kEnd = ".tmp";
    if (name.size() <= stem.size() + 1 + kEnd.size() || !name.starts_with(stem) ||
        name[stem.size()] != '.' || !name.ends_with(kEnd)) {
        return false;
    }
    const std::string_view digits =
        name.substr(stem.size() + 1, name.size() - stem.size() - 1 - kEnd.size());
    return digits.find_first_not_of("0123456789") == std::string_view::npos;
}

// Removes the temporary files beside the target (of any process id) that no writer holds: a
// writer holds its temporary's lock from its creation to its rename, so one whose lock can be
// taken was left by a writer that was killed. Anything else of such a name (a link, a folder,
// a FIFO) stays.
void remove_stale_temporaries(const std::string& target) {
    const std::filesystem::path path(target);
    const std::string stem = path.stem().string();
    const std::filesystem::path folder = path.parent_path();
    DIR* entries = ::opendir(folder.empty() ? "." : folder.c_str());
    if (entries == nullptr) return;
    while (const dirent* entry = ::readdir(entries)) {
        if (!is_temporary_name_of(entry->d_name, stem)) continue;
        const std::string temporary = (folder / entry->d_name).string();
        FileDescriptor fd(
            ::open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat info {};
        if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;  // its writer is at work
        // Removed only while the name still leads to the file whose lock is held here.
        if (names_open_file(temporary, fd.get())) ::unlink(temporary.c_str());
    }
    ::closedir(entries);
}

// Creates the temporary file and holds an exclusive lock on it for as long as it is written.
// A temporary of that name that no writer holds is left from a writer that died (where process
// ids repeat between runs, an earlier one of this very id): it is removed and the create tried
// again. One that another writer holds refuses the write with "File exists".
Result<int> create_locked_temporary(const std::string& temporary) {
    constexpr int kAttempts = 8;  // each failed one means another writer just came or went
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            // Another writer may have taken the new file for a stale one before the lock.
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && names_open_file(temporary, fd)) return fd;
            ::close(fd);
            continue;
        }
        if (errno != EEXIST) return fail(system_error_text(errno));
        FileDescriptor existing(
            ::open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (existing.get() < 0) {
            if (errno == ENOENT) continue;  // its writer just renamed it
            return fail(system_error_text(EEXIST));
        }
        if (::flock(existing.get(), LOCK_EX | LOCK_NB) != 0) {
            return fail(system_error_text(EEXIST));  // a writer holds it
        }
        if (names_open_file(temporary, existing.get())) ::unlink(temporary.c_str());
    }
    return fail(system_error_text(EEXIST));
}

}  // namespace

uint64_t size_limit_of(FileKind kind) {
    constexpr uint64_t kMiB = uint64_t{1} << 20;
    switch (kind) {
        case FileKind::StateFile:
            return 1 * kMiB;
        case FileKind::Ledger:
            return 16 * kMiB;
        case FileKind::Layout:
            return 32 * kMiB;
        case FileKind::Table:
            return 16 * kMiB;
        case FileKind::SystemText:
            return 64 * kMiB;
        case FileKind::Picture:
            return 256 * kMiB;
        case FileKind::Ticket:
            return 8 << 10;
    }
    return 1 * kMiB;
}

std::string name_file_in(std::string_view shown, std::string_view failure) {
    const std::string name = file_name_of(std::string(shown));
    constexpr std::string_view kNoMemory = "not enough memory for ";
    if (!name.empty() && failure.starts_with(name) &&
        failure.substr(name.size()).starts_with(" is ")) {
        return fmt::format("{}{}", shown, failure.substr(name.size()));
    }
    if (failure.starts_with(kNoMemory) && failure.substr(kNoMemory.size()) == name) {
        return std::string(failure);
    }
    return fmt::format("{}: {}", shown, failure);
}

std::string system_error_text(int error_number) {
    return std::strerror(error_number);
}

Result<std::optional<FileState>> read_file_state(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return std::optional<FileState>{};
        return fail(system_error_text(errno));
    }
    constexpr int64_t kBillion = 1'000'000'000;
    return std::optional<FileState>(
        FileState{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
                  static_cast<uint64_t>(info.st_size),
                  static_cast<int64_t>(info.st_mtim.tv_sec) * kBillion + info.st_mtim.tv_nsec,
                  static_cast<int64_t>(info.st_ctim.tv_sec) * kBillion + info.st_ctim.tv_nsec});
}

Result<int> open_regular_file(const std::string& path, int flags, mode_t mode) {
    auto fd = open_without_waiting(path, flags, mode);
    if (!fd) return opening_failure(path, fd.error());
    return *fd;
}

Result<std::string> read_file(const std::string& path, FileKind kind) {
    auto read = read_file_if_present(path, kind);
    if (!read) return fail(read.error());
    if (!*read) return fail(system_error_text(ENOENT));
    return std::move(**read);
}

Result<std::string> read_open_file(int fd, const std::string& path, FileKind kind) {
    const uint64_t limit = size_limit_of(kind);
    struct stat info {};
    if (::fstat(fd, &info) != 0) return fail(system_error_text(errno));
    const auto size = static_cast<uint64_t>(info.st_size);
    if (size > limit) return fail(too_large_text(path, limit));
    return catch_no_memory(file_name_of(path), [&] { return read_all(fd, size, limit, path); });
}

Result<std::optional<std::string>> read_file_if_present(const std::string& path, FileKind kind) {
    auto opened = open_without_waiting(path, O_RDONLY, 0);
    if (!opened) {
        if (opened.error() == ENOENT) return std::optional<std::string>{};
        return opening_failure(path, opened.error());
    }
    FileDescriptor fd(*opened);
    auto bytes = read_open_file(fd.get(), path, kind);
    if (!bytes) return fail(bytes.error());
    return std::optional<std::string>(std::move(*bytes));
}

std::string temporary_path_for(const std::string& target, int process_id) {
    std::filesystem::path path(target);
    path.replace_extension(fmt::format("{}.tmp", process_id));
    return path.string();
}

Status write_file_atomically(const std::string& path, std::span<const char> bytes) {
    return write_file_atomically(path, bytes, static_cast<int>(::getpid()));
}

Status write_file_atomically(const std::string& path, std::span<const char> bytes, int process_id) {
    // A link (into a folder synced elsewhere, say) keeps leading to the file written.
    auto target = follow_links(path);
    if (!target) return fail(target.error());
    if (Status replaceable = check_replaceable(*target, path); !replaceable) return replaceable;
    remove_stale_temporaries(*target);
    const std::string temporary = temporary_path_for(*target, process_id);
    if (int fault = injected_write_fault(WriteStep::Create, path)) {
        return fail(system_error_text(fault));
    }
    auto created = create_locked_temporary(temporary);
    if (!created) return fail(created.error());
    const int fd = *created;

    Status written;
    if (int fault = injected_write_fault(WriteStep::Write, path)) {
        (void)write_all(fd, bytes.first(bytes.size() / 2));  // the failure is the fault's
        written = fail(system_error_text(fault));
    } else {
        written = write_all(fd, bytes);
    }
    if (written) {
        if (int fault = injected_write_fault(WriteStep::Flush, path)) {
            written = fail(system_error_text(fault));
        } else if (flush_to_disk(fd) != 0) {
            written = fail(system_error_text(errno));
        }
    }
    // Renamed while still locked, so that no other writer takes it for a stale one; the target
    // is looked at again, since something else may have been put in its place meanwhile.
    if (written) written = check_replaceable(*target, path);
    if (written) {
        if (int fault = injected_write_fault(WriteStep::Rename, path)) {
            written = fail(system_error_text(fault));
        } else if (::rename(temporary.c_str(), target->c_str()) != 0) {
            written = fail(system_error_text(errno));
        }
    }
    if (!written) ::unlink(temporary.c_str());
    ::close(fd);
    if (!written) return written;
    flush_parent_folder(*target);
    return {};
}

std::string fixed_temporary_path_for(const std::string& target) {
    std::filesystem::path path(target);
    path.replace_extension("tmp");
    return path.string();
}

Status write_file_through(const std::string& path, std::span<const char> bytes,
                          const std::string& temporary) {
    auto target = follow_links(path);
    if (!target) return fail(target.error());
    if (Status replaceable = check_replaceable(*target, path); !replaceable) return replaceable;
    if (int fault = injected_write_fault(WriteStep::Create, path)) {
        return fail(system_error_text(fault));
    }
    // A link in the temporary's place is refused rather than followed to a file elsewhere.
    auto opened =
        open_regular_file(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (!opened) return fail(opened.error());
    FileDescriptor fd(*opened);
    Status written;
    if (int fault = injected_write_fault(WriteStep::Write, path)) {
        (void)write_all(fd.get(), bytes.first(bytes.size() / 2));  // the failure is the fault's
        written = fail(system_error_text(fault));
    } else {
        written = write_all(fd.get(), bytes);
    }
    if (!written) return written;
    if (int fault = injected_write_fault(WriteStep::Flush, path)) {
        return fail(system_error_text(fault));
    }
    if (flush_to_disk(fd.get()) != 0) return fail(system_error_text(errno));
    if (::close(fd.release()) != 0) return fail(system_error_text(errno));
    if (Status replaceable = check_replaceable(*target, path); !replaceable) return replaceable;
    if (int fault = injected_write_fault(WriteStep::Rename, path)) {
        return fail(system_error_text(fault));
    }
    if (::rename(temporary.c_str(), target->c_str()) != 0) return fail(system_error_text(errno));
    flush_parent_folder(*target);
    return {};
}

}  // namespace marrowick
