// Whether a listing is owned, with its proof, and whether the property table still holds a row
// as it was shown.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "lib/folders.hpp"
#include "listings/directory_records.hpp"
#include "listings/listing_checks.hpp"
#include "support/unit/world_test.hpp"

namespace {

using marrowick::Property;
using marrowick::PropertySource;

// Both kGarage and the receipt added below carry this number, and the garage counts as owned once
// that receipt is in kInventory.
constexpr uint32_t kGarageItem = 0x242f09fb;
constexpr uint64_t kInventory = 0x51a0;

const Property kHome{"Rise", 385000, PropertySource::Home, 0, 0x1a2b0001, 0, 100, 50, 11};
const Property kGarage{"Lock-Up", 95000, PropertySource::Garage, 4, 0x1a2b0003, kGarageItem, -50,
                       20,        5};
const Property kPlace{"Boathouse", 1500, PropertySource::Place, 3, 0x1a2b0005, 0x6e21c4b7, 5, 5, 5};

class ListingOwned : public testing_support::WorldTest {
protected:
    ListingOwned() {
        ::setenv(marrowick::pick_data_dir_variable().c_str(), game.save_folder.c_str(), 1);
        // std::ofstream creates a file but not the folders above it, so the tests could not write
        // the purchases file without this.
        std::filesystem::create_directories(game.save_folder);
        // Ties the first protagonist to the inventory that the garage's receipt is later added to.
        world.inventories.inventory_of = {{sim::kFirstProtagonist, kInventory}};
    }
    ~ListingOwned() override { ::unsetenv(marrowick::pick_data_dir_variable().c_str()); }
    // Flattens the answer into one string, the source's number and the two proof words, or "error:
    // " and the reason, so that one comparison covers success and failure.
    std::string proof(const Property& row) {
        std::string answer;
        // The check is made inside run and its answer is carried out by reference.
        run([&] {
            auto owned = marrowick::check_listing_owned(row);
            answer = owned ? fmt::format("{} {} {}", static_cast<int>(owned->source), owned->first,
                                         owned->second)
                           : "error: " + owned.error();
        });
        return answer;
    }
};

TEST_F(ListingOwned, AHomeByItsPurchaseRowAGarageByItsReceipt) {
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before proof() reads it. It holds the header alone, which is a readable file with no
    // purchase in it.
    std::ofstream(game.save_folder + "/marrowick-owned.tsv")
        << "# marrowick owned 1: time, key, price, name\n";
    EXPECT_EQ(proof(kHome), "error: no current purchase");
    // Opening the file again empties it, so the header is written once more. The row's key is the
    // home's 0x1a2b0001 in hex without the prefix; its time and price come back as the two proof
    // words.
    std::ofstream(game.save_folder + "/marrowick-owned.tsv")
        << "# marrowick owned 1: time, key, price, name\n1767225600\t1a2b0001\t385000\tRise\n";
    EXPECT_EQ(proof(kHome), "0 1767225600 385000");

    EXPECT_EQ(proof(kGarage), "error: Garage is not owned");
    // The receipt's 16 bytes are its two words, little-endian.
    world.inventories.add(kInventory, {sim::make_guid(0x70), kGarageItem, 0, {}, 0, 1});
    const std::array<uint8_t, 16> guid = sim::make_guid(0x70);
    // Bytes 0 to 7 make the first word and bytes 8 to 15 the second.
    uint64_t first = 0, second = 0;
    std::memcpy(&first, guid.data(), 8);
    std::memcpy(&second, guid.data() + 8, 8);
    EXPECT_EQ(proof(kGarage), fmt::format("1 {} {}", first, second));

    EXPECT_EQ(proof(kPlace), "error: Not a listing");
}

TEST(ListingCurrent, EveryFieldThatIsShownMustBeUnchanged) {
    struct Case {
        const char* name;
        std::function<void(Property&)> change;
        bool current;
    };
    // Each change is made to the shown copy only, while the table keeps the original rows. The
    // moves are compared exactly: even 0.001 on x makes the row stale.
    const Case cases[] = {
        {"unchanged", [](Property&) {}, true},
        {"renamed", [](Property& p) { p.name = "Rise "; }, false},
        {"repriced", [](Property& p) { p.price = 385001; }, false},
        {"without a price", [](Property& p) { p.price.reset(); }, false},
        {"another key", [](Property& p) { p.key = 0x1a2b0002; }, false},
        {"another item", [](Property& p) { p.item = 1; }, false},
        {"moved on x", [](Property& p) { p.x += 0.001f; }, false},
        {"moved on y", [](Property& p) { p.y = -p.y; }, false},
        {"moved on z", [](Property& p) { p.z = 11.5f; }, false},
        {"a garage's row", [](Property& p) { p.source = PropertySource::Garage; }, false},
        {"a height that is not a number", [](Property& p) { p.z = NAN; }, false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        Property shown = kHome;
        each.change(shown);
        // The home stands between two other rows, so the search has to go past a row that does not
        // match.
        const std::vector<Property> table{kGarage, kHome, kPlace};
        EXPECT_EQ(marrowick::is_property_current(shown, table), each.current);
    }
    EXPECT_FALSE(marrowick::is_property_current(kHome, {}));

    // A place's kind is part of its row; a home's and a garage's kind column is not looked at.
    Property place = kPlace;
    // The table's place has kind 3, so 7 makes the shown row stale; below, a garage whose kind
    // goes from 4 to 0 is still current.
    place.kind = 7;
    EXPECT_FALSE(marrowick::is_property_current(place, std::vector<Property>{kPlace}));
    Property garage = kGarage;
    garage.kind = 0;
    EXPECT_TRUE(marrowick::is_property_current(garage, std::vector<Property>{kGarage}));
}

TEST(OwnerReceiptKey, AHomesIsItsPurchaseTimeAGaragesTheReceiptsHashWithTheTopBitSet) {
    // The key is the first word, the purchase time; the second word, 500, plays no part in it.
    marrowick::ListingOwnership home{marrowick::PropertySource::Home, 1767225600, 500};
    EXPECT_EQ(marrowick::owner_receipt_key(home), 1767225600u);
    // The receipt's bytes 00 01 02 ... 0f, as the game stores them; their FNV-1a 64 hash is
    // 0x7c84dc9477851775, below 2^63.
    marrowick::ListingOwnership garage{marrowick::PropertySource::Garage, 0x0706050403020100,
                                       0x0f0e0d0c0b0a0908};
    // Setting the top bit turns the leading 7c into fc. Purchase times in seconds lie far below
    // 2^63, so a garage's key cannot be equal to a home's.
    EXPECT_EQ(marrowick::owner_receipt_key(garage), 0xfc84dc9477851775u);
    const marrowick::ListingOwnership zeros{marrowick::PropertySource::Garage, 0, 0};
    EXPECT_EQ(marrowick::owner_receipt_key(zeros), 0x88201fb960ff6465u);
}

}  // namespace
