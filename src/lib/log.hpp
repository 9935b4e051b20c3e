// One log line goes to Wyndrel's log and, once start-up opened it, to marrowick.log.
// Threads: `log_line` and `logf` any thread; `open_log_file` the start thread.
#pragma once

#include <string>
#include <string_view>

#include <fmt/format.h>

namespace marrowick {

void log_line(std::string_view text);

template <class... Args>
void logf(fmt::format_string<Args...> format, Args&&... args) {
    log_line(fmt::format(format, std::forward<Args>(args)...));
}

// Opens marrowick.log in the folder for appending; called once by start-up.
void open_log_file(const std::string& folder);

// The file form of a line: the seconds since the log opened, right-aligned in 9 characters
// with 3 decimals, in brackets, a blank, the text and a line feed.
std::string format_log_file_line(double seconds, std::string_view text);

}  // namespace marrowick
