// The garages of safehouses.tsv: the checks of a garage, the conflicts with the rows before it,
// the place that a garage replaces, and the rows of the property table built from the listing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "catalogue/safehouses.hpp"
#include "support/temp_dir.hpp"

namespace {

using marrowick::merge_safehouse_rows;
using marrowick::Property;
using marrowick::PropertySource;
using ::testing::ElementsAre;
using testing_support::TempDir;

// A garage that passes every check. Tests vary the key and item, the two values that conflicts are
// decided on, and spoil other fields themselves.
Property garage(uint32_t key, uint32_t item) {
    return {"Lock-Up", 95000, PropertySource::Garage, 4, key, item, -91.2f, 605.4f, 205.4f};
}

// Keeps the order of the rows, so tests can check positions as well as membership.
std::vector<uint32_t> keys_of(const std::vector<Property>& rows) {
    std::vector<uint32_t> keys;
    for (const Property& row : rows)
        keys.push_back(row.key);
    return keys;
}

TEST(Safehouses, EachGarageIsChecked) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        void (*change)(Property&);
    };
    // Each case spoils one field of a valid garage. Several sit just past a limit: a price of
    // 2147483648, a name of 65 bytes, and a coordinate of 100000 in size, tried with a minus sign
    // so that the check must cover both directions.
    const Case refused[] = {
        {"key 0", [](Property& g) { g.key = 0; }},
        {"Key Lento's key", [](Property& g) { g.key = 0xFFB7ABC1; }},
        {"the refused item", [](Property& g) { g.item = 0x01C675FB; }},
        {"no price", [](Property& g) { g.price.reset(); }},
        {"price 0", [](Property& g) { g.price = 0; }},
        {"price 2147483648", [](Property& g) { g.price = 2147483648u; }},
        {"a blank name", [](Property& g) { g.name = " \t"; }},
        {"a name of 65 bytes", [](Property& g) { g.name = std::string(65, 'g'); }},
        {"an underscore", [](Property& g) { g.name = "Lock_Up"; }},
        {"a control character", [](Property& g) { g.name = "Lock\x7FUp"; }},
        {"an infinite x", [](Property& g) { g.x = INFINITY; }},
        {"a y of NaN", [](Property& g) { g.y = NAN; }},
        {"a z of 100000", [](Property& g) { g.z = -100000.0f; }},
    };
    for (const Case& c : refused) {
        Property bad = garage(0x1a2b0003, 0x242f09fb);
        c.change(bad);
        std::vector<Property> rows;
        // The message is built from the key after the change, so the first case expects 00000000
        // and the second ffb7abc1.
        EXPECT_EQ(merge_safehouse_rows(rows, {bad}).error(),
                  fmt::format("safehouses.tsv: invalid garage {:08x}", bad.key))
            << c.what;
        // A refused garage must not be left behind in the caller's rows.
        EXPECT_TRUE(rows.empty()) << c.what;
    }
    // The other side of the same limits: 64 bytes, 2147483647 and 99999.9 are still accepted
    // together.
    Property longest = garage(0x1a2b0003, 0x242f09fb);
    longest.name = std::string(64, 'g');
    longest.price = 2147483647;
    longest.x = 99999.9f;
    std::vector<Property> rows;
    EXPECT_TRUE(merge_safehouse_rows(rows, {longest}));
}

TEST(Safehouses, AGarageReplacesOnlyThePlaceItStandsFor) {
    // Price and position differ from the garage's on purpose, since neither counts in the match.
    const Property place{"Lock-Up", 1, PropertySource::Place, 4, 0x1a2b0003, 0x242f09fb, 0, 0, 0};
    const Property home{"Home", 1, PropertySource::Home, 0, 0x1a2b0001, 0, 0, 0, 0};
    const Property other_place{"Pier", 1, PropertySource::Place, 3, 0x1a2b0005, 0x6e21c4b7, 0,
                               0,      0};

    // Same key, kind 4 and item: the place goes and the garage comes last.
    std::vector<Property> rows{place, home, other_place};
    ASSERT_TRUE(merge_safehouse_rows(rows, {garage(0x1a2b0003, 0x242f09fb)}));
    // The place was first, but the garage is appended rather than put in its position, so the
    // other two rows move up.
    EXPECT_THAT(keys_of(rows), ElementsAre(0x1a2b0001u, 0x1a2b0005u, 0x1a2b0003u));
    EXPECT_EQ(rows.back().source, PropertySource::Garage);

    struct Case {
        const char* what;
        Property row;
        Property garage;
    };
    Property place_of_kind_3 = place;
    place_of_kind_3.kind = 3;
    Property home_of_the_key = home;
    home_of_the_key.key = 0x1a2b0003;
    // Each case pairs one existing row with a garage that shares its key, its item or both, but
    // fails the full match of source, kind, key and item. A partial match is refused, never
    // merged.
    const Case conflicts[] = {
        {"the same item under another key", place, garage(0x1a2b0009, 0x242f09fb)},
        {"the same key with another item", place, garage(0x1a2b0003, 0x3a65e599)},
        {"a place of the key with another kind", place_of_kind_3, garage(0x1a2b0003, 0x242f09fb)},
        {"a home of the key", home_of_the_key, garage(0x1a2b0003, 0x242f09fb)},
        {"an earlier garage's item", garage(0x1a2b0004, 0x242f09fb),
         garage(0x1a2b0003, 0x242f09fb)},
        {"an earlier garage's key", garage(0x1a2b0003, 0x3a65e599), garage(0x1a2b0003, 0x242f09fb)},
    };
    for (const Case& c : conflicts) {
        std::vector<Property> listed{c.row};
        EXPECT_EQ(merge_safehouse_rows(listed, {c.garage}).error(),
                  fmt::format("safehouses.tsv: conflicting key or item at {:08x}", c.garage.key))
            << c.what;
    }
    // Garages are merged one by one: the second of two with one item meets the first.
    std::vector<Property> none;
    // Garage 1 goes in without trouble; garage 2 then finds item 0x77 taken, and the message names
    // the later key.
    EXPECT_EQ(merge_safehouse_rows(none, {garage(1, 0x77), garage(2, 0x77)}).error(),
              "safehouses.tsv: conflicting key or item at 00000002");
}

TEST(Safehouses, ThePropertyRowsOfTheListing) {
    TempDir tables;
    tables.write(
        "safehouses.tsv",
        "# marrowick safehouses 1\n1a2b0003\t4\t242f09fb\t-91.2\t605.4\t205.4\t95000\tRidge\n");
    // A place is dropped only when kind 5 and item 0x85E736E9 come together. Row 0x11 has the item
    // with kind 4, and row 0x12 has the kind with an item one higher, so both stay.
    const std::vector<Property> listing{
        {"Dropped", 1, PropertySource::Place, 5, 0x10, 0x85E736E9, 0, 0, 0},
        {"Kept kind", 1, PropertySource::Place, 4, 0x11, 0x85E736E9, 0, 0, 0},
        {"Kept item", 1, PropertySource::Place, 5, 0x12, 0x85E736EA, 0, 0, 0},
        {"Home", 1000, PropertySource::Home, 0, 0x13, 0, 0, 0, 0},
    };
    marrowick::Settings settings;
    settings.home_price_percent = 10;
    auto rows = marrowick::read_safehouses(listing, tables.path(), settings);
    ASSERT_TRUE(rows) << rows.error();
    EXPECT_THAT(keys_of(*rows), ElementsAre(0x11u, 0x12u, 0x13u, 0x1a2b0003u));
    // With the first row dropped, the home is at index 2, and 10 percent of 1000 is 100.
    EXPECT_EQ((*rows)[2].price, 100u);
    EXPECT_EQ((*rows)[3].price, 95000u) << "garages keep their prices";

    // The place is still dropped when there is no file of garages to read.
    EXPECT_THAT(keys_of(marrowick::read_safehouses(listing, std::nullopt, settings).value()),
                ElementsAre(0x11u, 0x12u, 0x13u))
        << "without a tables folder";
    // The file is still there and valid, so the flag alone keeps its garage out.
    settings.feature_flags |= 0x2000;
    EXPECT_THAT(keys_of(marrowick::read_safehouses(listing, tables.path(), settings).value()),
                ElementsAre(0x11u, 0x12u, 0x13u))
        << "with garages switched off";

    // Garages must be on again, or the bad file below would not be read and no error would come.
    settings.feature_flags = 0;
    // Item 0 is refused while the file is being parsed, so the message gives a line number instead
    // of the garage's key.
    tables.write("safehouses.tsv", "# marrowick safehouses 1\n1a2b0003\t4\t0\t1\t2\t3\t5\tRidge\n");
    EXPECT_EQ(marrowick::read_safehouses(listing, tables.path(), settings).error(),
              "safehouses.tsv: line 2: wrong property kind or item");
}

}  // namespace
