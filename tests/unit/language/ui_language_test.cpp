// The script of each UI language, which picks the order of the fonts.
#include <gtest/gtest.h>

#include "language/ui_language.hpp"

namespace marrowick {
namespace {

TEST(UiLanguage, KoreanJapaneseAndChineseAreWrittenInTheCjkScriptTheRestInLatin) {
    for (int index = 0; index < kLanguageCount; ++index) {
        const auto language = static_cast<UiLanguage>(index);
        const bool cjk = language == UiLanguage::Korean || language == UiLanguage::Japanese ||
                         language == UiLanguage::SimplifiedChinese ||
                         language == UiLanguage::TraditionalChinese;
        EXPECT_EQ(script_of(language), cjk ? Script::Cjk : Script::Latin) << "language " << index;
    }
}

}  // namespace
}  // namespace marrowick
