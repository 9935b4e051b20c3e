#include "lib/letters_and_digits.hpp"

#include <algorithm>
#include <iterator>

namespace marrowick {
namespace {

struct CharacterRange {
    char32_t first;
    char32_t last;
};

constexpr CharacterRange kLettersAndDigits[] = {
#include "lib/letters_and_digits.inc"
};

}  // namespace

bool is_letter_or_digit(char32_t c) {
    // The first range that ends at or after the character.
    const CharacterRange* range =
        std::lower_bound(std::begin(kLettersAndDigits), std::end(kLettersAndDigits), c,
                         [](const CharacterRange& r, char32_t value) { return r.last < value; });
    return range != std::end(kLettersAndDigits) && range->first <= c;
}

}  // namespace marrowick
