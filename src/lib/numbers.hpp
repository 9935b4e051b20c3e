// Decimal numbers in the program's text files: the common reading of a 32-bit float and its
// shortest plain writing.
// Threads: any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lib/vector3.hpp"

namespace marrowick {

// An optional sign, then digits with an optional fraction ("5", "5.", ".5", "-0.25") and an
// optional exponent ("1e6", "2.5E-3"), or "inf", "infinity" or "nan" in any case; nothing
// around it. Rounded to the nearest float; too large a value reads as an infinity, too small a
// one as zero.
std::optional<float> parse_float_text(std::string_view text);

// A float column of a table or a state file: read as `parse_float_text` reads it, but "inf",
// "infinity" and "nan" are refused, and a number too large for a float reads as the largest
// float of its sign, so that no row holds a value that is not finite and no row fails only
// for its magnitude.
std::optional<float> parse_finite_float(std::string_view text);

// The shortest decimal text that reads back as the same float, in positional notation without
// an exponent and without a trailing ".0": "12.5", "3", "-0.25", "-0", "0.00001". NaN is "NaN",
// the infinities are "inf" and "-inf".
std::string format_plain_float(float value);

// A point as the log shows it, "[x, y, z]": each coordinate as above with at least one decimal
// ("3.0", "-0.0", "12.5"; NaN and the infinities unchanged).
std::string format_shortest_point(const Vector3& at);

// A price times a percentage, rounded half up to whole dollars: at least 1 dollar (a scaled
// price below half a dollar) and at most 2,147,483,647.
uint32_t scale_price_by_percent(uint32_t price, uint64_t percent);

}  // namespace marrowick
