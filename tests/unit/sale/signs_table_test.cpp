// signs.tsv and where a home's sign stands: the rows the loader takes and the first line it
// refuses, the table left as it was by a failed load, the fallback spot beside the entrance,
// and which properties are for sale here.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "catalogue/catalogue.hpp"
#include "sale/signs_table.hpp"
#include "support/temp_dir.hpp"

namespace {

using marrowick::Property;
using marrowick::PropertySource;
using marrowick::SaleSign;
using ::testing::ElementsAre;
using testing_support::TempDir;

const std::string kHeader = "# marrowick signs 1\n";

// Flattens the whole result into one string, so that one table of cases can hold rows and failures
// alike. Each row ends with `;`, and a valid text without rows gives an empty string.
std::string parsed(const std::string& text) {
    auto rows = marrowick::parse_signs_table(text);
    if (!rows) return "error: " + rows.error();
    std::string shown;
    for (const SaleSign& row : *rows) {
        // `{:08x}` pads the key to eight lower-case digits, whatever its spelling in the file: `1`
        // shows as 00000001 and `0001a2b0002` as 1a2b0002.
        shown +=
            fmt::format("{:08x} {} {} {} {};", row.key, row.x, row.y, row.z, row.heading_degrees);
    }
    return shown;
}

TEST(SignsTable, RowsAndTheirFailures) {
    struct Case {
        const char* what;
        std::string text;
        std::string expected;
    };
    // The pairs fix the borders: heading 359.9 passes and 360 does not, x of 100000 passes and
    // 100000.5 does not. A key is limited by its value, not its length: eleven digits with leading
    // zeros pass, while the nine of 1ffffffff need 33 bits.
    const Case cases[] = {
        {"a row", kHeader + "1a2b0001\t1.5\t-20\t7\t90\n", "1a2b0001 1.5 -20 7 90;"},
        {"byte-order marks before the header, CR LF line ends",
         "\xEF\xBB\xBF\xEF\xBB\xBF# marrowick signs 1\r\n1a2b0001\t1\t2\t3\t0\r\n",
         "1a2b0001 1 2 3 0;"},
        {"no line end after the header", "# marrowick signs 1", ""},
        {"blank and comment lines count, keys of any case with a sign and leading zeros",
         kHeader + "# key x y z heading\n \t \n+1A2B0001\t0\t0\t0\t0\n0001a2b0002\t0\t0\t0\t0\n",
         "1a2b0001 0 0 0 0;1a2b0002 0 0 0 0;"},
        {"heading 359.9 and x of 100000", kHeader + "1\t100000\t-100000\t0\t359.9\n",
         "00000001 100000 -100000 0 359.9;"},
        {"an empty file", "", "error: missing signs header"},
        {"another header", "# marrowick signs 2\n", "error: missing signs header"},
        {"a header with a blank after it", "# marrowick signs 1 \n", "error: missing signs header"},
        {"a trailing tab", kHeader + "1a2b0001\t1\t2\t3\t0\t\n", "error: invalid sign at line 2"},
        {"four fields", kHeader + "# a comment\n1a2b0001\t1\t2\t3\n",
         "error: invalid sign at line 3"},
        {"heading 360", kHeader + "1\t1\t2\t3\t360\n", "error: invalid sign at line 2"},
        {"a heading below 0", kHeader + "1\t1\t2\t3\t-0.5\n", "error: invalid sign at line 2"},
        {"a heading that is no number", kHeader + "1\t1\t2\t3\tnan\n",
         "error: invalid sign at line 2"},
        {"x of 100000.5", kHeader + "1\t100000.5\t2\t3\t0\n", "error: invalid sign at line 2"},
        {"z infinite", kHeader + "1\t1\t2\tinf\t0\n", "error: invalid sign at line 2"},
        {"a field with a blank", kHeader + "1\t 1\t2\t3\t0\n", "error: invalid sign at line 2"},
        {"a key of 33 bits", kHeader + "1ffffffff\t1\t2\t3\t0\n", "error: invalid sign at line 2"},
        {"a key that is no number", kHeader + "home\t1\t2\t3\t0\n",
         "error: invalid sign at line 2"},
        {"two rows for one key", kHeader + "1A2B0001\t1\t2\t3\t0\n1a2b0001\t4\t5\t6\t0\n",
         "error: duplicate sign for 1a2b0001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(parsed(c.text), c.expected);
    }
}

// The summary, or "error: " and the failure.
std::string answer(const marrowick::Result<std::string>& summary) {
    return summary ? *summary : "error: " + summary.error();
}

// Leaves `source` at its default, which the cases below treat as a listed home.
Property home(uint32_t key, float x, float y, float z) {
    Property row;
    row.name = "Home";
    row.price = 1000;
    row.key = key;
    row.x = x;
    row.y = y;
    row.z = z;
    return row;
}

// Depends on the table loaded last as well as on the property, since `sale_sign_position` is given
// no table.
std::string sign_of(const Property& property) {
    auto sign = marrowick::sale_sign_position(property);
    if (!sign) return "none";
    return fmt::format("{:08x} {} {} {} {}", sign->key, sign->x, sign->y, sign->z,
                       sign->heading_degrees);
}

// The steps share one loaded table and one change flag, so their order matters: no file, a good
// file, a duplicate, then a folder in the file's place.
TEST(SignsTable, AHomesSignIsItsRowElseBesideItsEntranceAndAFailedLoadKeepsTheTable) {
    TempDir tables;
    const Property listed = home(0x1a2b0001, 100, 200, 30);
    const Property other = home(0x1a2b0002, 10, 20, 3);
    auto summary = marrowick::load_signs_table(tables.path());
    EXPECT_EQ(answer(summary), "0 custom sign positions") << "no file";
    // A successful load raises the change even with no rows. Taking it also clears it, which the
    // false after the failed load relies on.
    EXPECT_TRUE(marrowick::take_properties_changed());
    EXPECT_EQ(sign_of(listed), "1a2b0001 99.345 200 29.1 0") << "0.655 m lower x, 0.9 m lower z";

    tables.write("signs.tsv", kHeader + "1a2b0001\t101.5\t198\t29.5\t270\n");
    summary = marrowick::load_signs_table(tables.path());
    EXPECT_EQ(answer(summary), "1 custom sign positions");
    EXPECT_TRUE(marrowick::take_properties_changed()) << "the sale tick scans at once";
    // A row's position and heading are used as written; the fallback's offsets are not applied to
    // them.
    EXPECT_EQ(sign_of(listed), "1a2b0001 101.5 198 29.5 270");
    // The table names another key, so the fallback still applies here: 10 - 0.655 = 9.345 and 3 -
    // 0.9 = 2.1.
    EXPECT_EQ(sign_of(other), "1a2b0002 9.345 20 2.1 0");

    // Even two identical rows are refused, and the first of them is not kept: `other` stays at its
    // fallback spot below instead of moving to 1 2 3.
    tables.write("signs.tsv", kHeader + "1a2b0002\t1\t2\t3\t0\n1a2b0002\t1\t2\t3\t0\n");
    summary = marrowick::load_signs_table(tables.path());
    EXPECT_EQ(answer(summary), "error: duplicate sign for 1a2b0002");
    EXPECT_FALSE(marrowick::take_properties_changed());
    EXPECT_EQ(sign_of(listed), "1a2b0001 101.5 198 29.5 270") << "the table is as it was";
    EXPECT_EQ(sign_of(other), "1a2b0002 9.345 20 2.1 0");

    // The file has to go before a folder can take its name.
    std::filesystem::remove(tables.file("signs.tsv"));
    tables.mkdir("signs.tsv");
    summary = marrowick::load_signs_table(tables.path());
    EXPECT_EQ(answer(summary), "error: Is a directory") << "the system's text alone";
}

// A failed load keeps the table it finds, so this expects a table with no row for the key when the
// test begins. Neither 1 2 3 nor 4 5 6 may come through.
TEST(SignsTable, ADuplicateAtStartLeavesEveryHomeAtItsFallbackSpot) {
    TempDir tables;
    tables.write("signs.tsv", kHeader + "1a2b0001\t1\t2\t3\t0\n1a2b0001\t4\t5\t6\t0\n");
    EXPECT_FALSE(marrowick::load_signs_table(tables.path()));
    EXPECT_EQ(sign_of(home(0x1a2b0001, 100, 200, 30)), "1a2b0001 99.345 200 29.1 0");
}

// Sale and sign are separate answers: an owned, unpriced or withheld home still has a sign
// position, while a garage or a place has neither.
TEST(SignsTable, OnlyAListedHomeWithAPriceOfferedAndNotOwnedIsForSaleHere) {
    struct Case {
        const char* what;
        Property row;
        bool for_sale;
        bool has_sign;
    };
    Property garage = home(0x1a2b0003, 0, 0, 0);
    garage.source = PropertySource::Garage;
    Property place = home(0x1a2b0004, 0, 0, 0);
    place.source = PropertySource::Place;
    Property free = home(0x1a2b0005, 0, 0, 0);
    // A price of 0 is a price, so the home is for sale; `price` without a value, as in the next
    // case, means it is not.
    free.price = 0;
    Property unpriced = home(0x1a2b0006, 0, 0, 0);
    unpriced.price.reset();
    const Case cases[] = {
        {"a listed home", home(0x1a2b0001, 0, 0, 0), true, true},
        {"a free home", free, true, true},
        {"a home without a price", unpriced, false, true},
        {"an owned home", home(0x1a2b0002, 0, 0, 0), false, true},
        {"the home withheld from sale", home(0x3bd46e8b, 0, 0, 0), false, true},
        {"Key Lento", home(marrowick::kSpecialPropertyKey, 0, 0, 0), true, true},
        {"a garage", garage, false, false},
        {"a catalogue place", place, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The owned set holds just the key of the "owned home" case, so the other refusals must
        // have another cause.
        EXPECT_EQ(marrowick::is_for_sale_here(c.row, marrowick::OwnedKeys::of({0x1a2b0002})),
                  c.for_sale);
        EXPECT_EQ(marrowick::sale_sign_position(c.row).has_value(), c.has_sign);
    }
}

}  // namespace
