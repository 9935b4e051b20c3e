// Failures travel as short English texts: an operation answers its value or a text.
#pragma once

#include <expected>
#include <string>
#include <utility>

#include <fmt/format.h>

namespace marrowick {

template <class T>
using Result = std::expected<T, std::string>;
using Status = std::expected<void, std::string>;

inline std::unexpected<std::string> fail(std::string text) {
    return std::unexpected(std::move(text));
}

template <class... Args>
std::unexpected<std::string> failf(fmt::format_string<Args...> format, Args&&... args) {
    return std::unexpected(fmt::format(format, std::forward<Args>(args)...));
}

}  // namespace marrowick
