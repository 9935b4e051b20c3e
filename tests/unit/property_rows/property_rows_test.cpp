// The eight-column rows of catalogue.tsv, listings.tsv and safehouses.tsv: the header, the
// order in which a row's fields are refused, the rule of each file on kind and item, the names
// of listed homes, and the reads of a file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "property_rows/property_rows.hpp"
#include "support/temp_dir.hpp"

namespace {

using marrowick::kCatalogueHeader;
using marrowick::kListingsHeader;
using marrowick::kSafehousesHeader;
using marrowick::parse_property_rows;
using marrowick::Property;
using marrowick::PropertySource;
using testing_support::TempDir;

// The outcome of one row after the header: "ok" or the failure.
std::string row_outcome(std::string_view header, const std::string& row) {
    auto rows = parse_property_rows(std::string(header) + "\n" + row + "\n", header);
    return rows ? "ok" : rows.error();
}

// Trailing spaces, tabs and a carriage return are dropped before the comparison, while a blank in
// front or a character after the number makes it fail. The header alone, without a line feed or a
// row, is a good file with no rows; an empty text is not.
TEST(PropertyRows, TheHeaderIsTheFirstLineWithoutItsTrailingBlanks) {
    // The eight fields are key, kind, item, three coordinates, price and name. The price here is
    // empty, which is allowed and differs from a price of 0.
    const std::string row = "1a2b\t3\t0\t1\t2\t3\t\tPier\n";
    struct Case {
        std::string text;
        std::string outcome;
    };
    const std::string wrong = "the first line is not `# marrowick catalogue 2`";
    const Case cases[] = {
        {"# marrowick catalogue 2\n" + row, "ok"},   {"# marrowick catalogue 2  \t\n" + row, "ok"},
        {"# marrowick catalogue 2\r\n" + row, "ok"}, {"# marrowick catalogue 2", "ok"},
        {" # marrowick catalogue 2\n" + row, wrong}, {"# marrowick catalogue 1\n" + row, wrong},
        {"# marrowick catalogue 2x\n", wrong},       {"", wrong},
    };
    for (const Case& c : cases) {
        auto rows = parse_property_rows(c.text, kCatalogueHeader);
        EXPECT_EQ(rows ? "ok" : rows.error(), c.outcome) << c.text;
    }
}

// To pin the order, a row is bad in the expected field and often in later ones too. The first row
// has a bad item, a bad key and a bad price, and only the item is reported; the third breaks the
// listings' rule with kind 4 while its key and position are bad as well, and the rule wins.
// Reordering the checks in the parser changes these messages.
TEST(PropertyRows, TheFirstBadFieldInTheirOrderIsTheRowsFailure) {
    struct Case {
        std::string row;
        std::string outcome;
    };
    // Item before kind before the rule before key before position before price.
    const Case cases[] = {
        {"zz\t5\tzz\t1\t2\t3\tx\tHome", "line 2: item"},
        {"zz\tx\t0\t1\t2\t3\tx\tHome", "line 2: kind"},
        {"zz\t4\t0\tx\t2\t3\tx\tHome", "line 2: wrong property kind or item"},
        {"zz\t5\t0\tx\t2\t3\tx\tHome", "line 2: key"},
        {"1a2b\t5\t0\t1\tx\t3\tx\tHome", "line 2: position"},
        {"1a2b\t5\t0\t1\t2\t0x3\tx\tHome", "line 2: position"},
        {"1a2b\t5\t0\t1\t2\t3\tx\tHome", "line 2: price"},
        {"1a2b\t5\t0\t1\t2\t3\t4294967296\tHome", "line 2: price"},
        {"1a2b\t5\t0\t1\t2\t3\t-1\tHome", "line 2: price"},
        {"1a2b\t5\t0\t1\t2\t3\t\t", "line 2: name"},
        // Keys: 1 to 8 hexadecimal digits after an optional "+".
        {"+1a2b\t5\t0\t1\t2\t3\t4294967295\tHome", "ok"},
        {"-1\t5\t0\t1\t2\t3\t\tHome", "line 2: key"},
        {"0x1a2b\t5\t0\t1\t2\t3\t\tHome", "line 2: key"},
        {"000001a2b\t5\t0\t1\t2\t3\t\tHome", "line 2: key"},
        {"FFFFFFFF\t+5\t+0\t-1e3\t1e39\t-1e-50\t+0\tHome", "ok"},
        {"1a2b\t5\t0\t1\tinf\t3\t\tHome", "line 2: position"},
        {"1a2b\t5\t0\t1\t2\tNaN\t\tHome", "line 2: position"},
        // Eight columns, split at every tab.
        {"1a2b\t5\t0\t1\t2\t3\t\tHome\t", "line 2: not eight columns"},
        {"1a2b\t5\t0\t1\t2\t3\tHome", "line 2: not eight columns"},
        {" # a blank before the number sign", "line 2: not eight columns"},
    };
    // The limits in the table: a price runs from 0 to 4294967295, so 4294967296 and -1 fail. A key
    // of nine digits fails even when its leading digits are zeros. Coordinates are decimal, so
    // 0x3, inf and NaN fail, yet 1e39, beyond the largest float, and -1e-50, below the smallest,
    // are accepted.
    for (const Case& c : cases) {
        EXPECT_EQ(row_outcome(kListingsHeader, c.row), c.outcome) << c.row;
    }
}

TEST(PropertyRows, ListedHomesRefuseNamesThatTheOwnedFileCouldNotHold) {
    // A purchase writes the name into marrowick-owned.tsv, whose reader refuses a blank one.
    for (std::string name : {"", " ", "\xE3\x80\x80", "Home\x01", "Home\x7F", "Ca\xC2\x85sa"}) {
        // The other seven fields are good, so the name alone decides. The refused names are the
        // empty one, a space, the ideographic space U+3000, and names holding a control character:
        // 0x01, 0x7F or U+0085, which takes two bytes in UTF-8.
        EXPECT_EQ(row_outcome(kListingsHeader, "1a2b\t5\t0\t1\t2\t3\t100\t" + name), "line 2: name")
            << name;
    }
    // Blanks around a name do no harm as long as something else stands between them.
    EXPECT_EQ(row_outcome(kListingsHeader, "1a2b\t5\t0\t1\t2\t3\t100\t  Casa Azul_2 "), "ok");
    // Places and garages are owned through their game items, never by name.
    EXPECT_EQ(row_outcome(kCatalogueHeader, "1a2b\t5\t0\t1\t2\t3\t100\t "), "ok");
    EXPECT_EQ(row_outcome(kSafehousesHeader, "1a2b\t4\t77\t1\t2\t3\t100\t"), "ok");
}

// The header passed to the parser selects the rule. The listings take kind 5 with item 0; the
// safehouses take kind 4 with an item that is neither 0 nor ffffffff; the catalogue accepts both
// of its pairs here, even item ffffffff.
TEST(PropertyRows, EachFileHasItsRuleOnKindAndItemAndItsSource) {
    struct Case {
        std::string_view header;
        const char* kind_and_item;
        bool accepted;
    };
    const Case cases[] = {
        {kCatalogueHeader, "0\t0", true},   {kCatalogueHeader, "4\tffffffff", true},
        {kListingsHeader, "5\t0", true},    {kListingsHeader, "4\t0", false},
        {kListingsHeader, "5\t1", false},   {kSafehousesHeader, "4\t1", true},
        {kSafehousesHeader, "4\t0", false}, {kSafehousesHeader, "4\tFFFFFFFF", false},
        {kSafehousesHeader, "5\t1", false},
    };
    for (const Case& c : cases) {
        // The kind and the item sit side by side in the row, so one string with a tab inside fills
        // both columns.
        const std::string row = std::string("1a2b\t") + c.kind_and_item + "\t1\t2\t3\t9\tName";
        EXPECT_EQ(row_outcome(c.header, row),
                  c.accepted ? "ok" : "line 2: wrong property kind or item")
            << c.header << ": " << c.kind_and_item;
    }

    // The line ends in a carriage return, which must not become part of the name.
    auto place = parse_property_rows(
        "# marrowick catalogue 2\n1A2B\t7\t85e736e9\t-1.5\t2\t3.25\t\tBoathouse\r\n",
        kCatalogueHeader);
    ASSERT_TRUE(place) << place.error();
    // The key is hexadecimal in either case, so 1A2B gives 0x1a2b, and the empty price gives no
    // value. The coordinates -1.5, 2 and 3.25 are exact in a float, which makes plain equality fit
    // here.
    EXPECT_EQ((*place)[0], (Property{"Boathouse", std::nullopt, PropertySource::Place, 7, 0x1a2b,
                                     0x85e736e9, -1.5f, 2.0f, 3.25f}));
    auto home = parse_property_rows("# marrowick listings 1\n+e0010001\t5\t0\t1\t2\t3\t0\t Mill \n",
                                    kListingsHeader);
    ASSERT_TRUE(home) << home.error();
    // The price 0 is kept as a value, not turned into a missing one. The row says kind 5, but the
    // stored kind is 0.
    EXPECT_EQ((*home)[0], (Property{" Mill ", 0, PropertySource::Home, 0, 0xe0010001, 0, 1, 2, 3}))
        << "a home keeps no kind, and its name as written";
    auto garage = parse_property_rows("# marrowick safehouses 1\n5\t4\t9\t1\t2\t3\t10\tLock-up\n",
                                      kSafehousesHeader);
    ASSERT_TRUE(garage) << garage.error();
    EXPECT_EQ((*garage)[0].source, PropertySource::Garage);
    // Unlike a home, a garage keeps the kind of its row.
    EXPECT_EQ((*garage)[0].kind, 4u);
}

TEST(PropertyRows, LinesAreCountedFromTheHeaderAndCommentsAndEmptyLinesSkipped) {
    auto rows = parse_property_rows(
        "# marrowick listings 1\n\n# a comment\n1\t5\t0\t1\t2\t3\t\tA\r\n\n2\t5\t0\t1\t2\t3\t\tB",
        kListingsHeader);
    ASSERT_TRUE(rows) << rows.error();
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ((*rows)[1].name, "B") << "a last line without a line feed counts";
    EXPECT_EQ(row_outcome(kListingsHeader, "\n# x\n1\t5\t0\t1\t2\t3\t\tA\n2\t5\t0"),
              "line 5: not eight columns");
}

TEST(PropertyRows, AFileIsReadWhole) {
    TempDir folder;
    // A missing file is a success with an empty list, so it needs no header and a caller need not
    // test for it first.
    EXPECT_EQ(marrowick::read_property_file(folder.path(), "listings.tsv", kListingsHeader),
              std::vector<Property>{})
        << "a missing file gives no rows";

    folder.write("listings.tsv", "# marrowick listings 1\n1\t5\t0\t1\t2\t3\t\tA\n");
    auto rows = marrowick::read_property_file(folder.path(), "listings.tsv", kListingsHeader);
    ASSERT_TRUE(rows) << rows.error();
    EXPECT_EQ(rows->size(), 1u);

    // A failure in the contents is prefixed with the bare file name, while the failures to read
    // below carry the full path.
    folder.write("catalogue.tsv", "# marrowick catalogue 1\n");
    EXPECT_EQ(
        marrowick::read_property_file(folder.path(), "catalogue.tsv", kCatalogueHeader).error(),
        "catalogue.tsv: the first line is not `# marrowick catalogue 2`");

    // The byte 0xFF occurs nowhere in UTF-8. The header and the other columns are good, so the
    // encoding alone causes the failure.
    folder.write("safehouses.tsv", "# marrowick safehouses 1\n1\t4\t1\t1\t2\t3\t9\t\xFF\n");
    EXPECT_EQ(
        marrowick::read_property_file(folder.path(), "safehouses.tsv", kSafehousesHeader).error(),
        folder.path() + "/safehouses.tsv: stream did not contain valid UTF-8");

    // A directory under the file's name exists but cannot be read, and must not pass for a missing
    // file.
    folder.mkdir("packs.tsv");
    EXPECT_EQ(marrowick::read_property_file(folder.path(), "packs.tsv", kListingsHeader).error(),
              folder.path() + "/packs.tsv: Is a directory");
}

}  // namespace
