// The 13 UI languages and the one that the player sees now.
// Threads: any thread, but see `set_current_language`.
#pragma once

#include <cstdint>
#include <string_view>

#include "canvas/soft/script.hpp"

namespace marrowick {

enum class UiLanguage : uint8_t {
    English = 0,
    French = 1,
    German = 2,
    Italian = 3,
    Spanish = 4,
    Mexican = 5,
    Brazilian = 6,
    Polish = 7,
    Russian = 8,
    Korean = 9,
    Japanese = 10,
    SimplifiedChinese = 11,
    TraditionalChinese = 12,
};

inline constexpr int kLanguageCount = 13;

// Korean, Japanese and the two Chinese scripts.
constexpr bool is_cjk(UiLanguage language) {
    return static_cast<uint8_t>(language) > 8;
}

// The script that the language's texts are written in, which picks the fonts.
constexpr Script script_of(UiLanguage language) {
    return is_cjk(language) ? Script::Cjk : Script::Latin;
}

// Read from any thread without a lock.
UiLanguage current_language();

// Only the language tick changes it, on the script thread (and tests).
void set_current_language(UiLanguage language);

}  // namespace marrowick
