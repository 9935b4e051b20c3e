// The float reading of the text files and the shortest plain writing.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "lib/numbers.hpp"

namespace {

using marrowick::format_plain_float;
using marrowick::parse_finite_float;
using marrowick::parse_float_text;

TEST(Numbers, TheGrammarOfAFloat) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* text;
        std::optional<float> value;
    };
    // The whole text must be a number, so a space at either end, a lone sign or an exponent
    // without digits is refused. Size is no ground for refusal: 1e50 becomes infinity and 1e-50
    // becomes zero.
    const Case cases[] = {
        {"12.5", 12.5f},
        {"+5", 5},
        {"-0.25", -0.25f},
        {"5.", 5},
        {".5", 0.5f},
        {"1e2", 100},
        {"2.5E-1", 0.25f},
        {"1e+2", 100},
        {"inf", inf},
        {"-Infinity", -inf},
        {"1e50", inf},
        {"-1e50", -inf},
        {"1e-50", 0},
        {"0.1", 0.1f},
        {"", std::nullopt},
        {".", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"e5", std::nullopt},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"0x10", std::nullopt},
        {"1,5", std::nullopt},
        {"--1", std::nullopt},
        {"infinit", std::nullopt},
        {"nan(1)", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_float_text(c.text), c.value) << c.text;
    }
    // NaN equals nothing, itself included, and -0 equals 0, so neither can be checked by the
    // table's comparison.
    auto nan = parse_float_text("NaN");
    ASSERT_TRUE(nan.has_value());
    EXPECT_TRUE(std::isnan(*nan));
    EXPECT_TRUE(std::signbit(*parse_float_text("-0")));
    // The float nearest to the text, not the float of the nearest double.
    EXPECT_EQ(parse_float_text("16777217"), 16777216.0f);
    // This text lies just above the midpoint between 1 and the next float. Read as a double first,
    // it would land exactly on the midpoint, and the tie would then round to 1.
    EXPECT_EQ(parse_float_text("1.00000005960464477539062500001"), 1.0000001f);
}

TEST(Numbers, ATablesFloatIsFiniteAndNeverRefusedForItsMagnitudeAlone) {
    const float most = std::numeric_limits<float>::max();
    struct Case {
        const char* text;
        std::optional<float> value;
    };
    // 1e39 and inf part ways here, although parse_float_text turns both into infinity: a number
    // too large is held to the greatest float of its sign, while a written infinity or NaN is
    // refused.
    const Case cases[] = {
        {"12.5", 12.5f},
        {"+5", 5},
        {"-0.25", -0.25f},
        {"1e38", 1e38f},
        {"1e39", most},
        {"-1e50", -most},
        {"1e-50", 0},
        {"inf", std::nullopt},
        {"-inf", std::nullopt},
        {"+Infinity", std::nullopt},
        {"nan", std::nullopt},
        {"-NaN", std::nullopt},
        {"", std::nullopt},
        {"1e", std::nullopt},
        {"nan(1)", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_finite_float(c.text), c.value) << c.text;
    }
}

TEST(Numbers, PlainWritingWithoutAnExponent) {
    struct Case {
        float value;
        const char* text;
    };
    // The digits are the fewest that read back to the same float, filled up with zeros to the
    // point. 123456789 is stored as 123456792, for which the eight digits 12345679 are enough,
    // hence 123456790.
    const Case cases[] = {
        {12.5f, "12.5"},
        {3, "3"},
        {-0.25f, "-0.25"},
        {-0.0f, "-0"},
        {0, "0"},
        {1e-5f, "0.00001"},
        {-1.5e-7f, "-0.00000015"},
        {1e6f, "1000000"},
        {123456789.0f, "123456790"},
        {3e38f, "300000000000000000000000000000000000000"},
        {99999.99f, "99999.99"},
        {0.1f, "0.1"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
        {std::numeric_limits<float>::infinity(), "inf"},
        {-std::numeric_limits<float>::infinity(), "-inf"},
    };
    for (const Case& c : cases) {
        // Comparing texts rather than floats lets NaN and -0 stand in the same table as the rest.
        EXPECT_EQ(format_plain_float(c.value), c.text) << c.text;
    }
}

TEST(Numbers, APointIsWrittenWithADecimalOnEachFiniteCoordinate) {
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    struct Case {
        marrowick::Vector3 at;
        const char* text;
    };
    // A whole coordinate gains .0, so 3 is written 3.0 where format_plain_float gives 3; NaN and
    // the infinities get no decimal.
    const Case cases[] = {
        {{3, -0.0f, 12.5f}, "[3.0, -0.0, 12.5]"},
        {{1e6f, 1e-5f, -1200.126f}, "[1000000.0, 0.00001, -1200.126]"},
        {{std::numeric_limits<float>::quiet_NaN(), kInfinity, -kInfinity}, "[NaN, inf, -inf]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(marrowick::format_shortest_point(c.at), c.text);
    }
}

TEST(Numbers, EveryWrittenFloatReadsBackToTheSameBits) {
    uint32_t bits = 12345;
    for (int i = 0; i < 200000; ++i) {
        // Unsigned arithmetic wraps at 32 bits, and these constants repeat no value before all
        // 2^32 have come up. The fixed start gives the same bit patterns on each run, so a failure
        // can be repeated.
        bits = bits * 1664525u + 1013904223u;
        const float value = std::bit_cast<float>(bits);
        // NaN and infinity are left out, since the text NaN can't carry the bits of a particular
        // NaN.
        if (!std::isfinite(value)) continue;
        const std::string text = format_plain_float(value);
        ASSERT_EQ(text.find_first_of("eE"), std::string::npos) << text;
        auto back = parse_float_text(text);
        ASSERT_TRUE(back.has_value()) << text;
        // Bits are compared because -0 and 0 are equal as floats and a lost sign would go unseen.
        ASSERT_EQ(std::bit_cast<uint32_t>(*back), bits) << text;
        // The shortest: one digit fewer no longer reads back (checked on values with a fraction).
        if (text.find('.') != std::string::npos) {
            // 12.5 is cut to "12." and then to "12", which reads back as another float, so the
            // dropped digit was needed.
            std::string shorter = text.substr(0, text.size() - 1);
            if (shorter.ends_with('.')) shorter.pop_back();
            auto fewer = parse_float_text(shorter);
            // A shortened text that no longer parses also counts as proof that the digit was
            // needed.
            ASSERT_TRUE(!fewer || std::bit_cast<uint32_t>(*fewer) != bits) << text;
        }
    }
}

}  // namespace
