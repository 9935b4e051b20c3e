// `tr` and `tr_format`: the lookup in the current language and the placeholder rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "language/built_in_texts.hpp"
#include "language/translations.hpp"
#include "language/ui_language.hpp"
#include "support/allocation_counter.hpp"

namespace {

using marrowick::set_current_language;
using marrowick::tr;
using marrowick::tr_format;
using marrowick::UiLanguage;

bool points_into(std::string_view part, std::string_view whole) {
    return part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size();
}

TEST(Translation, EnglishGivesTheArgumentItself) {
    const std::string text = "Invalid settings";
    std::string_view shown = tr(text);
    EXPECT_EQ(shown.data(), text.data());
    EXPECT_EQ(shown.size(), text.size());
    EXPECT_EQ(tr_format("{} of {}", 3, 5), "3 of 5");
}

TEST(Translation, ATranslatedTextIsAViewIntoTheBuiltInText) {
    set_current_language(UiLanguage::French);
    std::string_view shown = tr("Invalid settings");
    EXPECT_EQ(shown, "Paramètres non valides");
    EXPECT_TRUE(points_into(shown, marrowick::built_in_text(UiLanguage::French)));
    EXPECT_EQ(tr_format("Cannot save settings: {}", "No space left on device"),
              "Impossible d’enregistrer les paramètres\u00a0: No space left on device");

    set_current_language(UiLanguage::Japanese);
    EXPECT_EQ(tr("Invalid settings"), "設定が無効です");
    set_current_language(UiLanguage::English);
    EXPECT_EQ(tr("Invalid settings"), "Invalid settings");
}

TEST(Translation, OnlyTheExactEnglishBytesAreTranslated) {
    set_current_language(UiLanguage::German);
    ASSERT_EQ(tr("Invalid settings"), "Ungültige Einstellungen");
    for (std::string_view near : {"Invalid settings ", "invalid settings", "Invalid  settings",
                                  "Invalid settings\r", "Invalid settings\t", ""}) {
        EXPECT_EQ(tr(near), near) << "[" << near << "]";
        EXPECT_EQ(tr(near).data(), near.data());
    }
}

TEST(TranslationFormat, PlaceholderRules) {
    // These templates have no row, so every language shows them as they are: the rules of the
    // placeholders alone decide.
    set_current_language(UiLanguage::Korean);
    struct Case {
        const char* text;
        std::vector<std::string> arguments;
        const char* expected;
    };
    const Case cases[] = {
        {"{} to wait", {}, "{} to wait"},
        {"{} and {}", {"a"}, "a and {}"},
        {"{1} before {0}", {"name", "price"}, "price before name"},
        {"{} {0} {}", {"a", "b"}, "a a b"},
        {"{1}{}{}", {"a", "b"}, "bab"},
        {"{2} of {0}", {"a", "b"}, "{2} of a"},
        {"{x} {}", {"a"}, "{x} a"},
        {"{+1}{-1}{ 1}{1 }", {"a", "b"}, "{+1}{-1}{ 1}{1 }"},
        {"{01}", {"a", "b"}, "b"},
        {"{18446744073709551615}{18446744073709551616}{}",
         {"a"},
         "{18446744073709551615}{18446744073709551616}a"},
        {"{{}}", {"a"}, "{{}}"},
        {"}{}{", {"a"}, "}a{"},
        // A lone "{" reaches to the next "}", so what lies between is no placeholder.
        {"open { and the rest {}", {"a"}, "open { and the rest {}"},
        {"{} and {", {"a"}, "a and {"},
        {"", {"a"}, ""},
        {"no placeholders", {"a"}, "no placeholders"},
    };
    for (const Case& c : cases) {
        std::string filled;
        switch (c.arguments.size()) {
            case 0:
                filled = tr_format(c.text);
                break;
            case 1:
                filled = tr_format(c.text, c.arguments[0]);
                break;
            default:
                filled = tr_format(c.text, c.arguments[0], c.arguments[1]);
                break;
        }
        EXPECT_EQ(filled, c.expected) << "template " << c.text;
    }
    // A template with a row and no argument: translated, its placeholder kept.
    EXPECT_EQ(tr_format("{} to pause"), "{}: 일시 정지");
}

TEST(TranslationFormat, ArgumentsShowInTheirPlainForm) {
    const std::string owned = "text";
    const std::string_view view = "view";
    EXPECT_EQ(tr_format("{} {} {} {}", owned, view, "literal", std::string("temporary")),
              "text view literal temporary");
    EXPECT_EQ(tr_format("{} {} {} {}", -7, uint8_t{200}, std::numeric_limits<uint64_t>::max(),
                        std::numeric_limits<int64_t>::min()),
              "-7 200 18446744073709551615 -9223372036854775808");
}

TEST(Translation, TrAllocatesNothing) {
    const std::string_view texts[] = {"Invalid settings",
                                      "Settings changed on disk. Restart to reload.",
                                      "A text without a row", ""};
    tr("warm up");  // the first translation builds the tables
    testing_support::AllocationCounter counter;
    size_t total = 0;
    for (int index = 0; index < marrowick::kLanguageCount; ++index) {
        set_current_language(static_cast<UiLanguage>(index));
        for (int round = 0; round < 100; ++round) {
            for (std::string_view text : texts)
                total += tr(text).size();
        }
    }
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_GT(total, 0u);

    // The counter does see allocations.
    testing_support::AllocationCounter check;
    std::string filled = tr_format("{} of {}", 3, 5);
    EXPECT_GE(check.count(), 1u);
}

TEST(Translation, ThreadsThatTranslateFirstShareOneTable) {
    set_current_language(UiLanguage::Polish);
    std::vector<std::string_view> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&seen, i] { seen[i] = tr("Invalid settings"); });
    }
    for (auto& thread : threads)
        thread.join();
    for (std::string_view shown : seen) {
        EXPECT_EQ(shown, "Nieprawidłowe ustawienia");
        EXPECT_EQ(shown.data(), seen[0].data());
    }
}

}  // namespace
