// The name rule of the animals: letters and digits of any script, spaces, apostrophes and
// hyphens, 1 to 16 characters, no white space at either end.
#include <gtest/gtest.h>

#include "pets/pet_names.hpp"

namespace {

TEST(PetNames, TheNameRule) {
    struct Case {
        const char* name;
        bool valid;
    };
    const Case cases[] = {
        {"Bruno", true},
        {"O'Malley", true},
        {"Jean-Luc 2", true},
        {"7", true},
        {"\u041c\u0443\u0440\u043a\u0430", true},  // Cyrillic
        {"\u30e2\u30e2", true},                    // Katakana
        {"\ud638\ub791\uc774", true},              // Hangul
        {"\u0663\u0664", true},                    // Arabic-Indic digits
        {"\u216b", true},                          // a Roman numeral, a letter number
        // Sixteen characters of three bytes each.
        {"\u5c0f\u767d\u5c0f\u767d\u5c0f\u767d\u5c0f\u767d\u5c0f\u767d\u5c0f\u767d\u5c0f\u767d"
         "\u5c0f\u767d",
         true},
        {"Abcdefghijklmnop", true},
        {"Abcdefghijklmnopq", false},  // 17
        {"", false},
        {" Bruno", false},
        {"Bruno ", false},
        {"Bruno\u3000", false},
        {"'-' -", false},  // no letter or digit
        {"Bru\tno", false},
        {"Bru_no", false},
        {"Bruno!", false},
        {"Rex\U0001F436", false},
        {"Bru\xffno", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(marrowick::is_valid_pet_name(c.name), c.valid) << c.name;
    }
}

}  // namespace
