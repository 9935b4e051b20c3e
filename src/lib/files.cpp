#include "lib/files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fmt/format.h>

#include "lib/text.hpp"
#include "lib/write_faults.hpp"

namespace marrowick {
namespace {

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

// Flushes the folder that holds `path`, so that a rename in it survives a power loss.
void flush_parent_folder(const std::string& path) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::string system_error_text(int error_number) {
    return std::strerror(error_number);
}

Result<std::string> read_file(const std::string& path) {
    auto read = read_file_if_present(path);
    if (!read) return fail(read.error());
    if (!*read) return fail(system_error_text(ENOENT));
    return std::move(**read);
}

Result<std::optional<std::string>> read_file_if_present(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return std::optional<std::string>{};
        return fail(system_error_text(errno));
    }
    std::string bytes;
    char buffer[65536];
    while (true) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            int error = errno;
            ::close(fd);
            return fail(system_error_text(error));
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return std::optional<std::string>(std::move(bytes));
}

Result<std::optional<std::string>> read_text_file_if_present(const std::string& path) {
    auto read = read_file_if_present(path);
    if (read && *read && !is_valid_utf8(**read)) return fail("stream did not contain valid UTF-8");
    return read;
}

std::string temporary_path_for(const std::string& target, int process_id) {
    std::filesystem::path path(target);
    path.replace_extension(fmt::format("{}.tmp", process_id));
    return path.string();
}

Status write_file_atomically(const std::string& path, std::span<const char> bytes) {
    std::string temporary = temporary_path_for(path, static_cast<int>(::getpid()));
    if (int fault = injected_write_fault(WriteStep::Create, path)) {
        return fail(system_error_text(fault));
    }
    int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return fail(system_error_text(errno));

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
        } else if (::fsync(fd) != 0) {
            written = fail(system_error_text(errno));
        }
    }
    ::close(fd);
    if (written) {
        if (int fault = injected_write_fault(WriteStep::Rename, path)) {
            written = fail(system_error_text(fault));
        } else if (::rename(temporary.c_str(), path.c_str()) != 0) {
            written = fail(system_error_text(errno));
        }
    }
    if (!written) {
        ::unlink(temporary.c_str());
        return written;
    }
    flush_parent_folder(path);
    return {};
}

}  // namespace marrowick
