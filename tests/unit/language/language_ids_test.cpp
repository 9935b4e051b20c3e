// The game's ids of the UI languages and the names that the log prints.
#include <gtest/gtest.h>

#include <set>

#include "language/language_ids.hpp"

namespace {

using marrowick::UiLanguage;

struct LanguageRow {
    UiLanguage language;
    const char* code;
    const char* name;
    uint32_t game_id;
};

// The ids as the game reports them.
const LanguageRow kRows[] = {
    {UiLanguage::English, "en", "English", 0x08659ed8},
    {UiLanguage::French, "fr", "French", 0xaa176149},
    {UiLanguage::German, "de", "German", 0x64cb58da},
    {UiLanguage::Italian, "it", "Italian", 0x16e0b732},
    {UiLanguage::Spanish, "es", "Spanish", 0xc15b10c4},
    {UiLanguage::Mexican, "es-MX", "Mexican", 0xa39448f0},
    {UiLanguage::Brazilian, "pt", "Brazilian", 0xbcc4f740},
    {UiLanguage::Polish, "pl", "Polish", 0x0ffe1db5},
    {UiLanguage::Russian, "ru", "Russian", 0xcf079985},
    {UiLanguage::Korean, "ko", "Korean", 0x05eb1317},
    {UiLanguage::Japanese, "ja", "Japanese", 0x8cc421eb},
    {UiLanguage::SimplifiedChinese, "zh-Hans", "SimplifiedChinese", 0xb45136c5},
    {UiLanguage::TraditionalChinese, "zh-Hant", "TraditionalChinese", 0x1a5a82da},
};

TEST(LanguageIds, EveryLanguageHasItsCodeNameAndGameId) {
    ASSERT_EQ(std::size(kRows), static_cast<size_t>(marrowick::kLanguageCount));
    std::set<uint32_t> ids;
    for (const LanguageRow& row : kRows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(marrowick::language_code(row.language), row.code);
        EXPECT_EQ(marrowick::language_name(row.language), row.name);
        EXPECT_EQ(marrowick::language_game_id(row.language), row.game_id);
        ids.insert(row.game_id);
    }
    EXPECT_EQ(ids.size(), std::size(kRows)) << "two languages share an id";
}

TEST(LanguageIds, TheHashTakesTheBytesAsGiven) {
    // Lower-casing belongs to the game id, not to the hash: the mixed-case codes hash apart.
    EXPECT_EQ(marrowick::jenkins_one_at_a_time("es-mx"), 0xa39448f0u);
    EXPECT_NE(marrowick::jenkins_one_at_a_time("es-MX"), 0xa39448f0u);
    EXPECT_EQ(marrowick::jenkins_one_at_a_time(""), 0u);
    // Bytes above 0x7f are added as unsigned values.
    EXPECT_EQ(marrowick::jenkins_one_at_a_time("\xff"), 0xc7b20f1du);
}

}  // namespace
