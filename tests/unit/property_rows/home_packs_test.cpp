// Home packs: the first line's seven words and the file name they must agree with, the homes'
// own checks, the 10 m between entrances, and the packs folder read in path order.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/host_double.hpp"
#include "lib/host.hpp"
#include "lib/log.hpp"
#include "property_rows/home_packs.hpp"
#include "support/temp_dir.hpp"

namespace {

using marrowick::Property;
using marrowick::PropertySource;
using ::testing::ElementsAre;
using testing_support::TempDir;

constexpr char kHeader[] = "# marrowick homes 1 e001 1 core=1\n";

// One row of eight columns. The position parameter fills three of them and so has to bring its own
// two tabs; key, position, price and name are what the tests vary.
std::string home_row(const std::string& key, const std::string& position = "100\t200\t30",
                     const std::string& price = "250000", const std::string& name = "Mill") {
    return key + "\t5\t0\t" + position + "\t" + price + "\t" + name + "\n";
}

// "ok" and the number of homes, or the failure.
std::string pack_outcome(std::string_view name, const std::string& text,
                         const std::vector<Property>& listed = {}) {
    // The listed homes are those already known, against which the pack's keys and entrances are
    // checked.
    auto homes = marrowick::parse_home_pack(name, text, listed);
    return homes ? "ok " + std::to_string(homes->size()) : homes.error();
}

TEST(HomePacks, TheFirstLineAndTheFileNameAgree) {
    const std::string homes = home_row("e0010001");
    const std::string check = "check pack filename, id and revision";
    struct Case {
        std::string_view name;
        std::string first_line;
        std::string outcome;
    };
    // Words may be parted by any run of spaces or tabs. An id that is no hexadecimal number of 32
    // bits is an invalid pack id. One that is must also match the file name as text, so +e001
    // fails, and E001 and d001 fail even where name and line agree. The revision runs from 1 to
    // 4294967295. A wrong count of words, format number or core word has a message of its own.
    const Case cases[] = {
        {"e001", "# marrowick homes 1 e001 1 core=1", "ok 1"},
        {"e001", "#  marrowick\thomes 1 e001 4294967295 core=1 \r", "ok 1"},
        {"E001", "# marrowick homes 1 E001 1 core=1", check},
        {"e001", "# marrowick homes 1 E001 1 core=1", check},
        {"e001", "# marrowick homes 1 e01 1 core=1", check},
        {"e001", "# marrowick homes 1 +e001 1 core=1", check},
        {"d001", "# marrowick homes 1 d001 1 core=1", check},
        {"e001", "# marrowick homes 1 e001 0 core=1", check},
        {"e001", "# marrowick homes 1 e001 4294967296 core=1", check},
        {"e001", "# marrowick homes 1 e001 one core=1", check},
        {"e001", "# marrowick homes 1 zz01 1 core=1", "invalid pack id"},
        {"e001", "# marrowick homes 1 100000000 1 core=1", "invalid pack id"},
        {"e001", "# marrowick homes 2 e001 1 core=1", "expected homes 1 for core=1"},
        {"e001", "# marrowick homes 1 e001 1 core=0", "expected homes 1 for core=1"},
        {"e001", "# marrowick homes 1 e001 1", "expected homes 1 for core=1"},
        {"e001", "# marrowick homes 1 e001 1 core=1 more", "expected homes 1 for core=1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pack_outcome(c.name, c.first_line + "\n" + homes), c.outcome) << c.first_line;
    }
    // Without a line end after it, even a correct first line does not count as a header.
    EXPECT_EQ(pack_outcome("e001", "# marrowick homes 1 e001 1 core=1"), "missing pack header");
}

TEST(HomePacks, TheRowsAreListingsRowsNumberedInThePack) {
    EXPECT_EQ(pack_outcome("e001",
                           kHeader + std::string("# a comment\n\ne0010001\t4\t0\t1\t2\t3\t9\tA\n")),
              "line 4: wrong property kind or item");
    EXPECT_EQ(pack_outcome("e001", kHeader + home_row("e0010001") + "e0010002\t5\n"),
              "line 3: not eight columns");
    EXPECT_EQ(pack_outcome("e001", kHeader), "expected 1 to 32 homes");
    std::string homes;
    // Entrances 20 m apart along x keep the distance rule out of the way, so only the count of
    // homes is tested.
    for (int n = 1; n <= 32; ++n) {
        homes += home_row(fmt::format("e001{:04x}", n), fmt::format("{}\t0\t0", n * 20));
    }
    EXPECT_EQ(pack_outcome("e001", kHeader + homes), "ok 32");
    // The 33rd home has a new key and stands 60 m from the last one at x 640, so nothing but the
    // limit of 32 can refuse it.
    EXPECT_EQ(pack_outcome("e001", kHeader + homes + home_row("e0010021", "700\t0\t0")),
              "expected 1 to 32 homes");

    // A key may carry a + and upper-case digits, as its value is what counts. The pack's id, in
    // contrast, is compared as text.
    auto parsed = marrowick::parse_home_pack("e001", kHeader + home_row("+E0010007"), {});
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ((*parsed)[0],
              (Property{"Mill", 250000, PropertySource::Home, 0, 0xe0010007, 0, 100, 200, 30}));
}

TEST(HomePacks, EachHomeIsChecked) {
    struct Case {
        std::string row;
        bool accepted;
        const char* refusal = nullptr;  // none: "invalid home {}"
    };
    const std::string long_name(65, 'n');
    // A home's key has to start with the pack's id and may not end in 0000. The price runs from 1
    // to 2147483647, the largest signed 32-bit number. A coordinate that is not finite already
    // fails as the row is read, with the line's number, while -100000 is read and then refused as
    // an invalid home. A name may have 64 characters and not 65, and no control character.
    const Case cases[] = {
        {home_row("e0010001"), true},
        {home_row("e0020001"), false},
        {home_row("e0010000"), false},
        {home_row("e0010001", "100\t200\t30", ""), false},
        {home_row("e0010001", "100\t200\t30", "0"), false},
        {home_row("e0010001", "100\t200\t30", "2147483647"), true},
        {home_row("e0010001", "100\t200\t30", "2147483648"), false},
        {home_row("e0010001", "inf\t200\t30"), false, "line 2: position"},
        {home_row("e0010001", "100\tnan\t30"), false, "line 2: position"},
        {home_row("e0010001", "100\t200\t-99999.9"), true},
        {home_row("e0010001", "100\t200\t-100000"), false},
        {home_row("e0010001", "100\t200\t30", "1", " \xE3\x80\x80"), false},
        {home_row("e0010001", "100\t200\t30", "1", long_name), false},
        {home_row("e0010001", "100\t200\t30", "1", long_name.substr(1)), true},
        {home_row("e0010001", "100\t200\t30", "1", "Mill\x1B"), false},
        {home_row("e0010001", "100\t200\t30", "1", "Old_Mill"), true},
    };
    for (const Case& c : cases) {
        // Every row above starts with a plain key of eight digits, so this cut gives the key as
        // the message prints it.
        const std::string key = c.row.substr(0, 8);
        EXPECT_EQ(pack_outcome("e001", kHeader + c.row), c.accepted  ? "ok 1"
                                                         : c.refusal ? std::string(c.refusal)
                                                                     : "invalid home " + key)
            << c.row;
    }
}

TEST(HomePacks, AHomeNeedsItsOwnKeyAndTenMetresToEveryEntrance) {
    Property place{"Boathouse", 1, PropertySource::Place, 3, 0x1a2b0005, 9, 0, 0, 0};
    const std::vector<Property> listed{place};
    const std::string duplicate = "duplicate key or entrance within 10 m of e0010001";
    // The distance is taken over all three axes: 6, 6 and 4.69 give a sum of squares of about 94,
    // under 100, so about 9.7 m. Exactly 10 m is far enough, along x as well as straight down.
    EXPECT_EQ(pack_outcome("e001", kHeader + home_row("e0010001", "9.9\t0\t0"), listed), duplicate);
    EXPECT_EQ(pack_outcome("e001", kHeader + home_row("e0010001", "6\t6\t4.69"), listed),
              duplicate);
    EXPECT_EQ(pack_outcome("e001", kHeader + home_row("e0010001", "10\t0\t0"), listed), "ok 1");
    EXPECT_EQ(pack_outcome("e001", kHeader + home_row("e0010001", "0\t0\t-10"), listed), "ok 1");

    // The vector above holds its own copy, so this changes only the list passed next. With the key
    // now shared and the place thousands of metres off, the key alone must cause the refusal.
    place.key = 0xe0010001;
    place.x = 5000;
    EXPECT_EQ(pack_outcome("e001", kHeader + home_row("e0010001"), {place}), duplicate);
    // Within the pack: each home against the homes before it.
    EXPECT_EQ(pack_outcome("e001", kHeader + home_row("e0010002", "0\t0\t0") +
                                       home_row("e0010001", "0\t9\t0")),
              duplicate);
    // The entrances are far more than 10 m apart, so the refusal comes from the repeated key.
    EXPECT_EQ(
        pack_outcome("e001", kHeader + home_row("e0010002") + home_row("e0010002", "0\t50\t0")),
        "duplicate key or entrance within 10 m of e0010002");
}

class HomePackFolder : public ::testing::Test {
protected:
    // The host is claimed once the members exist and released in the destructor's body, which runs
    // before they are destroyed. The table handed over is therefore alive for as long as it is
    // claimed.
    HomePackFolder() { marrowick::claim_host(&host.table()); }
    ~HomePackFolder() override { marrowick::release_host(); }

    sim::HostDouble host;
    TempDir tables;
};

TEST_F(HomePackFolder, PacksAreTakenInPathOrderAndLogged) {
    // The second pack is written first, so taking the packs in the order of writing would fail the
    // test. The ending .TSV counts as .tsv, while the text file, the .orig file and the folder
    // without that ending are passed over in silence.
    tables.write("packs/e002.tsv", "# marrowick homes 1 e002 7 core=1\n" + home_row("e0020001"));
    tables.write("packs/e001.TSV",
                 kHeader + home_row("e0010003", "0\t0\t0") + home_row("e0010001", "50\t0\t0"));
    tables.write("packs/readme.txt", "not a pack");
    tables.write("packs/e003.tsv.orig", "not a pack either");
    tables.mkdir("packs/old");
    std::vector<Property> rows{
        {"Boathouse", 1, PropertySource::Place, 3, 0x1a2b0005, 9, 0, 900, 0}};
    // The result counts only the homes added, not the row that was already there. New homes go
    // after it, in each pack's own order: e0010003 stays before e0010001, as keys are not sorted.
    EXPECT_EQ(marrowick::load_listing_packs(tables.path(), rows), size_t{3});
    std::vector<uint32_t> keys;
    for (const Property& row : rows)
        keys.push_back(row.key);
    EXPECT_THAT(keys, ElementsAre(0x1a2b0005u, 0xe0010003u, 0xe0010001u, 0xe0020001u));
    EXPECT_THAT(host.log_texts(), ElementsAre("packs: # marrowick homes 1 e001 1 core=1",
                                              "packs: # marrowick homes 1 e002 7 core=1"));
}

TEST_F(HomePackFolder, TheFirstBadPackFailsTheWholeLoad) {
    // Each load starts from no rows; a failed one leaves what it appended to its caller, who
    // drops the whole list.
    auto load = [](const TempDir& folder) {
        std::vector<Property> rows;
        auto added = marrowick::load_listing_packs(folder.path(), rows);
        return added ? std::to_string(*added) : added.error();
    };
    EXPECT_EQ(load(tables), "0") << "no packs folder";

    tables.write("packs/e001.tsv", kHeader + home_row("e0010001"));
    // The two entrances are 5 m apart and the keys differ, so the distance is what fails. The
    // message names the pack being read, not the earlier one.
    tables.write("packs/e002.tsv",
                 "# marrowick homes 1 e002 1 core=1\n" + home_row("e0020001", "100\t205\t30"));
    EXPECT_EQ(load(tables), "packs/e002: duplicate key or entrance within 10 m of e0020001")
        << "against the homes of the packs before it";

    tables.write("packs/e002.tsv", "# marrowick homes 1 E002 1 core=1\n" + home_row("e0020001"));
    EXPECT_EQ(load(tables), "packs/e002: check pack filename, id and revision");
    tables.write("packs/e002.tsv", "# marrowick homes 1 e002 1 core=1");
    EXPECT_EQ(load(tables), "packs/e002: missing pack header");
    std::filesystem::remove(tables.file("packs/e002.tsv"));
    // Unlike the folder packs/old above, this one has the ending of a pack, so it is opened as one
    // and fails the load. The file had to go first to free the name.
    tables.mkdir("packs/e002.tsv");
    EXPECT_EQ(load(tables), "packs/e002.tsv: Is a directory");
    // With this folder left in place the load would stop at it, before it reached the next name in
    // path order.
    std::filesystem::remove(tables.file("packs/e002.tsv"));
    // The byte FF cannot occur in UTF-8. A pack with such a name fails the load and is not passed
    // over, though its first line is a good one.
    tables.write("packs/\xFF.tsv", kHeader);
    EXPECT_EQ(load(tables), "invalid pack filename");

    // A new folder is needed, since packs is already a directory in the other one. A missing packs
    // folder means no homes, but a file in its place is a failure.
    TempDir flat;
    flat.write("packs", "a file, not a folder");
    EXPECT_EQ(load(flat), "packs: Not a directory");
}

}  // namespace
