// Failures travel as short English texts: an operation answers its value or a text.
// Threads: any thread.
#pragma once

#include <concepts>
#include <expected>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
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
    // An answer equals a value when it holds an equal value. (Without it clang finds the
    // comparison with a value ambiguous between the one above and std::expected's own.)
    template <class U>
    friend bool operator==(const Result& a, const U& value) requires(
        !std::is_void_v<T> && !std::is_same_v<U, Result> &&
        std::equality_comparable_with<const T&, const U&>) {
        return a.has_value() && *a == value;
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

// Runs work that answers a Result or a Status, turning a failed allocation inside it into its
// failure "not enough memory for {}" filled with `what`: under a memory limit a step, a reader
// or a painter's drawing fails alone, and no std::bad_alloc reaches its caller.
template <class Work>
auto catch_no_memory(std::string_view what, Work&& work) -> decltype(work()) {
    try {
        return work();
    } catch (const std::bad_alloc&) {
        return failf("not enough memory for {}", what);
    }
}

}  // namespace marrowick
