// The home price rule: the percentage in 64 bits with halves up, at least 1 and at most
// 2147483647, fixed prices, free homes, and homes without a price.
#include <gtest/gtest.h>

#include "catalogue/price_rule.hpp"

namespace {

using marrowick::home_price;
using marrowick::Property;
using marrowick::PropertySource;
using marrowick::Settings;

Settings at_percent(uint32_t percent) {
    Settings settings;
    settings.home_price_percent = percent;
    settings.fixed_prices[0xf1] = 1234;
    return settings;
}

TEST(PriceRule, TheListedPriceTimesThePercentage) {
    struct Case {
        uint32_t percent;
        std::optional<uint32_t> listed;
        std::optional<uint32_t> price;
    };
    const Case cases[] = {
        {10, 1, 1},
        {10, 5, 1},
        {10, 15, 2},
        {10, 1000, 100},
        {10, 0, 0},
        {10, std::nullopt, std::nullopt},
        {49, 1, 1},  // 0.49 would round to nothing: a priced home never becomes free
        {150, 1, 2},
        {33, 3, 1},
        {100, 385000, 385000},
        {10000, 4294967295u, 2147483647},  // the product needs 64 bits; the price is capped
        {10000, 214748, 21474800},
        {0, 385000, 0},
        {0, 0, 0},
        {0, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(home_price(c.listed, 0x1a2b, at_percent(c.percent)), c.price)
            << c.percent << "% of " << c.listed.value_or(0);
    }
}

TEST(PriceRule, AFixedPriceReplacesTheRuleExceptAtZeroPercent) {
    EXPECT_EQ(home_price(1000, 0xf1, at_percent(10)), 1234u);
    EXPECT_EQ(home_price(0, 0xf1, at_percent(200)), 1234u) << "even for a free listing";
    EXPECT_EQ(home_price(std::nullopt, 0xf1, at_percent(10)), std::nullopt);
    EXPECT_EQ(home_price(1000, 0xf1, at_percent(0)), 0u);
}

TEST(PriceRule, OnlyHomesArePricedByTheRule) {
    std::vector<Property> rows{
        {"Home", 1000, PropertySource::Home, 0, 1, 0, 0, 0, 0},
        {"Garage", 1000, PropertySource::Garage, 4, 2, 7, 0, 0, 0},
        {"Place", 1000, PropertySource::Place, 3, 3, 8, 0, 0, 0},
    };
    marrowick::apply_home_price_rule(rows, at_percent(10));
    EXPECT_EQ(rows[0].price, 100u);
    EXPECT_EQ(rows[1].price, 1000u);
    EXPECT_EQ(rows[2].price, 1000u);
}

}  // namespace
