// Every text that the player sees passes through `tr` (a plain text) or `tr_format` (a template
// with placeholders) in the current UI language. The English text is the key; a text without a
// row in the current language is shown in English.
// Threads: any thread; nothing here takes a lock or allocates but `tr_format`.
#pragma once

#include <concepts>
#include <span>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace marrowick {

// The current language's translation of the English text: a view into the built-in texts, or
// the argument itself when there is none (so it lives only as long as the argument does).
// Allocates nothing; callable from any thread.
std::string_view tr(std::string_view english);

// Integers are shown in decimal; a bool or a char is no argument.
template <class T>
concept DisplayInteger = std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char>;

// One argument of a template in its plain display form: a text as it is, an integer in decimal.
class FormatArgument {
public:
    FormatArgument(std::string_view text) : text_(text) {}
    FormatArgument(const std::string& text) : text_(text) {}
    FormatArgument(const char* text) : text_(text) {}
    template <DisplayInteger T>
    FormatArgument(T value) {
        auto end = fmt::format_to_n(buffer_, sizeof buffer_, "{}", value).out;
        text_ = std::string_view(buffer_, static_cast<size_t>(end - buffer_));
    }
    // The text may point into the argument itself.
    FormatArgument(const FormatArgument&) = delete;
    FormatArgument& operator=(const FormatArgument&) = delete;

    std::string_view text() const { return text_; }

private:
    char buffer_[24];
    std::string_view text_;
};

// Fills "{}" (the next argument) and "{0}", "{1}", ... (an argument by position); everything
// else, also a placeholder for an argument that is missing, stays as written.
std::string fill_placeholders(std::string_view text, std::span<const FormatArgument> arguments);

// `tr` of the template with its placeholders filled from the arguments.
template <class... Args>
std::string tr_format(std::string_view english, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        return fill_placeholders(tr(english), {});
    } else {
        const FormatArgument arguments[] = {args...};
        return fill_placeholders(tr(english), arguments);
    }
}

}  // namespace marrowick
