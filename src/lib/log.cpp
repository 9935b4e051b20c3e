#include "lib/log.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "lib/clock.hpp"
#include "lib/files.hpp"
#include "lib/host.hpp"
#include "lib/once_cell.hpp"

namespace marrowick {
namespace {

struct LogFile {
    int fd = -1;  // -1: the open failed, lines go to the host's log only
};

OnceCell<Instant> log_clock;
OnceCell<LogFile> log_file;
std::mutex& log_mutex() {
    static auto* mutex = new std::mutex();
    return *mutex;
}

void write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return;  // a write error is dropped
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

}  // namespace

std::string format_log_file_line(double seconds, std::string_view text) {
    return fmt::format("[{:9.3f}] {}\n", seconds, text);
}

void log_line(std::string_view text) {
    // The time is taken first: once the host has the line, this thread reads nothing more of
    // the program's state (a caller that waits for the line may go on at once).
    const LogFile* file = log_file.get();
    std::string line;
    if (file != nullptr) {
        const Instant* opened = log_clock.get();
        double seconds = 0;
        if (opened != nullptr) {
            auto elapsed = now() - *opened;
            auto whole = std::chrono::duration_cast<std::chrono::seconds>(elapsed);
            auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed - whole);
            seconds = static_cast<double>(whole.count()) + static_cast<double>(nanos.count()) / 1e9;
        }
        line = format_log_file_line(seconds, text);
    }
    host_log(text);
    if (file == nullptr) return;
    std::lock_guard lock(log_mutex());
    if (file->fd >= 0) write_all(file->fd, line);
}

void open_log_file(const std::string& folder) {
    // The first folder keeps the log: a later call creates no file in another.
    if (log_file.get() != nullptr) return;
    log_clock.set(now());
    // A FIFO or a device in its place is no log file: lines then go to the host's log only.
    auto opened = open_regular_file(folder + "/marrowick.log", O_WRONLY | O_APPEND | O_CREAT, 0666);
    const int fd = opened.value_or(-1);
    if (!log_file.set(LogFile{fd}) && fd >= 0) ::close(fd);
}

}  // namespace marrowick
