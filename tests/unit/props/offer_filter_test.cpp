// The offer filter of home lists: only homes pass; the owned homes among the keys, or the
// priced homes on offer that are not among them.
#include <gtest/gtest.h>

#include "props/offer_filter.hpp"
#include "settings/offers_table.hpp"
#include "support/temp_dir.hpp"

namespace {

using marrowick::OfferFilter;
using marrowick::passes_offer_filter;
using marrowick::Property;
using marrowick::PropertySource;

// A listing of which the tests vary just what the filter could look at: source, key and price. The
// price is 1000 unless given, and std::nullopt stands for a listing without one.
Property row(PropertySource source, uint32_t key, std::optional<uint32_t> price = 1000) {
    return {"Row", price, source, source == PropertySource::Home ? 0u : 4u, key, 0, 0, 0, 0};
}

TEST(OfferFilter, OwnedOnlyPassesTheHomesAmongTheKeys) {
    // Key 0x1a2b0003 is among the keys on purpose: the garage and the place below carry it, so
    // only their source can make them fail.
    const OfferFilter owned{true, {0x1a2b0001, 0x1a2b0003, 0x3BD46E8B}};
    EXPECT_TRUE(passes_offer_filter(owned, row(PropertySource::Home, 0x1a2b0001)));
    EXPECT_TRUE(passes_offer_filter(owned, row(PropertySource::Home, 0x1a2b0001, std::nullopt)));
    // The same key is refused as withheld in the other mode; among owned homes the offer is not
    // asked about.
    EXPECT_TRUE(passes_offer_filter(owned, row(PropertySource::Home, 0x3BD46E8B)))
        << "offered or not";
    EXPECT_FALSE(passes_offer_filter(owned, row(PropertySource::Home, 0x1a2b0002)));
    EXPECT_FALSE(passes_offer_filter(owned, row(PropertySource::Garage, 0x1a2b0003)));
    EXPECT_FALSE(passes_offer_filter(owned, row(PropertySource::Place, 0x1a2b0003)));
}

TEST(OfferFilter, OtherwiseThePricedHomesOnOfferThatAreNotAmongTheKeys) {
    testing_support::TempDir profile;
    // One row that withdraws the home 1a2b0002. It has to be loaded before the filter is asked, as
    // the filter itself is given no table.
    profile.write("marrowick-offers.tsv", "# marrowick offers 1\n1a2b0002\t0\n# end\n");
    ASSERT_TRUE(marrowick::load_offers_table(profile.path()));
    const OfferFilter for_sale{false, {0x1a2b0001}};
    EXPECT_TRUE(passes_offer_filter(for_sale, row(PropertySource::Home, 0x1a2b0004)));
    // Having a price counts, not its size: 0 passes and std::nullopt does not.
    EXPECT_TRUE(passes_offer_filter(for_sale, row(PropertySource::Home, 0x1a2b0004, 0)))
        << "a free home has a price";
    EXPECT_FALSE(
        passes_offer_filter(for_sale, row(PropertySource::Home, 0x1a2b0004, std::nullopt)));
    EXPECT_FALSE(passes_offer_filter(for_sale, row(PropertySource::Home, 0x1a2b0001)));
    EXPECT_FALSE(passes_offer_filter(for_sale, row(PropertySource::Home, 0x1a2b0002)))
        << "withdrawn";
    // This key is neither in the table written above nor among the filter's keys, so being
    // withheld is a reason of its own.
    EXPECT_FALSE(passes_offer_filter(for_sale, row(PropertySource::Home, 0x3BD46E8B)))
        << "withheld";
    EXPECT_FALSE(passes_offer_filter(for_sale, row(PropertySource::Garage, 0x1a2b0004)));
}

}  // namespace
