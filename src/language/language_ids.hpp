// What the game calls each UI language: its code and the id that the game reports for it.
// Threads: any thread.
#pragma once

#include <cstdint>
#include <string_view>

#include "language/ui_language.hpp"

namespace marrowick {

// Jenkins' one-at-a-time hash of the bytes, modulo 2^32; with `capitals_as_lower`, each ASCII
// capital A to Z counts as its lower-case letter (the game's UI names are hashed so).
constexpr uint32_t jenkins_one_at_a_time(std::string_view bytes, bool capitals_as_lower = false) {
    uint32_t value = 0;
    for (char c : bytes) {
        if (capitals_as_lower && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        value += static_cast<uint8_t>(c);
        value += value << 10;
        value ^= value >> 6;
    }
    value += value << 3;
    value ^= value >> 11;
    value += value << 15;
    return value;
}

// The language's code: "en", "fr", ..., "es-MX", "zh-Hans", "zh-Hant".
std::string_view language_code(UiLanguage language);

// The enumerator's name ("French", "SimplifiedChinese"), as the log prints it.
std::string_view language_name(UiLanguage language);

// The id that the game reports for the language: the hash of its code in ASCII lower case.
uint32_t language_game_id(UiLanguage language);

}  // namespace marrowick
