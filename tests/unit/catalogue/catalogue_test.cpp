// The catalogue's load: its sources in order, the summary, the refusals that leave both tables
// as they were, Key Lento's row, the rebuild for new settings, and the shipped tables.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "catalogue/catalogue.hpp"
#include "catalogue/special_property.hpp"
#include "host/host_double.hpp"
#include "lib/host.hpp"
#include "lib/vector3.hpp"
#include "parking/parking_table.hpp"
#include "support/temp_dir.hpp"

namespace {

using marrowick::copy_listing_table;
using marrowick::copy_property_table;
using marrowick::load_catalogue;
using marrowick::Property;
using marrowick::PropertySource;
using ::testing::ElementsAre;
using testing_support::TempDir;

// Rows are tab-separated: key, kind, item, x, y, z, price and name. Keys and items are hexadecimal
// without a prefix.
constexpr char kPlaces[] =
    "# marrowick catalogue 2\n1a2b0005\t3\t6e21c4b7\t1622.4\t-2390.1\t2.1\t150000\tBoathouse\n";
// Dunmore Lane's price column is empty, which is accepted here and loads as a row without a price.
constexpr char kListings[] =
    "# marrowick listings 1\n"
    "1a2b0001\t5\t0\t-1196.8\t-337.9\t38.4\t385000\tLarkspur Rise\n"
    "1a2b0002\t5\t0\t318.4\t1774.6\t12.9\t\tDunmore Lane\n";
// Garage rows carry kind 4 and an item other than 0, where the home rows above have kind 5 and
// item 0.
constexpr char kGarages[] =
    "# marrowick safehouses 1\n"
    "1a2b0003\t4\t242f09fb\t-91.2\t605.4\t205.4\t95000\tRidgeview Lock-Up\n"
    "1a2b0004\t4\t3a65e599\t1504.6\t-2211.3\t6.8\t60000\tPier Nine Garage\n";
// The header names the pack id e001, which matches the filename packs/e001.tsv that the tests
// write it to. Its revision is 1; a later test sets that to 0 to have the pack refused.
constexpr char kPack[] =
    "# marrowick homes 1 e001 1 core=1\ne0010001\t5\t0\t-1840.5\t980.2\t64.3\t298000\tCottage\n";

// "{key} {source} {price}" of each row.
std::vector<std::string> describe(const std::vector<Property>& rows) {
    // The order of the rows is kept, so comparing the result also checks where each source lands
    // in a table.
    std::vector<std::string> described;
    for (const Property& row : rows) {
        // The source prints as its enum number: 0 for a home, 1 for a garage, 2 for a place. A
        // missing price prints as "-", which keeps it apart from a price of 0.
        described.push_back(fmt::format("{:08x} {} {}", row.key, static_cast<int>(row.source),
                                        row.price ? std::to_string(*row.price) : "-"));
    }
    return described;
}

class Catalogue : public ::testing::Test {
protected:
    // Members are constructed before this body and destroyed after the destructor's, so the host
    // table exists for as long as it is claimed.
    Catalogue() { marrowick::claim_host(&host.table()); }
    ~Catalogue() override { marrowick::release_host(); }

    void write_all() const {
        data.write("catalogue.tsv", kPlaces);
        tables.write("listings.tsv", kListings);
        tables.write("safehouses.tsv", kGarages);
        tables.write("packs/e001.tsv", kPack);
    }
    // Folds both outcomes into one string, so a test can compare a summary or a refusal with a
    // plain literal. Each call reads the files as they are at that moment.
    std::string load() const {
        auto summary = load_catalogue(data.path(), tables.path());
        return summary ? *summary : "error: " + summary.error();
    }

    sim::HostDouble host;
    TempDir data;
    TempDir tables;
};

// The files are added one at a time and the catalogue is loaded again after each. The pack and
// safehouse parts appear in the summary only once their files exist, while places and listings are
// named even at 0.
TEST_F(Catalogue, TheSummaryNamesWhatEachSourceGave) {
    EXPECT_EQ(load(), "0 places, 0 listings") << "no file is no error";
    data.write("catalogue.tsv", kPlaces);
    tables.write("listings.tsv", kListings);
    EXPECT_EQ(load(), "1 places, 2 listings");
    tables.write("packs/e001.tsv", kPack);
    EXPECT_EQ(load(), "1 places, 2 listings, pack homes: 1");
    tables.write("safehouses.tsv", kGarages);
    EXPECT_EQ(load(), "1 places, 2 listings, pack homes: 1, safehouses: 2");
    // The listing holds the place first, then listings.tsv, then the pack home. Garages are
    // missing here and are appended only in the property table below.
    EXPECT_EQ(describe(copy_listing_table()),
              (std::vector<std::string>{"1a2b0005 2 150000", "1a2b0001 0 385000", "1a2b0002 0 -",
                                        "e0010001 0 298000"}));
    EXPECT_EQ(
        describe(copy_property_table()),
        (std::vector<std::string>{"1a2b0005 2 150000", "1a2b0001 0 385000", "1a2b0002 0 -",
                                  "e0010001 0 298000", "1a2b0003 1 95000", "1a2b0004 1 60000"}));

    // Without a tables folder only catalogue.tsv of the data folder is read.
    data.write("listings.tsv", kListings);
    // The listings.tsv just written to the data folder is ignored, hence 0 listings. The load also
    // replaces the six rows of the previous one, leaving the single place.
    EXPECT_EQ(load_catalogue(data.path(), std::nullopt), "1 places, 0 listings");
    EXPECT_EQ(describe(copy_property_table()), std::vector<std::string>{"1a2b0005 2 150000"});
}

// At 10 percent Larkspur Rise costs 38500 instead of 385000. The fixed price 5 wins over the 29800
// that the percentage would give the Cottage, and the place stays at 150000. Flag 0x2000 removes
// the garages from both the table and the summary.
TEST_F(Catalogue, TheHomesArePricedByTheSettingsAndGaragesCanBeOff) {
    write_all();
    marrowick::Settings settings;
    settings.home_price_percent = 10;
    settings.fixed_prices[0xe0010001] = 5;
    settings.feature_flags |= 0x2000;
    // The settings must be in place before the load, which prices the homes while it builds the
    // property table.
    marrowick::replace_settings(settings);
    EXPECT_EQ(load(), "1 places, 2 listings, pack homes: 1");
    EXPECT_EQ(describe(copy_property_table()),
              (std::vector<std::string>{"1a2b0005 2 150000", "1a2b0001 0 38500", "1a2b0002 0 -",
                                        "e0010001 0 5"}));
    // Index 1 is Larkspur Rise, because the place comes first.
    EXPECT_EQ(copy_listing_table()[1].price, 385000u) << "the listing keeps the listed price";
}

// Faults are added from the last source towards the first and none is repaired. Each new message
// therefore shows that its check runs before those of the faults already there: catalogue.tsv,
// listings.tsv, the packs, the reserved key, then safehouses.tsv.
TEST_F(Catalogue, TheFirstFailureInTheOrderOfTheSourcesLeavesBothTables) {
    write_all();
    ASSERT_EQ(load(), "1 places, 2 listings, pack homes: 1, safehouses: 2");
    const std::vector<Property> listing = copy_listing_table();
    const std::vector<Property> table = copy_property_table();

    // Kind, item, position and price would all pass; only the key, which belongs to Key Lento,
    // makes this garage invalid.
    tables.write("safehouses.tsv", "# marrowick safehouses 1\nffb7abc1\t4\t9\t1\t2\t3\t9\tLento\n");
    EXPECT_EQ(load(), "error: safehouses.tsv: invalid garage ffb7abc1");
    tables.write("listings.tsv",
                 std::string(kListings) + "ffb7abc1\t5\t0\t-2352.7\t-5522.4\t7\t75000\tLento\n");
    EXPECT_EQ(load(), "error: Key Lento uses a reserved property key");
    tables.write("packs/e001.tsv", "# marrowick homes 1 e001 0 core=1\n");
    EXPECT_EQ(load(), "error: packs/e001: check pack filename, id and revision");
    tables.write("listings.tsv", "# marrowick listings 2\n");
    EXPECT_EQ(load(), "error: listings.tsv: the first line is not `# marrowick listings 1`");
    data.write("catalogue.tsv", "# marrowick catalogue 2\n1\t2\n");
    EXPECT_EQ(load(), "error: catalogue.tsv: line 2: not eight columns");

    // The copies were taken after the one load that succeeded, so equality here covers all five
    // refused loads since.
    EXPECT_EQ(copy_listing_table(), listing);
    EXPECT_EQ(copy_property_table(), table);
}

// Availability is switched on before the load, which then adds the row itself. The summary does
// not count it: there are still 2 listings.
TEST_F(Catalogue, KeyLentoIsListedBeforeTheFirstGarageWhileItIsAvailable) {
    write_all();
    marrowick::Settings settings;
    settings.home_price_percent = 10;
    marrowick::replace_settings(settings);
    marrowick::exchange_special_property_available(true);
    ASSERT_EQ(load(), "1 places, 2 listings, pack homes: 1, safehouses: 2");
    // The listing has no garages, so the row is its last one and keeps the listed 75000. The
    // property table has it between the pack home and the garages at 10 percent, 7500.
    EXPECT_EQ(describe(copy_listing_table()).back(), "ffb7abc1 0 75000");
    EXPECT_EQ(describe(copy_property_table()),
              (std::vector<std::string>{"1a2b0005 2 150000", "1a2b0001 0 38500", "1a2b0002 0 -",
                                        "e0010001 0 29800", "ffb7abc1 0 7500", "1a2b0003 1 95000",
                                        "1a2b0004 1 60000"}));
    const Property lento = copy_listing_table().back();
    EXPECT_EQ(lento, (Property{"Key Lento", 75000, PropertySource::Home, 0, 0xFFB7ABC1, 0, -2352.7f,
                               -5522.4f, 7.0f}));
}

// Here the row is added and removed after the load, without loading the files again.
TEST_F(Catalogue, KeyLentosListingFollowsItsAvailability) {
    write_all();
    ASSERT_EQ(load(), "1 places, 2 listings, pack homes: 1, safehouses: 2");
    EXPECT_TRUE(marrowick::take_properties_changed()) << "installing the table sets it";
    EXPECT_FALSE(marrowick::take_properties_changed()) << "taking it clears it";

    marrowick::Settings settings;
    settings.fixed_prices[0xFFB7ABC1] = 1;
    marrowick::replace_settings(settings);
    marrowick::set_special_property_listing(true);
    // The flag was cleared just above, so it is the call that added the row which set it again.
    EXPECT_TRUE(marrowick::take_properties_changed());
    EXPECT_EQ(describe(copy_listing_table()).back(), "ffb7abc1 0 75000");
    // Index 4 follows the place, the two listings and the pack home. The fixed price of 1 applies
    // to the property table only; the listing still says 75000.
    EXPECT_EQ(describe(copy_property_table())[4], "ffb7abc1 0 1") << "its price by the settings";
    // Adding the row a second time must not duplicate its key.
    marrowick::set_special_property_listing(true);
    const std::vector<Property> twice = copy_property_table();
    EXPECT_EQ(std::count_if(twice.begin(), twice.end(),
                            [](const Property& row) { return row.key == 0xFFB7ABC1; }),
              1)
        << "listed once";

    marrowick::set_special_property_listing(false);
    EXPECT_TRUE(marrowick::take_properties_changed());
    for (const Property& row : copy_property_table())
        EXPECT_NE(row.key, 0xFFB7ABC1u);
    // Four rows remain: one place, two listings and one pack home.
    EXPECT_EQ(copy_listing_table().size(), 4u);
}

TEST_F(Catalogue, TheRebuildReadsSafehousesAgainAndInstallsNothing) {
    write_all();
    ASSERT_EQ(load(), "1 places, 2 listings, pack homes: 1, safehouses: 2");
    const std::vector<Property> table = copy_property_table();

    marrowick::Settings garages_off;
    garages_off.feature_flags |= 0x2000;
    // The rebuild follows the settings passed to it, not the installed ones, and returns the rows
    // to the caller.
    auto rebuilt = marrowick::rebuild_property_table(garages_off);
    ASSERT_TRUE(rebuilt) << rebuilt.error();
    EXPECT_EQ(rebuilt->size(), 4u) << "no garages";
    EXPECT_EQ(copy_property_table(), table) << "nothing installed";

    // safehouses.tsv of the tables folder that the catalogue was loaded from, read anew.
    tables.write("safehouses.tsv", "# marrowick safehouses 1\n");
    // Garages are on in these settings, yet the file now has only its header, so four rows come
    // back rather than six.
    EXPECT_EQ(marrowick::rebuild_property_table(marrowick::Settings{}).value().size(), 4u);
    tables.write("safehouses.tsv", "# marrowick safehouses 1\n1\t4\t1\t1\t2\t3\t\tNo price\n");
    // A garage needs a price, unlike a listing. The message pads key 1 to eight digits.
    EXPECT_EQ(marrowick::rebuild_property_table(marrowick::Settings{}).error(),
              "safehouses.tsv: invalid garage 00000001");

    // Installing is a separate step: the table shrinks from six rows to the four built earlier
    // with garages off.
    marrowick::install_property_table(std::move(*rebuilt));
    EXPECT_EQ(copy_property_table().size(), 4u);
}

// Every place of parking.tsv is a home or a garage of the shipped catalogue, its bays a few
// metres from the entrance.
TEST(ShippedData, TheParkingSpacesBelongToHomesAndGaragesOfTheCatalogue) {
    // The shipped folder serves as both the data folder and the tables folder.
    const std::string data = MARROWICK_SOURCE_DIR "/data";
    ASSERT_EQ(load_catalogue(data, data), "1 places, 3 listings, pack homes: 2, safehouses: 2");
    ASSERT_TRUE(marrowick::load_parking_table(data, 0x140000000));
    const std::vector<Property> table = copy_property_table();
    const std::vector<marrowick::ParkingSpace> spaces = marrowick::snapshot_parking_spaces();
    // With no spaces the loop below would check nothing and still pass.
    ASSERT_FALSE(spaces.empty());
    for (const marrowick::ParkingSpace& space : spaces) {
        auto place = std::find_if(table.begin(), table.end(),
                                  [&](const Property& row) { return row.key == space.place; });
        // This has to stop the test, since the lines below dereference the iterator.
        ASSERT_NE(place, table.end()) << fmt::format("{:08x}", space.place);
        EXPECT_NE(place->source, PropertySource::Place) << place->name;
        EXPECT_LT(marrowick::distance3({place->x, place->y, place->z}, {space.x, space.y, space.z}),
                  15.0f)
            << place->name;
    }
}

}  // namespace
