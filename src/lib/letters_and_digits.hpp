// Whether a character is a Unicode letter or digit: the Alphabetic property, or a Number
// category (decimal digits, letter numbers and other numbers).
// Threads: any thread.
#pragma once

namespace marrowick {

bool is_letter_or_digit(char32_t c);

}  // namespace marrowick
