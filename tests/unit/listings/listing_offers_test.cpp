// Whether a listed home is withdrawn from sale, before and after the offers table is loaded,
// and the moment until which a directory choice counts as just made.
#include <gtest/gtest.h>

#include "lib/activity_board.hpp"
#include "listings/directory_selection.hpp"
#include "listings/listing_offers.hpp"
#include "settings/offers_table.hpp"
#include "support/fake_clock.hpp"
#include "support/temp_dir.hpp"

namespace {

using marrowick::PropertySource;

marrowick::Property row(uint32_t key, PropertySource source = PropertySource::Home) {
    marrowick::Property property;
    property.key = key;
    property.source = source;
    return property;
}

TEST(ListingOffers, WithdrawnHomesBeforeAndAfterTheOffersTable) {
    struct Case {
        uint32_t key;
        PropertySource source;
        bool before;  // no offers table loaded
        bool after;   // the table below
    };
    const Case cases[] = {
        {0x3bd46e8b, PropertySource::Home, true, false},   // withheld unless the table offers it
        {0x1a2b0001, PropertySource::Home, false, true},   // the table withdraws it
        {0x1a2b0002, PropertySource::Home, false, false},  // not in the table
        {0xffb7abc1, PropertySource::Home, false, false},  // Key Lento, whatever the table says
        {0x1a2b0001, PropertySource::Garage, false, false},
        {0x1a2b0001, PropertySource::Place, false, false},
        {0x3bd46e8b, PropertySource::Place, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(marrowick::is_listing_withdrawn(row(c.key, c.source)), c.before)
            << std::hex << c.key << " before";
    }
    testing_support::TempDir save;
    save.write("marrowick-offers.tsv",
               "# marrowick offers 1\n3bd46e8b\t1\n1a2b0001\t0\nffb7abc1\t0\n# end\n");
    ASSERT_TRUE(marrowick::load_offers_table(save.path()));
    for (const Case& c : cases) {
        EXPECT_EQ(marrowick::is_listing_withdrawn(row(c.key, c.source)), c.after)
            << std::hex << c.key << " after";
    }
}

TEST(DirectorySelection, AChoiceCountsForFourSeconds) {
    testing_support::FakeClock clock;
    EXPECT_EQ(marrowick::directory_selected_until(), 0u) << "no choice yet";
    clock.advance(std::chrono::seconds(3));
    const uint64_t now = marrowick::program_millis();
    marrowick::select_directory();
    EXPECT_EQ(marrowick::directory_selected_until(), now + 4000);
}

}  // namespace
