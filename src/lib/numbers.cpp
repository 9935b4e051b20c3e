/*
 * Reads floats from text, writes them back without an exponent, and scales prices in whole
 * numbers. Reading checks the whole grammar by hand before `std::from_chars` converts, so the
 * later steps can rely on well-formed text. `parse_finite_float` narrows what `parse_float_text`
 * answers, and `format_shortest_point` builds on `format_plain_float`. Nothing here keeps state
 * between calls.
 */
#include "lib/numbers.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <fmt/format.h>

#include "lib/text.hpp"

namespace marrowick {
namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The decimal exponent of the first significant digit of a number whose grammar was checked
// (0 for 1 to 9.99..., 2 for 100, -3 for 0.001): only used to tell an overflow from an
// underflow, so a rough value serves.
long long rough_magnitude(std::string_view number) {
    const size_t end = std::min(number.find_first_of("eE"), number.size());
    const std::string_view mantissa = number.substr(0, end);
    const size_t point = std::min(mantissa.find('.'), mantissa.size());
    const size_t first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos) return 0;
    // The point's index counts the digits before it. In "100" the point counts as at 3 and the
    // first significant digit is at 0, giving 2; in "0.001" they are at 1 and 4, giving -3.
    long long magnitude = first < point ? static_cast<long long>(point - first) - 1
                                        : -static_cast<long long>(first - point);
    if (end < number.size()) {
        std::string_view rest = number.substr(end + 1);
        bool negative = false;
        // `rest` is not empty here: the caller's grammar check demands a digit after the "e".
        if (rest.front() == '+' || rest.front() == '-') {
            negative = rest.front() == '-';
            rest.remove_prefix(1);
        }
        long long exponent = 0;
        // The cap keeps an exponent of any number of digits from overflowing the sum.
        for (char c : rest)
            exponent = std::min<long long>(exponent * 10 + (c - '0'), 1'000'000'000);
        magnitude += negative ? -exponent : exponent;
    }
    return magnitude;
}

}  // namespace

std::optional<float> parse_float_text(std::string_view text) {
    bool negative = false;
    // The sign is taken off here because `std::from_chars` accepts no "+". A second sign then
    // fails the digit check below.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const std::string lower = ascii_lower(text);
    if (lower == "inf" || lower == "infinity") {
        const float infinity = std::numeric_limits<float>::infinity();
        return negative ? -infinity : infinity;
    }
    if (lower == "nan") return std::numeric_limits<float>::quiet_NaN();

    // Digits with an optional fraction, at least one digit in all; then an optional exponent.
    size_t at = 0;
    size_t digits = 0;
    while (at < text.size() && is_digit(text[at])) {
        ++at;
        ++digits;
    }
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && is_digit(text[at])) {
            ++at;
            ++digits;
        }
    }
    // Refuses an empty text, a lone sign, "." and "e5".
    if (digits == 0) return std::nullopt;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        size_t exponent_digits = 0;
        while (at < text.size() && is_digit(text[at])) {
            ++at;
            ++exponent_digits;
        }
        if (exponent_digits == 0) return std::nullopt;
    }
    if (at != text.size()) return std::nullopt;

    float value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) {
        // `std::from_chars` reports both directions with the same error and leaves `value` unset,
        // so the size decides: "1e39" has magnitude 39 and becomes infinity, "1e-50" has -50 and
        // becomes zero.
        value = rough_magnitude(text) > 0 ? std::numeric_limits<float>::infinity() : 0.0f;
    } else if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    // Negating last also keeps the sign of a zero, so "-0" reads as -0.
    return negative ? -value : value;
}

std::optional<float> parse_finite_float(std::string_view text) {
    const std::optional<float> value = parse_float_text(text);
    if (!value || std::isnan(*value)) return std::nullopt;
    if (!std::isinf(*value)) return value;
    // An infinity written as a word is refused; one that only stands for a large number is the
    // largest float.
    if (text.find_first_of("0123456789") == std::string_view::npos) return std::nullopt;
    // "-1e39" was read as minus infinity and becomes the lowest finite float.
    return std::copysign(std::numeric_limits<float>::max(), *value);
}

std::string format_plain_float(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // fmt writes the shortest digits that read back as the same float, with an exponent for
    // very small or large values; the exponent is moved into the digits here.
    std::string shortest = fmt::format("{}", value);
    const size_t e = shortest.find('e');
    if (e == std::string::npos) return shortest;

    // `strtol` takes the sign after the "e" as well, so "e-07" gives -7.
    const long exponent = std::strtol(shortest.c_str() + e + 1, nullptr, 10);
    std::string mantissa = shortest.substr(0, e);
    std::string sign;
    if (mantissa.front() == '-') {
        sign = "-";
        mantissa.erase(0, 1);
    }
    std::string digits;
    long point = 0;  // digits before the decimal point
    for (char c : mantissa) {
        if (c == '.') {
            point = static_cast<long>(digits.size());
        } else {
            digits += c;
        }
    }
    if (mantissa.find('.') == std::string::npos) point = static_cast<long>(digits.size());
    // Moves the point by the exponent; it may now lie before the first digit or past the last. For
    // "1.5e-07" the digits are "15" and the point goes from 1 to -6.
    point += exponent;
    std::string out;
    // Three cases: the point at -6 puts six zeros before "15" ("0.00000015"); a point past the
    // digits appends zeros ("1e+20" has its point at 21, so 20 zeros follow the "1"); otherwise it
    // splits the digits.
    if (point <= 0) {
        out = "0." + std::string(static_cast<size_t>(-point), '0') + digits;
    } else if (point >= static_cast<long>(digits.size())) {
        out = digits + std::string(static_cast<size_t>(point) - digits.size(), '0');
    } else {
        out = digits.substr(0, static_cast<size_t>(point)) + "." +
              digits.substr(static_cast<size_t>(point));
    }
    // Only zeros after a point are dropped. The loop ends once the point itself goes, or the zeros
    // of a whole number such as "10." would follow it.
    while (out.find('.') != std::string::npos && (out.back() == '0' || out.back() == '.')) {
        const bool was_point = out.back() == '.';
        out.pop_back();
        if (was_point) break;
    }
    return sign + out;
}

std::string format_shortest_point(const Vector3& at) {
    auto coordinate = [](float value) {
        std::string text = format_plain_float(value);
        // NaN and the infinities have no point either, so they are kept out by the finite check.
        if (std::isfinite(value) && text.find('.') == std::string::npos) text += ".0";
        return text;
    };
    return fmt::format("[{}, {}, {}]", coordinate(at.x), coordinate(at.y), coordinate(at.z));
}

uint32_t scale_price_by_percent(uint32_t price, uint64_t percent) {
    // Widened first, so that the product is not cut to 32 bits. The product is in hundredths: a
    // price of 3 at 50 percent is 150, and adding 50 before the division gives 2.
    const uint64_t scaled = uint64_t{price} * percent;
    // A product of zero also ends here, so a price of 0 becomes 1.
    if (scaled < 50) return 1;
    return static_cast<uint32_t>(std::min<uint64_t>((scaled + 50) / 100, 2147483647));
}

}  // namespace marrowick
