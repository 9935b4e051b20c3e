/*
 * Keeps one table of codes and names, and derives from it at compile time the ids that the game
 * reports. All three lookups go through the same index, so a language's code, name and id come
 * from the same row.
 */
#include "language/language_ids.hpp"

#include <array>

namespace marrowick {
namespace {

struct LanguageIds {
    std::string_view code;
    std::string_view name;
};

// Rows must follow the order of the `UiLanguage` enumerators, because the enumerator's value is
// the index.
constexpr std::array<LanguageIds, kLanguageCount> kLanguages = {{
    {"en", "English"},
    {"fr", "French"},
    {"de", "German"},
    {"it", "Italian"},
    {"es", "Spanish"},
    {"es-MX", "Mexican"},
    {"pt", "Brazilian"},
    {"pl", "Polish"},
    {"ru", "Russian"},
    {"ko", "Korean"},
    {"ja", "Japanese"},
    {"zh-Hans", "SimplifiedChinese"},
    {"zh-Hant", "TraditionalChinese"},
}};

// "es-MX" is hashed as "es-mx". The view below spans the code's full length, so a code must fit
// the 16 bytes; a longer one stops the build, since the ids are computed at compile time.
constexpr uint32_t hash_lowered(std::string_view code) {
    // The codes are short; lower-case them into a small buffer.
    char lowered[16] = {};
    for (size_t i = 0; i < code.size() && i < sizeof lowered; ++i) {
        char c = code[i];
        lowered[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return jenkins_one_at_a_time(std::string_view(lowered, code.size()));
}

constexpr std::array<uint32_t, kLanguageCount> make_game_ids() {
    std::array<uint32_t, kLanguageCount> ids{};
    for (size_t i = 0; i < kLanguages.size(); ++i)
        ids[i] = hash_lowered(kLanguages[i].code);
    return ids;
}

constexpr std::array<uint32_t, kLanguageCount> kGameIds = make_game_ids();

static_assert(kGameIds[0] == 0x08659ed8, "the game id of English");

size_t index_of(UiLanguage language) {
    auto index = static_cast<size_t>(language);
    // A value outside the table falls back to row 0, English.
    return index < kLanguages.size() ? index : 0;
}

}  // namespace

std::string_view language_code(UiLanguage language) {
    return kLanguages[index_of(language)].code;
}

std::string_view language_name(UiLanguage language) {
    return kLanguages[index_of(language)].name;
}

uint32_t language_game_id(UiLanguage language) {
    return kGameIds[index_of(language)];
}

}  // namespace marrowick
