// The C++ reader of the translation check: which literals count as user texts.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/cpp_literals.hpp"

namespace testing_support {
namespace {

TEST(CppLiterals, TheExtractorReadsLiteralsOfCallsOnly) {
    std::map<std::string, std::string> texts;
    std::vector<std::string> errors;
    const std::string source = R"cpp(
        // tr("in a comment") is no use
        /* tr("in a block
              comment") */
        auto a = tr("plain");
        auto b = marrowick::tr_format(
            "joined "
            "literal {}",
            value);
        auto c = tr_format("on the next line\t\"quoted\" \u00e9\x41", 1'000, 'x');
        auto d = tr(variable);
        auto e = std::string_view(R"(tr("inside a raw string"))");
        auto f = untr("not a call of tr");
        auto g = tr(u8"with a prefix");
    )cpp";
    collect_user_texts(source, "fixture.cpp", texts, errors);
    EXPECT_TRUE(errors.empty()) << errors.front();
    std::vector<std::string> found;
    for (const auto& [english, where] : texts)
        found.push_back(english);
    // The map sorts the texts, so they come in alphabetical order and not in that of the source.
    // Adjacent literals are joined and escapes decoded: \x41 becomes A. The quote in 1'000 must
    // not open a character literal.
    EXPECT_EQ(found,
              (std::vector<std::string>{"joined literal {}", "on the next line\t\"quoted\" éA",
                                        "plain", "with a prefix"}));
    EXPECT_EQ(texts["plain"], "fixture.cpp:5");

    errors.clear();
    // A variable alone is passed over silently, but a literal with something added to it is
    // reported.
    collect_user_texts("tr(\"a\" + suffix)", "bad.cpp", texts, errors);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "bad.cpp:1: the text of tr is not a plain literal");
}

}  // namespace
}  // namespace testing_support
