// marrowick-owned.tsv: the validation of the whole file, receipts and retired purchases, and the
// three changes (a purchase, a credit purchase, a sale) with their re-read, compare, backup and
// atomic write, also when a write fails halfway.
//
// Sections:
//   1. Reading a text
//   2. The purchase from checking
//   3. The credit purchase and the sale
//   4. A file changed on disk, and failing writes
//   5. Two games on one profile
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <set>

#include "lib/files.hpp"
#include "lib/folders.hpp"
#include "lib/text.hpp"
#include "lib/write_faults.hpp"
#include "owned/owned_file.hpp"
#include "owned/owned_keys.hpp"
#include "settings/settings.hpp"
#include "support/fake_clock.hpp"
#include "support/held_lock.hpp"
#include "support/temp_dir.hpp"

namespace {

using marrowick::find_owned_receipt;
using marrowick::OwnedReceipt;
using marrowick::parse_owned;
using ::testing::ElementsAre;
using testing_support::folder_entries;
using testing_support::read_text;
using testing_support::TempDir;

// The line end belongs to the constant, so a test builds a file by appending rows straight to it;
// where the bare header line is needed, the last character is cut off.
const std::string kHeader = "# marrowick owned 1: time, key, price, name\n";
// 2026-01-01 00:00:00 UTC, where the fake clock's calendar starts.
constexpr uint64_t kNow = 1767225600;

// ---- 1. Reading a text ----------------------------------------------------------------------

// The keys as hexadecimal words, or the failure.
std::string keys_of(const std::string& text) {
    // The prefix "keys:" tells an empty list from a failure text, and the eight padded digits make
    // 1A2B and +1a2b both come out as 00001a2b, so the outcomes compare key values and not their
    // spelling.
    auto keys = parse_owned(text);
    if (!keys) return keys.error();
    std::string listed = "keys:";
    for (uint32_t key : *keys)
        listed += fmt::format(" {:08x}", key);
    return listed;
}

TEST(OwnedFile, TheWholeTextIsValidated) {
    struct Case {
        std::string text;
        std::string outcome;
    };
    const std::string incomplete = "unknown or incomplete owner file";
    // Many cases stand just past a bound: nine hex digits are refused although the value is small,
    // 4294967296 is one more than 32 bits hold, and a file whose last row lacks its line end
    // counts as incomplete. The retired time 18446744073709551615 is the largest 64-bit number, so
    // a purchase one second later could not be written in 64 bits.
    const Case cases[] = {
        {kHeader, "keys:"},
        {"# marrowick owned 1: time, key, price, name\r\n1\t1A2B\t5\tRise\r\n", "keys: 00001a2b"},
        {kHeader + "\n1\t+1a2b\t+5\tRise\n\n2\t7\t0\t Mill \n", "keys: 00001a2b 00000007"},
        {"", incomplete},
        {kHeader.substr(0, kHeader.size() - 1), incomplete},
        {kHeader + "1\t1a2b\t5\tRise", incomplete},
        {"# marrowick owned 2: time, key, price, name\n", incomplete},
        // Every line that is neither credit nor retired is a purchase row.
        {kHeader + "# a note\n", "line 2: no key"},
        {kHeader + "1\n", "line 2: no key"},
        {kHeader + "1\t0x1a2b\t5\tRise\n", "line 2: no key"},
        {kHeader + "1\t000001a2b\t5\tRise\n", "line 2: no key"},
        {kHeader + "1\t1a2b\t5\tRise\n2\t00001A2B\t6\tRise\n",
         "line 3: invalid or duplicate receipt"},
        {kHeader + "1\t0\t5\tRise\n", "line 2: invalid or duplicate receipt"},
        {kHeader + "1\t1a2b\t5\t \t\n", "line 2: invalid or duplicate receipt"},
        {kHeader + "1\t1a2b\t5\n", "line 2: invalid or duplicate receipt"},
        {kHeader + "1\t1a2b\t5\tRise\textra\n", "line 2: invalid or duplicate receipt"},
        {kHeader + "-1\t1a2b\t5\tRise\n", "line 2: invalid or duplicate receipt"},
        {kHeader + "1\t1a2b\t4294967296\tRise\n", "line 2: invalid or duplicate receipt"},
        // Retired purchases: the key exactly in its 8 lower-case digits, once, with a time.
        {kHeader + "# retired\t00001a2b\t+17\n# retired\t00001a2c\t18\n", "keys:"},
        {kHeader + "# retired\t00001a2b\n", "damaged retired purchase"},
        {kHeader + "# retired\t0000001G\t17\n", "invalid retired key"},
        {kHeader + "# retired\t1a2b\t17\n", "invalid retired purchase"},
        {kHeader + "# retired\t00001A2B\t17\n", "invalid retired purchase"},
        {kHeader + "# retired\t00000000\t17\n", "invalid retired purchase"},
        {kHeader + "# retired\t00001a2b\t18446744073709551615\n", "invalid retired purchase"},
        {kHeader + "# retired\t00001a2b\t17\t\n", "invalid retired purchase"},
        {kHeader + "# retired\t00001a2b\t17\n# retired\t00001a2b\t18\n",
         "invalid retired purchase"},
        // The credit, anywhere and at most once.
        {kHeader + "# credit\t+4294967295\n1\t1a2b\t5\tRise\n", "keys: 00001a2b"},
        {kHeader + "# credit\t4294967296\n", "invalid home credit"},
        {kHeader + "# credit\t\n", "invalid home credit"},
        {kHeader + "# credit\t5\n# credit\t5\n", "duplicate home credit"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keys_of(c.text), c.outcome) << c.text;
    }
    // The credit is found wherever its line stands, here after a purchase row. A text without a
    // credit line answers 0, which is not a failure.
    EXPECT_EQ(marrowick::parse_home_credit(kHeader + "1\t1a2b\t5\tRise\n# credit\t77\n"), 77u);
    EXPECT_EQ(marrowick::parse_home_credit("no header\n"), 0u) << "the header is not its concern";
}

// Rows are matched by the value of the key, so 0x1a2c finds the row written as 1a2c and 0x1a2b the
// one written as 00001a2b. The malformed retired line between them does not disturb this reader,
// although parse_owned refuses such a file.
TEST(OwnedFile, AReceiptIsTheOneRowOfItsKey) {
    const std::string text = kHeader + "1700000000\t00001a2b\t250000\tRise\n# retired\tzz\n" +
                             "1700000001\t1a2c\t+7\tMill\n";
    EXPECT_EQ(find_owned_receipt(text, 0x1a2b), (OwnedReceipt{1700000000, 250000}));
    EXPECT_EQ(find_owned_receipt(text, 0x1a2c), (OwnedReceipt{1700000001, 7}));
    EXPECT_EQ(find_owned_receipt(text, 0x1a2d).error(), "no current purchase");
    struct Case {
        std::string rows;
        std::string failure;
    };
    // The first case has a good row for the key before the broken one and still fails: the reader
    // goes on through the file after a match, which is also how it finds the second row of a key.
    // A row that ends after its key is reported by its missing price.
    const Case cases[] = {
        {"1\t1a2b\t5\tRise\nno tab\n", "invalid owner"},
        {"1\tzz\t5\tRise\n", "invalid owner"},
        {"1\t1a2b\t5\tRise\n2\t1A2B\t6\tRise\n", "duplicate receipt"},
        {"x\t1a2b\t5\tRise\n", "invalid date"},
        {"1\t1a2b\tfive\tRise\n", "invalid price"},
        {"1\t1a2b\n", "invalid price"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(find_owned_receipt(kHeader + c.rows, 0x1a2b).error(), c.failure) << c.rows;
    }
}

// The records of the lenient reader, key by key as the receipts are found: the one pass over
// the file must answer as this does, first failure and all.
marrowick::Result<std::vector<marrowick::OwnedRecord>> records_key_by_key(const std::string& text) {
    // Reference reader for the next test. It takes the key of each row and lets find_owned_receipt
    // search the whole text for it, which is slow but leaves the rules for dates, prices and
    // duplicates to that one function.
    const std::vector<std::string_view> lines = marrowick::split_lines(text);
    // The emptiness check must come first, since lines[0] does not exist in an empty list. The
    // header is compared without its line end because the split lines carry none.
    if (lines.empty() || lines[0] != kHeader.substr(0, kHeader.size() - 1)) {
        return marrowick::fail("unknown owner file");
    }
    std::vector<marrowick::OwnedRecord> records;
    for (size_t index = 1; index < lines.size(); ++index) {
        // Blank lines and all lines starting with # are passed over unread, so a damaged retired
        // or credit line does not make this reader fail.
        if (lines[index].empty() || lines[index].starts_with('#')) continue;
        const std::vector<std::string_view> fields = marrowick::split(lines[index], '\t');
        // The field count is checked before fields[1] is touched; a row without a tab thus has no
        // key and ends as "invalid owner" instead of reading past the list.
        auto key = fields.size() < 2 ? std::nullopt : marrowick::parse_hex_digits(fields[1], 8);
        if (!key) return marrowick::fail("invalid owner");
        // The search covers the whole text, so a fault further down already shows at an earlier
        // key. With the Rise row followed by "no tab", the failure "invalid owner" comes from the
        // search for 1a2b, before the loop reaches the second row.
        auto receipt = find_owned_receipt(text, static_cast<uint32_t>(*key));
        if (!receipt) return marrowick::fail(receipt.error());
        records.push_back({static_cast<uint32_t>(*key), receipt->time, receipt->price});
    }
    return records;
}

// Whole results are compared, records in file order or the failure text, so the one-pass reader
// must agree on which failure wins as well as on the values.
TEST(OwnedFile, TheRecordsAreReadInOnePassAsKeyByKey) {
    const std::string rise = "1\t1a2b\t5\tRise\n";
    const std::string mill = "2\t1a2c\t6\tMill\n";
    // Several texts hold two faults, and one pair holds the same two in both orders: the second
    // 1a2b row before the line without a tab, and after it. A reader that collected faults by kind
    // instead of by position would differ from the reference on such texts.
    const std::string rows[] = {
        "",
        rise + mill,
        rise + "# retired\tzz\n" + mill + "\n# credit\tx\n",
        rise + "no tab\n",
        std::string("no tab\n") + rise,
        rise + mill + "3\t1A2B\t7\tAgain\n",
        rise + "3\t1A2B\t7\tAgain\n" + "no tab\n",
        rise + "no tab\n" + "3\t1A2B\t7\tAgain\n",
        std::string("x\t1a2b\t5\tRise\n") + "no tab\n",
        rise + "x\t1a2c\t5\tMill\n",
        mill + "1\t1a2b\tfive\tRise\n" + "3\t1a2b\t7\tAgain\n",
        "1\t1a2b\n",
        mill + "1\t1a2b",
    };
    for (const std::string& text : rows) {
        EXPECT_EQ(marrowick::parse_owned_records(kHeader + text),
                  records_key_by_key(kHeader + text))
            << text;
    }
    // The loop above puts the right header before each text, so the header failure is not reached
    // there; its wording is pinned here.
    EXPECT_EQ(marrowick::parse_owned_records("# marrowick owned 2\n" + rise).error(),
              "unknown owner file");
    EXPECT_EQ(marrowick::parse_owned_records("").error(), "unknown owner file");
}

// The time of a new purchase is the clock's, unless a retired purchase of the same key is as late
// or later; then it is one second after the latest of those.
TEST(OwnedFile, ANewPurchaseComesAfterEveryRetiredOneOfItsKey) {
    testing_support::FakeClock clock;
    // The larger time of 1a2b stands before the smaller one, so taking the last line instead of
    // the latest would answer kNow and fail. The time of 1a2c is later still, at kNow + 99, and
    // must not count for 1a2b, which gets kNow + 51.
    const std::string retired = kHeader + "# retired\t00001a2b\t" + std::to_string(kNow + 50) +
                                "\n# retired\t00001a2b\t9\n# retired\t00001a2c\t" +
                                std::to_string(kNow + 99) + "\n";
    EXPECT_EQ(marrowick::next_purchase_time(kHeader, 0x1a2b), kNow);
    EXPECT_EQ(marrowick::next_purchase_time(retired, 0x1a2b), kNow + 51);
    EXPECT_EQ(marrowick::next_purchase_time(retired, 0x1a2d), kNow);
    // An equal time is not enough: retired at kNow gives kNow + 1, so that the new receipt's time
    // differs from the retired one's.
    const std::string at_now = kHeader + "# retired\t00001a2b\t" + std::to_string(kNow) + "\n";
    EXPECT_EQ(marrowick::next_purchase_time(at_now, 0x1a2b), kNow + 1);
    // A retired line with an unreadable time refuses the purchase time altogether; skipping it
    // could give a time that is not after the retired purchase.
    EXPECT_EQ(marrowick::next_purchase_time(kHeader + "# retired\t00001a2b\tx\n", 0x1a2b).error(),
              "invalid retired purchase");
    // Times on file are unsigned, so a clock five seconds before the epoch has no time to write
    // and must fail instead of wrapping round to a huge number.
    clock.set_unix_seconds(-5);
    EXPECT_EQ(marrowick::next_purchase_time(kHeader, 0x1a2b).error(),
              "the clock is set before 1970-01-01");
}

// ---- 2. The purchase from checking ----------------------------------------------------------

// A save folder named by the data-folder variable, the fake clock, and the owned file's paths.
class OwnedChanges : public ::testing::Test {
protected:
    // The members are built before this body runs, so the folder exists when the variable is set
    // to it. GoogleTest makes a new fixture for each test, which gives each one an empty save
    // folder of its own.
    OwnedChanges() {
        ::setenv(marrowick::pick_data_dir_variable().c_str(), save.path().c_str(), 1);
    }
    // This body runs before the members are destroyed, so the variable is gone before the folder
    // it names.
    ~OwnedChanges() override { ::unsetenv(marrowick::pick_data_dir_variable().c_str()); }

    std::string owned() const { return save.file("marrowick-owned.tsv"); }
    std::string backup() const { return save.file("marrowick-owned.bak"); }
    std::string write(const std::string& text) const {
        return save.write("marrowick-owned.tsv", text);
    }
    // The key is text and goes in as given, so the caller must write the eight lower-case digits
    // that the program writes if the result is compared with a changed file.
    std::string row(uint64_t time, const char* key, uint32_t price, const char* name) const {
        return fmt::format("{}\t{}\t{}\t{}\n", time, key, price, name);
    }

    // The functions under test take no clock argument; this object stands in for the system's time
    // and starts at kNow.
    testing_support::FakeClock clock;
    TempDir save;
};

// A purchase may start the file, unlike a credit purchase or a sale, which need something on file
// already. The lock file stays in the folder after the change, so it appears in the listings here
// and below.
TEST_F(OwnedChanges, TheFirstPurchaseStartsTheFile) {
    ASSERT_TRUE(marrowick::record_purchase(0x1a2b0001, 385000, "14 Larkspur Rise"));
    EXPECT_EQ(read_text(owned()), kHeader + row(kNow, "1a2b0001", 385000, "14 Larkspur Rise"));
    EXPECT_EQ(folder_entries(save.path()),
              (std::vector<std::string>{"marrowick-owned.lock", "marrowick-owned.tsv"}))
        << "no backup of a file that was not there";

    // The next row goes after the last line, whatever line end it had; the old text is backed up.
    const std::string crlf = kHeader + "1\t1a2b0001\t5\tRise\r\n# credit\t9\r\n\r\n";
    // This replaces the file of the first half, so the next purchase meets Windows line ends and
    // an empty last line.
    write(crlf);
    (void)marrowick::owned_keys();  // the program reads it before the purchase
    clock.advance(std::chrono::seconds(30));
    ASSERT_TRUE(marrowick::record_purchase(0x1a2b0002, 0, "Dunmore Lane"));
    // Only the end of the text is tidied: the line end after the credit and the empty line behind
    // it become a single line feed, while the Rise row keeps its carriage return. The price of 0
    // is accepted, and the time shows the 30 seconds the clock moved.
    EXPECT_EQ(read_text(owned()), kHeader + "1\t1a2b0001\t5\tRise\r\n# credit\t9\n" +
                                      row(kNow + 30, "1a2b0002", 0, "Dunmore Lane"));
    // The backup keeps the old text byte for byte, with the line ends that the new file no longer
    // has.
    EXPECT_EQ(read_text(backup()), crlf);
    EXPECT_EQ(marrowick::record_purchase(0x1a2b0002, 0, "Dunmore Lane").error(), "already owned");
}

TEST_F(OwnedChanges, ARowThatWouldNotReadBackIsNeverWritten) {
    // A blank name would leave a file that stops every start-up; one that breaks its line, a
    // file that says something else.
    for (const char* name :
         {"", "  ", "Rise\tfifth", "Rise\n# credit\t9", "Rise\n2\t1a2b0006\t0\tX"}) {
        // The names fail in two ways: a blank one or one with a tab makes a row that does not
        // parse, while one with a line feed can make lines that parse but say more than the
        // purchase. The common start of the two messages covers both.
        EXPECT_THAT(marrowick::record_purchase(0x1a2b0001, 5, name).error(),
                    ::testing::StartsWith("the changed owner file would not read back"))
            << name;
        // The refusal comes before anything is written, so there is neither an owned file nor a
        // backup, just the lock taken for the change.
        EXPECT_EQ(folder_entries(save.path()), std::vector<std::string>{"marrowick-owned.lock"})
            << name;
    }
    const std::string text = kHeader + row(1, "1a2b0001", 5, "Rise");
    write(text);
    // The price is 0 because the file holds no credit; a higher price would be refused for the
    // credit before the name mattered.
    EXPECT_THAT(marrowick::record_credit_purchase(0x1a2b0002, 0, " ").error(),
                ::testing::StartsWith("the changed owner file would not read back: "));
    // This name adds a well-formed retired line for 1a2b0001, so the text still parses. It is
    // caught by comparing what the new text says with what the change meant, hence "as written"
    // and no parse failure after a colon.
    EXPECT_EQ(
        marrowick::record_credit_purchase(0x1a2b0002, 0, "Mill\n# retired\t1a2b0001\t1").error(),
        "the changed owner file would not read back as written");
    EXPECT_EQ(read_text(owned()), text);
}

TEST_F(OwnedChanges, AFileThatDoesNotParseIsNeverRewritten) {
    // The last row has no line end, as in a file that was cut short. Its time and price match the
    // sale below, so the damage alone can be what refuses it.
    const std::string damaged = kHeader + "1\t1a2b0001\t5\tRise";
    write(damaged);
    EXPECT_EQ(marrowick::record_purchase(0x1a2b0002, 5, "Mill").error(),
              "unknown or incomplete owner file");
    EXPECT_EQ(marrowick::record_credit_purchase(0x1a2b0002, 5, "Mill").error(),
              "unknown or incomplete owner file");
    EXPECT_EQ(marrowick::record_home_sale(0x1a2b0001, 1, 5).error(),
              "unknown or incomplete owner file");
    EXPECT_EQ(read_text(owned()), damaged);
    EXPECT_FALSE(std::filesystem::exists(backup()));
}

// ---- 3. The credit purchase and the sale ----------------------------------------------------

TEST_F(OwnedChanges, ACreditPurchaseTakesThePriceFromTheCredit) {
    // There is no file yet, and a credit purchase does not start one: without a file there is no
    // credit to pay from, and the system's own error is answered.
    EXPECT_EQ(marrowick::record_credit_purchase(0x1a2b0001, 5, "Rise").error(),
              "No such file or directory");
    const std::string text = kHeader + "# credit\t100000\n" + row(1, "1a2b0002", 9, "Mill");
    write(text);
    // One more than the credit on file is refused; a price equal to the credit goes through a few
    // lines below and leaves 0.
    EXPECT_EQ(marrowick::record_credit_purchase(0x1a2b0001, 100001, "Rise").error(),
              "home credit changed");
    EXPECT_EQ(marrowick::record_credit_purchase(0x1a2b0002, 5, "Mill").error(), "already owned");
    ASSERT_TRUE(marrowick::record_credit_purchase(0x1a2b0001, 100000, "Rise"));
    // The credit line moves to the end with what is left, and it is written even when that is 0.
    // The rows keep their order, with the new one after them.
    EXPECT_EQ(read_text(owned()), kHeader + row(1, "1a2b0002", 9, "Mill") +
                                      row(kNow, "1a2b0001", 100000, "Rise") + "# credit\t0\n");
    EXPECT_EQ(read_text(backup()), text);
    EXPECT_EQ(marrowick::read_home_credit(), 0u);
}

TEST_F(OwnedChanges, ASaleRetiresTheRowAndAddsTheSaleCredit) {
    // The key has both an earlier retired line, at time 3, and a current row, at time 5, and
    // another home's row stands after the credit, so the sale has to pick its lines out from
    // between others.
    const std::string text = kHeader + "# retired\t1a2b0001\t3\n" +
                             row(5, "1a2b0001", 100000, "Rise") + "# credit\t7\n" +
                             row(6, "1a2b0002", 9, "Mill");
    struct Case {
        uint32_t percent;
        uint32_t credit_after;
    };
    // The credit on file is 7 and the price 100000, so 33 percent gives 33000 + 7 = 33007, and 0
    // percent leaves the 7 as it was.
    for (const Case& c : {Case{100, 100007}, Case{33, 33007}, Case{0, 7}}) {
        marrowick::Settings settings;
        settings.sale_credit_percent = c.percent;
        marrowick::replace_settings(settings);
        // The sale of the round before took the row away, so each round starts from the full text
        // again.
        write(text);
        (void)marrowick::read_home_credit();
        ASSERT_TRUE(marrowick::record_home_sale(0x1a2b0001, 5, 100000)) << c.percent;
        // The key's row and its earlier retired line go; the new retired line and the credit
        // come last.
        EXPECT_EQ(read_text(owned()), kHeader + row(6, "1a2b0002", 9, "Mill") +
                                          "# retired\t1a2b0001\t5\n" +
                                          fmt::format("# credit\t{}\n", c.credit_after))
            << c.percent;
        EXPECT_EQ(read_text(backup()), text) << "the text before the sale";
    }
    // The last round left the home sold, and a retired line does not count as a purchase that can
    // be sold.
    EXPECT_EQ(marrowick::record_home_sale(0x1a2b0001, 5, 100000).error(), "no current purchase");

    // The receipt the seller saw must still be the one on file.
    write(text);
    (void)marrowick::read_home_credit();
    // Price and time are each wrong by one in turn, so both must be compared; a sale that checked
    // one of them would go through here.
    EXPECT_EQ(marrowick::record_home_sale(0x1a2b0001, 5, 99999).error(), "ownership changed");
    EXPECT_EQ(marrowick::record_home_sale(0x1a2b0001, 4, 100000).error(), "ownership changed");
    EXPECT_EQ(read_text(owned()), text);

    // Bought again: the new row comes after the retired purchase.
    marrowick::replace_settings({});
    ASSERT_TRUE(marrowick::record_home_sale(0x1a2b0001, 5, 100000));
    // The clock now stands at 4, before the retired time 5. The purchase therefore gets time 6,
    // not 4.
    clock.set_unix_seconds(4);
    ASSERT_TRUE(marrowick::record_purchase(0x1a2b0001, 1, "Rise"));
    EXPECT_EQ(marrowick::read_owned_receipt(0x1a2b0001), (OwnedReceipt{6, 1}));
}

TEST_F(OwnedChanges, TheSaleCreditIsWorkedOutIn64BitsUpToTheCreditLimit) {
    write(kHeader + row(5, "1a2b0001", 4000000000u, "Rise"));
    // At the default of 100 percent the product is 400000000000 before the division by 100, far
    // above the 4294967295 that 32 bits hold, although the credit itself fits.
    ASSERT_TRUE(marrowick::record_home_sale(0x1a2b0001, 5, 4000000000u));
    EXPECT_EQ(marrowick::read_home_credit(), 4000000000u) << "the price times 100 needs 64 bits";

    // The credit is already the largest 32-bit number, so even the sale credit of 1 cannot be
    // added. The sale is refused as a whole, and the home stays owned.
    const std::string full = kHeader + row(5, "1a2b0001", 1, "Rise") + "# credit\t4294967295\n";
    write(full);
    (void)marrowick::read_home_credit();
    EXPECT_EQ(marrowick::record_home_sale(0x1a2b0001, 5, 1).error(), "credit limit reached");
    EXPECT_EQ(read_text(owned()), full);
    marrowick::Settings no_credit;
    no_credit.sale_credit_percent = 0;
    marrowick::replace_settings(no_credit);
    EXPECT_TRUE(marrowick::record_home_sale(0x1a2b0001, 5, 1)) << "a sale credit of 0 still fits";
}

// ---- 4. A file changed on disk, and failing writes ------------------------------------------

// A change reads the file afresh and builds on what it read: what happened to the file before
// (an edit by hand while a payment was awaited, another game's purchase) is kept, not refused.
TEST_F(OwnedChanges, AChangeBuildsOnTheFileAsItIsWhenTheChangeReadsIt) {
    const std::string text = kHeader + row(5, "1a2b0001", 100000, "Rise") + "# credit\t100\n";
    write(text);
    // The keys are read once before the edit, so a change that built on this earlier reading would
    // lose the row added by hand.
    ASSERT_THAT(marrowick::owned_keys().value().list(), ElementsAre(0x1a2b0001u));
    const std::string edited = text + row(6, "1a2b0006", 1, "Added by hand");
    write(edited);
    ASSERT_TRUE(marrowick::record_purchase(0x1a2b0002, 5, "Mill"));
    const std::string bought = edited + row(kNow, "1a2b0002", 5, "Mill");
    EXPECT_EQ(read_text(owned()), bought);
    // The backup holds the text the change found, with the row added by hand, and not the text of
    // the first reading.
    EXPECT_EQ(read_text(backup()), edited);

    write(bought + row(7, "1a2b0007", 1, "Added again"));
    ASSERT_TRUE(marrowick::record_credit_purchase(0x1a2b0003, 100, "Dunmore"));
    ASSERT_TRUE(marrowick::record_home_sale(0x1a2b0001, 5, 100000));
    // The order follows the file: the rows were 1, 6, 2 and 7, the credit purchase added 3 at the
    // end, and the sale took out 1. The price of 100 used up the credit of 100 exactly.
    EXPECT_THAT(marrowick::owned_keys().value().list(),
                ElementsAre(0x1a2b0006u, 0x1a2b0002u, 0x1a2b0007u, 0x1a2b0003u));

    // A file removed by hand holds no homes: the next purchase starts a new one.
    std::filesystem::remove(owned());
    ASSERT_TRUE(marrowick::record_purchase(0x1a2b0004, 5, "Lane"));
    // Neither the old rows nor the credit come back from the backup.
    EXPECT_EQ(read_text(owned()), kHeader + row(kNow, "1a2b0004", 5, "Lane"));
}

// write_owned takes the text its caller read before, with no value meaning that there was no file.
// The three calls differ from the disk in three ways: a file where none was expected, a text
// longer by one line feed, and a file that is gone.
TEST_F(OwnedChanges, TheExpectedTextMustStillBeOnDisk) {
    const std::string path = write(kHeader);
    EXPECT_EQ(marrowick::write_owned(path, std::nullopt, kHeader).error(), "owner file changed");
    EXPECT_EQ(marrowick::write_owned(path, kHeader + "\n", kHeader).error(), "owner file changed");
    std::filesystem::remove(path);
    EXPECT_EQ(marrowick::write_owned(path, kHeader, kHeader).error(), "owner file changed");
    // The refused write did not bring the removed file back.
    EXPECT_EQ(folder_entries(save.path()), std::vector<std::string>{"marrowick-owned.lock"});
}

// Fails one step of the atomic write of one file.
class OneFault : public marrowick::WriteFaults {
public:
    OneFault(marrowick::WriteStep step, std::string target)
        : step_(step), target_(std::move(target)) {
        // The hook is a plain pointer to this object, so the object must live through the write it
        // is to disturb, and two of them must not overlap: the later one replaces the earlier.
        marrowick::replace_write_faults(this);
    }
    // The pointer is cleared before the object is gone; otherwise the next write would call into a
    // dead object.
    ~OneFault() override { marrowick::replace_write_faults(nullptr); }
    int fault_at(marrowick::WriteStep step, const std::string& target) override {
        // The target is the final path of the file being written, so a fault can hit the backup
        // and leave the owned file alone, or the other way round. An answer of 0 lets the step go
        // on; any other is the error number it fails with.
        return step == step_ && target == target_ ? EIO : 0;
    }

private:
    marrowick::WriteStep step_;
    std::string target_;
};

TEST_F(OwnedChanges, AFailedWriteLeavesTheOldFileWholeAndAnswersTheFailure) {
    using marrowick::WriteStep;
    const std::string text = kHeader + row(5, "1a2b0001", 100000, "Rise") + "# credit\t100\n";
    const std::string old_backup = "an older backup\n";
    for (const std::string& target : {backup(), owned()}) {
        // Four steps on two files make eight rounds. The backup is written before the owned file,
        // so a fault in the backup stops the change before the owned file is touched.
        for (WriteStep step :
             {WriteStep::Create, WriteStep::Write, WriteStep::Flush, WriteStep::Rename}) {
            // Both files are set anew, so what a round finds afterwards comes from that round's
            // fault and not from the one before.
            write(text);
            save.write("marrowick-owned.bak", old_backup);
            (void)marrowick::owned_keys();
            {
                // The fault needs a name and a block of its own: an unnamed object would end with
                // its statement, before the purchase, and without the block it would still be at
                // work in the checks.
                const OneFault fault(step, target);
                EXPECT_EQ(marrowick::record_credit_purchase(0x1a2b0002, 100, "Mill").error(),
                          marrowick::system_error_text(EIO))
                    << target << " " << static_cast<int>(step);
            }
            EXPECT_EQ(read_text(owned()), text) << target << " " << static_cast<int>(step);
            // The backup is the old backup or, after it was written, the text it keeps.
            EXPECT_EQ(read_text(backup()), target == backup() ? old_backup : text);
            EXPECT_EQ(folder_entries(save.path()),
                      (std::vector<std::string>{"marrowick-owned.bak", "marrowick-owned.lock",
                                                "marrowick-owned.tsv"}))
                << "no temporary file is left";
            // The keys asked for after the failure are still those of the file, so the program
            // does not take the failed purchase for owned.
            EXPECT_THAT(marrowick::owned_keys().value().list(), ElementsAre(0x1a2b0001u));
        }
    }
    // Without the fault the same change goes through.
    ASSERT_TRUE(marrowick::record_credit_purchase(0x1a2b0002, 100, "Mill"));
    EXPECT_THAT(marrowick::owned_keys().value().list(), ElementsAre(0x1a2b0001u, 0x1a2b0002u));
}

// ---- 5. Two games on one profile -----------------------------------------------------------

constexpr std::string_view kBusy = "marrowick-owned.tsv is being written by another game";

// While another game holds the owned file's lock, a change is refused and changes nothing.
TEST_F(OwnedChanges, AChangeWhileAnotherGameWritesIsRefused) {
    const std::string text = kHeader + row(5, "1a2b0001", 100000, "Rise") + "# credit\t100\n";
    write(text);
    {
        // The lock is held until the end of this block, so the purchase after it finds the lock
        // free.
        const testing_support::LockHeldElsewhere other(save.file("marrowick-owned.lock"));
        // If the lock could not be taken, the changes below would go through and fail for a
        // misleading reason, so the test stops here.
        ASSERT_TRUE(other.held());
        EXPECT_EQ(marrowick::record_purchase(0x1a2b0002, 5, "Mill").error(), kBusy);
        EXPECT_EQ(marrowick::record_credit_purchase(0x1a2b0002, 5, "Mill").error(), kBusy);
        // The receipt and the price fit the file, as does the expected text in the next call, so
        // the lock is the one reason left to refuse them.
        EXPECT_EQ(marrowick::record_home_sale(0x1a2b0001, 5, 100000).error(), kBusy);
        EXPECT_EQ(marrowick::write_owned(owned(), text, text).error(), kBusy);
        EXPECT_EQ(read_text(owned()), text);
        EXPECT_FALSE(std::filesystem::exists(backup()));
    }
    EXPECT_TRUE(marrowick::record_purchase(0x1a2b0002, 5, "Mill")) << "once it is released";
}

// Two games buying at once: a purchase refused for the other's lock is asked again, and every
// purchase that was answered is in the file.
TEST_F(OwnedChanges, TwoGamesBuyingAtOnceLoseNoRow) {
    constexpr uint32_t kEach = 50;
    // 0 when every purchase was written, 1 when one failed for any reason but the lock.
    auto buy_all = [&](uint32_t first_key) {
        // Each process buys 50 consecutive keys from its own start, so the two ranges do not meet
        // and "already owned" cannot come up between them.
        for (uint32_t i = 0; i < kEach; ++i) {
            for (int attempt = 0;; ++attempt) {
                auto bought = marrowick::record_purchase(first_key + i, 1, "Home");
                if (bought) break;
                // A busy lock is asked for again at once, without a pause; the bound on the
                // attempts turns a lock that is never released into a failure instead of an
                // endless loop.
                if (bought.error() != kBusy || attempt > 1000000) return 1;
            }
        }
        return 0;
    };
    // The child starts with copies of the environment and the fixture, so both processes work on
    // the same save folder and the same lock file.
    const pid_t other = ::fork();
    // _exit leaves out the destructors and the test runner's own ending; otherwise the child could
    // remove the folder under its parent and report the tests a second time. Its result travels as
    // the exit status.
    if (other == 0) _exit(buy_all(0x20000000));
    const int mine = buy_all(0x10000000);
    // If there is no child to wait for, the status stays -1, which does not count as a normal
    // exit, so the check below fails instead of passing on a 0 that nobody wrote.
    int status = -1;
    ::waitpid(other, &status, 0);
    EXPECT_EQ(mine, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    auto keys = parse_owned(read_text(owned()));
    ASSERT_TRUE(keys) << keys.error();
    const std::set<uint32_t> owned_keys(keys->begin(), keys->end());
    // The list is counted, not the set: 100 rows in all. A row lost when one process wrote over
    // the other's text would show here, and the loop below names the missing pair.
    EXPECT_EQ(keys->size(), 2 * kEach);
    for (uint32_t i = 0; i < kEach; ++i) {
        EXPECT_TRUE(owned_keys.contains(0x10000000 + i) && owned_keys.contains(0x20000000 + i))
            << i;
    }
}

}  // namespace
