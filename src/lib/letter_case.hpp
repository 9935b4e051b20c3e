// Letter case of UTF-8 text by the full Unicode mappings, the same in every language: the
// mappings that change a text's length ("ß" upper-cased is "SS", "İ" lower-cased is "i" with a
// combining dot) and the final sigma, which lower-cases to "ς" at the end of a word. The
// directory sorts names by their lower-cased bytes and upper-cases its headings here, so that
// both follow one table: libunistring's, linked into the library.
// Threads: any thread.
#pragma once

#include <string>
#include <string_view>

#include "lib/result.hpp"

namespace marrowick {

// "not UTF-8 text" for a text that is not, "not enough memory for a case mapping" when the
// mapped text cannot be held.
Result<std::string> to_lower_case(std::string_view text);
Result<std::string> to_upper_case(std::string_view text);

}  // namespace marrowick
