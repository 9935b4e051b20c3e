// Letter case by the full Unicode mappings: the mappings that change a text's length, the
// final sigma and letters beyond Latin, none of which a table of single letters gives.
#include <gtest/gtest.h>

#include <string>

#include "lib/letter_case.hpp"

namespace {

TEST(LetterCase, TextsAreMappedWholeByTheFullMappings) {
    struct Case {
        const char* text;
        const char* lower;
        const char* upper;
    };
    const Case cases[] = {
        {"Larkspur RISE 14", "larkspur rise 14", "LARKSPUR RISE 14"},
        {"Straße", "straße", "STRASSE"},
        {"İzmir", "i\u0307zmir", "İZMIR"},
        {"ΟΔΟΣ ΣΤΟΑΣ", "οδος στοας", "ΟΔΟΣ ΣΤΟΑΣ"},
        {"Ёлка", "ёлка", "ЁЛКА"},
        {"ﬁeld", "ﬁeld", "FIELD"},
        {"東京 Ｈｏｍｅ", "東京 ｈｏｍｅ", "東京 ＨＯＭＥ"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(marrowick::to_lower_case(c.text).value(), c.lower) << c.text;
        EXPECT_EQ(marrowick::to_upper_case(c.text).value(), c.upper) << c.text;
    }
}

TEST(LetterCase, TextThatIsNotUtf8IsRefusedRatherThanMended) {
    for (const std::string& text : {std::string("Rise\xff"), std::string("\xc3"),
                                    std::string("\xed\xa0\x80"), std::string("a\xc0\xafz")}) {
        auto lower = marrowick::to_lower_case(text);
        ASSERT_FALSE(lower);
        EXPECT_EQ(lower.error(), "not UTF-8 text");
        EXPECT_FALSE(marrowick::to_upper_case(text));
    }
}

}  // namespace
