// Failures travel as short English texts: an operation answers its value or a text.
// Threads: any thread.
#pragma once

#include <expected>
#include <string>
#include <utility>

#include <fmt/format.h>

namespace marrowick {

// A value or the text of a failure. Dropping one unread is a compile error: a caller handles
// it, or casts it to void with a comment that says why the answer does not matter.
template <class T>
class [[nodiscard]] Result : public std::expected<T, std::string> {
public:
    using std::expected<T, std::string>::expected;
    Result(std::expected<T, std::string> other)  // NOLINT: converts implicitly, as it should
        : std::expected<T, std::string>(std::move(other)) {}

    // Two answers are equal when both hold equal values or equal failure texts.
    friend bool operator==(const Result& a, const Result& b) {
        using Base = std::expected<T, std::string>;
        return static_cast<const Base&>(a) == static_cast<const Base&>(b);
    }
};

// Success or the text of a failure.
using Status = Result<void>;

inline std::unexpected<std::string> fail(std::string text) {
    return std::unexpected(std::move(text));
}

template <class... Args>
std::unexpected<std::string> failf(fmt::format_string<Args...> format, Args&&... args) {
    return std::unexpected(fmt::format(format, std::forward<Args>(args)...));
}

}  // namespace marrowick
