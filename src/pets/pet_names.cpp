/*
 * Decides in one pass over its code points whether a text may be an animal's name.
 */
#include "pets/pet_names.hpp"

#include "lib/letters_and_digits.hpp"
#include "lib/text.hpp"

namespace marrowick {
namespace {

constexpr size_t kMostNameCharacters = 16;

}  // namespace

bool is_valid_pet_name(std::string_view name) {
    if (!is_valid_utf8(name) || trim(name) != name) return false;
    size_t characters = 0;
    bool letter_or_digit = false;
    for (size_t at = 0; at < name.size();) {
        // Code points are counted, not bytes: a two-byte é adds 1. Decoding relies on the UTF-8
        // check above.
        const char32_t c = next_code_point(name, at);
        if (is_letter_or_digit(c)) {
            letter_or_digit = true;
        } else if (c != U' ' && c != U'\'' && c != U'-') {
            return false;
        }
        ++characters;
    }
    return characters >= 1 && characters <= kMostNameCharacters && letter_or_digit;
}

}  // namespace marrowick
