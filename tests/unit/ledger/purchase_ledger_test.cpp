// The payment ledger: the replay of its lines for one save set, the file's creation at start-up,
// its reads, and appends that never leave a ledger that does not replay.
//
// Sections:
//   1. The replay
//   2. Creation, reads and the files in the ledger's place
//   3. Appends
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include <fmt/ranges.h>

#include "host/host_double.hpp"
#include "ledger/purchase_ledger.hpp"
#include "lib/files.hpp"
#include "lib/folders.hpp"
#include "lib/host.hpp"
#include "lib/write_faults.hpp"
#include "support/bad_files.hpp"
#include "support/held_lock.hpp"
#include "support/temp_dir.hpp"

namespace {

using marrowick::MoneyState;
using marrowick::PurchaseEvent;
using marrowick::UnfinishedPurchase;
using marrowick::UnfinishedPurchases;
using testing_support::read_text;
using testing_support::TempDir;

// kLedgerHeader has no line feed of its own; the replay takes the header only as a finished line,
// so it is added here.
const std::string kHeader = std::string(marrowick::kLedgerHeader) + "\n";

// A line of the save set "/games/one" with a payer and no transaction.
std::string line(std::string_view key, std::string_view item, uint32_t price,
                 std::string_view event, std::string_view save_set = "/games/one") {
    // The tab after the event stays although nothing follows it: it makes the empty eighth field,
    // and without it the record would have seven fields and be refused.
    return fmt::format("1767225600\t{}\t{}\t{}\t{}\t4a00\t{}\t\n", save_set, key, item, price,
                       event);
}

// Turns the outcome into one string to compare. An open entry becomes "1a2b0001 not taken 0 500;"
// (key, money, item in hex without leading zeros, price), a failure becomes "error: " and its
// text, and an empty string means the ledger replayed with nothing open.
std::string replay(const std::string& text) {
    auto open = marrowick::parse_purchase_ledger(text, "/games/one");
    if (!open) return "error: " + open.error();
    std::string shown;
    for (const auto& [key, entry] : *open) {
        shown += fmt::format("{:08x} {} {:x} {};", key,
                             entry.money_taken == MoneyState::MoneyTaken ? "taken" : "not taken",
                             entry.item, entry.price);
    }
    return shown;
}

// ---- 1. The replay -------------------------------------------------------------------------

TEST(LedgerReplay, TheHeaderAndTheLastLineFeed) {
    // The cut to 91 characters further down relies on this length: it drops exactly the last
    // character of the header.
    EXPECT_EQ(marrowick::kLedgerHeader.size(), 92u);
    EXPECT_EQ(replay(kHeader), "") << "the header alone: nothing is open";
    // A carriage return before the line feed is accepted, while the trailing space tried below is
    // not.
    EXPECT_EQ(replay(std::string(marrowick::kLedgerHeader) + "\r\n"), "");
    const std::string incomplete = "error: unknown or incomplete purchase ledger";
    EXPECT_EQ(replay(std::string(marrowick::kLedgerHeader)), incomplete) << "no line feed";
    EXPECT_EQ(replay(""), incomplete);
    EXPECT_EQ(replay("# marrowick ledger 1: time\n"), incomplete);
    EXPECT_EQ(replay(kHeader.substr(0, 91) + "\n"), incomplete);
    EXPECT_EQ(replay(std::string(marrowick::kLedgerHeader) + " \n"), incomplete);
    // A last line without its line feed is a line cut short.
    const std::string cut = kHeader + line("1a2b0001", "00000000", 500, "asked to pay");
    // Only the line feed is missing here, and all eight fields are there. The line is refused all
    // the same, since a cut could also have shortened a field without leaving a trace.
    EXPECT_EQ(replay(cut.substr(0, cut.size() - 1)), incomplete);
}

// "asked to pay" opens an entry with the money not taken, and "paid" and "asked to add" leave it
// open with the money taken. "added" and "not paid" close it. "not added" does not, because the
// buyer has paid and holds nothing for it yet.
TEST(LedgerReplay, EachEventOpensOrClosesTheKeysEntry) {
    struct Case {
        std::vector<std::string_view> events;
        std::string open;
    };
    // The events are not held to an order: "added" with nothing open is no error, and "asked to
    // pay" after "paid" puts the entry back to not taken.
    const Case cases[] = {
        {{"asked to pay"}, "1a2b0001 not taken 0 500;"},
        {{"asked to pay", "paid"}, "1a2b0001 taken 0 500;"},
        {{"asked to pay", "paid", "asked to add"}, "1a2b0001 taken 0 500;"},
        {{"asked to pay", "paid", "asked to add", "added"}, ""},
        {{"asked to pay", "not paid"}, ""},
        {{"asked to pay", "paid", "not added"}, "1a2b0001 taken 0 500;"},
        {{"added"}, ""},
        {{"paid", "asked to pay"}, "1a2b0001 not taken 0 500;"},
    };
    for (const Case& c : cases) {
        std::string text = kHeader;
        for (std::string_view event : c.events)
            text += line("1a2b0001", "00000000", 500, event);
        // The joined events name the failing case, since the cases have no label of their own.
        EXPECT_EQ(replay(text), c.open) << fmt::format("{}", fmt::join(c.events, ", "));
    }
    // The entry keeps the item and price of its last line; keys are apart.
    const std::string two = kHeader + line("1a2b0003", "242f09fb", 95000, "asked to pay") +
                            line("1a2b0001", "00000000", 500, "asked to pay") +
                            line("1a2b0003", "242f09fb", 94000, "paid") + "\n\r\n" +
                            line("1a2b0001", "00000000", 500, "not paid");
    // Key 1a2b0003 was asked for at 95000 and paid at 94000, so 94000 is shown. The "not paid"
    // line closes 1a2b0001 and leaves the other key alone.
    EXPECT_EQ(replay(two), "1a2b0003 taken 242f09fb 94000;") << "empty lines are skipped";
}

TEST(LedgerReplay, OnlyTheCurrentSaveSetOpensEntriesButEveryLineIsChecked) {
    // The same folder written another way is the same save set.
    EXPECT_EQ(replay(kHeader + line("1a2b0001", "0", 7, "asked to pay", "/Games/One/")),
              "1a2b0001 not taken 0 7;");
    // replay() asks for "/games/one", so backslashes count as slashes here, just as letter case
    // and a closing slash made no difference above.
    EXPECT_EQ(replay(kHeader + line("1a2b0001", "0", 7, "asked to pay", "\\games\\one")),
              "1a2b0001 not taken 0 7;");
    EXPECT_EQ(replay(kHeader + line("1a2b0001", "0", 7, "asked to pay", "/games/two")), "");
    EXPECT_EQ(replay(kHeader + line("1a2b0001", "0", 7, "asked to pay") +
                     line("1a2b0001", "0", 7, "added", "/games/two")),
              "1a2b0001 not taken 0 7;")
        << "another save set's line closes nothing";
    // This line belongs to a save set the replay passes over, yet its unknown event still fails
    // the whole ledger. The same goes for the short record below, which has no tab after "paid".
    EXPECT_EQ(replay(kHeader + line("1a2b0001", "0", 7, "bought", "/games/two")),
              "error: unknown purchase event");
    EXPECT_EQ(replay(kHeader + "1\t/games/two\t1a2b0001\t0\t7\t4a00\tpaid\n"),
              "error: incomplete purchase record");
}

TEST(LedgerReplay, TheFirstBadFieldFailsTheWholeReplay) {
    // The record is kept without its line feed, which the loops add, so each case fails on its
    // fields and not for being cut short.
    struct Case {
        const char* what;
        std::string record;
        std::string error;
    };
    // The fields: time, save set, key, item, price, paying inventory, event, transaction.
    const Case cases[] = {
        {"seven fields", "1\t/games/one\t1a2b0001\t0\t7\t4a00\tpaid", "incomplete purchase record"},
        {"nine fields", "1\t/games/one\t1a2b0001\t0\t7\t4a00\tpaid\t\t",
         "incomplete purchase record"},
        {"a key of zz", "1\t/games/one\tzz\t0\t7\t4a00\tpaid\t", "invalid purchase key"},
        {"an empty key", "1\t/games/one\t\t0\t7\t4a00\tpaid\t", "invalid purchase key"},
        {"a key over 32 bits", "1\t/games/one\t100000000\t0\t7\t4a00\tpaid\t",
         "invalid purchase key"},
        {"the key 0", "1\t/games/one\t00000000\t0\t7\t4a00\tpaid\t", "invalid purchase record"},
        {"a bad item", "1\t/games/one\t1\tx\t7\t4a00\tpaid\t", "invalid purchase item"},
        {"a negative price", "1\t/games/one\t1\t0\t-7\t4a00\tpaid\t", "invalid purchase price"},
        {"a price over 32 bits", "1\t/games/one\t1\t0\t4294967296\t4a00\tpaid\t",
         "invalid purchase price"},
        {"an empty save set", "1\t\t1\t0\t7\t4a00\tpaid\t", "invalid purchase record"},
        {"a signed time", "+1\t/games/one\t1\t0\t7\t4a00\tpaid\t", "invalid purchase record"},
        {"an empty time", "\t/games/one\t1\t0\t7\t4a00\tpaid\t", "invalid purchase record"},
        {"a time over 64 bits", "18446744073709551616\t/games/one\t1\t0\t7\t4a00\tpaid\t",
         "invalid purchase record"},
        {"an empty payer", "1\t/games/one\t1\t0\t7\t\tpaid\t", "invalid purchase record"},
        {"a payer over 64 bits", "1\t/games/one\t1\t0\t7\t10000000000000000\tpaid\t",
         "invalid purchase record"},
        {"a bad transaction", "1\t/games/one\t1\t0\t7\t4a00\tpaid\tq", "invalid purchase record"},
        {"an unknown event", "1\t/games/one\t1\t0\t7\t4a00\tPaid\t", "unknown purchase event"},
        // The save set is looked at before the time and the event.
        {"an empty save set, a bad time and event", "x\t\t1\t0\t7\t4a00\tnope\t",
         "invalid purchase record"},
    };
    // A good "paid" line comes first. It would open an entry by itself, so the bare error shows
    // that a later bad line throws away what was replayed before it.
    for (const Case& c : cases) {
        EXPECT_EQ(replay(kHeader + line("1a2b0001", "0", 7, "paid") + c.record + "\n"),
                  "error: " + c.error)
            << c.what;
    }
    // Two bad fields at once: the one checked first in the order above answers.
    const Case pairs[] = {
        {"seven fields and a bad key", "1\t/games/one\tzz\t0\t7\t4a00\tpaid",
         "incomplete purchase record"},
        {"a bad key and item", "1\t/games/one\tzz\tx\t7\t4a00\tpaid\t", "invalid purchase key"},
        {"a bad item and price", "1\t/games/one\t1\tx\t-7\t4a00\tpaid\t", "invalid purchase item"},
        {"a bad price and save set", "1\t\t1\t0\t-7\t4a00\tpaid\t", "invalid purchase price"},
        {"a bad transaction and event", "1\t/games/one\t1\t0\t7\t4a00\tPaid\tq",
         "invalid purchase record"},
        {"the key 0 and a bad event", "1\t/games/one\t0\t0\t7\t4a00\tPaid\t",
         "invalid purchase record"},
    };
    // Together the pairs fix the order of the checks: the number of fields, the key, the item, the
    // price, then the rest of the record, and the event last. A key of "zz" beside an item of "x"
    // is therefore reported as a bad key. Changing the order changes which text the owner sees.
    for (const Case& c : pairs) {
        EXPECT_EQ(replay(kHeader + c.record + "\n"), "error: " + c.error) << c.what;
    }
    // What the fields may be: a "+" before the numbers but the time, a transaction, the key
    // written short.
    EXPECT_EQ(replay(kHeader + "0\t/games/one\t+1a2b\t+242f09fb\t+7\t+ffffffffffffffff\tasked to "
                               "add\tffffffff\n"),
              "00001a2b taken 242f09fb 7;");
}

// Writing and reading have to agree, because a line the parser refuses would stop the whole ledger
// from replaying, not just that one purchase.
TEST(LedgerReplay, ALineIsWrittenAsItIsRead) {
    const marrowick::LedgerRecord record{1767225600,
                                         {"/games/one", 0x1a2b0003, 0x242f09fb, 95000, 0x4a00},
                                         PurchaseEvent::AskedToAdd,
                                         0x4101};
    const std::string written = marrowick::format_ledger_line(record);
    EXPECT_EQ(written,
              "1767225600\t/games/one\t1a2b0003\t242f09fb\t95000\t4a00\tasked to add\t4101\n");
    // The parser takes a record without its line feed, so the last character is left off. The view
    // points into written, which outlives the call.
    auto read =
        marrowick::parse_ledger_record(std::string_view(written).substr(0, written.size() - 1));
    ASSERT_TRUE(read) << read.error();
    // The two records are compared by their text: writing the parsed one again must give the same
    // bytes.
    EXPECT_EQ(marrowick::format_ledger_line(*read), written);
    // A home has the item 00000000; without a transaction the last field is empty.
    EXPECT_EQ(marrowick::format_ledger_line(
                  {0, {"/games/one", 0x1a2b0001, 0, 500, 0x4a00}, PurchaseEvent::AskedToPay, {}}),
              "0\t/games/one\t1a2b0001\t00000000\t500\t4a00\tasked to pay\t\n");
    // The key and the item keep their leading zeros; the payer and the transaction have none.
    EXPECT_EQ(marrowick::format_ledger_line({7,
                                             {"/games/one", 0x000b0001, 0x0000f00d, 0, 0x0a},
                                             PurchaseEvent::AskedToAdd,
                                             0x0042}),
              "7\t/games/one\t000b0001\t0000f00d\t0\ta\tasked to add\t42\n");
}

// ---- 2. Creation, reads and the files in the ledger's place --------------------------------

class Ledger : public ::testing::Test {
protected:
    Ledger() {
        // The members are built before this body runs, so the host table and the temporary folder
        // can already be used here.
        marrowick::claim_host(&host.table());
        ::setenv(marrowick::pick_data_dir_variable().c_str(), save.path().c_str(), 1);
    }
    ~Ledger() override {
        // A destructor's body runs before its members are destroyed, so the host is let go while
        // its table still exists.
        marrowick::release_host();
        ::unsetenv(marrowick::pick_data_dir_variable().c_str());
    }
    std::string path() const { return save.file("marrowick-ledger.tsv"); }
    // A line of this save set.
    std::string own(std::string_view key, uint32_t price, std::string_view event) const {
        // Uses the temporary folder as the save set, so these lines count for the ledger under
        // test; the default "/games/one" would be passed over.
        return line(key, "00000000", price, event, save.path());
    }
    marrowick::LedgerSubject subject(uint32_t key, uint32_t price) const {
        // Item 0 and payer 4a00 are the values own() writes, so an entry looks the same whether it
        // came from a prepared file or from an append.
        return {save.path(), key, 0, price, 0x4a00};
    }
    std::vector<std::string> buy_lines() const {
        std::vector<std::string> lines;
        // Keeps only the purchase messages, so the counts and positions the tests check do not
        // depend on what else was logged.
        for (const std::string& text : host.log_texts()) {
            if (text.starts_with("buy:")) lines.push_back(text);
        }
        return lines;
    }

    sim::HostDouble host;
    TempDir save;
};

TEST_F(Ledger, AMissingLedgerIsCreatedWholeWithItsHeader) {
    ASSERT_TRUE(marrowick::open_purchase_ledger(save.path()));
    EXPECT_EQ(read_text(path()), kHeader);
    // Only the owner's write bit is compared; the other permission bits may differ. Later appends
    // need this bit.
    EXPECT_EQ(std::filesystem::status(path()).permissions() & std::filesystem::perms::owner_write,
              std::filesystem::perms::owner_write);
    // An empty file, as a crash between its creation and its header used to leave, holds no
    // line yet: it gets its header the same way instead of stopping every start.
    save.write("marrowick-ledger.tsv", "");
    ASSERT_TRUE(marrowick::open_purchase_ledger(save.path()));
    EXPECT_EQ(read_text(path()), kHeader);
    // Exactly one message is expected although the ledger was opened twice: creating a missing
    // file logs no "buy:" line, filling in an empty one does.
    EXPECT_THAT(buy_lines(), ::testing::ElementsAre("buy: the empty purchase ledger " + path() +
                                                    " was given its header"));
}

TEST_F(Ledger, AFailedCreationLeavesNoFileAndTheNextStartTriesAgain) {
    // Fails the write step and lets the other steps pass; 0 means no fault.
    class FullDisk : public marrowick::WriteFaults {
        int fault_at(marrowick::WriteStep step, const std::string&) override {
            return step == marrowick::WriteStep::Write ? ENOSPC : 0;
        }
    } full;
    marrowick::replace_write_faults(&full);
    EXPECT_EQ(marrowick::open_purchase_ledger(save.path()).error(),
              "cannot start purchase ledger: No space left on device");
    // The faults are reached through a plain pointer to a local object, so they are taken out
    // before it goes out of scope and before the second attempt, which has to succeed.
    marrowick::replace_write_faults(nullptr);
    // The listing must hold nothing else, so neither a half-written ledger nor a helper file may
    // stay behind after the failure.
    EXPECT_THAT(testing_support::folder_entries(save.path()),
                ::testing::ElementsAre("marrowick-ledger.lock"))
        << "only the lock file, which stays";
    ASSERT_TRUE(marrowick::open_purchase_ledger(save.path()));
    EXPECT_EQ(read_text(path()), kHeader);
}

// Start-up only checks a ledger that already has content. Whether it replays or not, its bytes
// must be the same afterwards, since they are the only record of the payments.
TEST_F(Ledger, AnExistingLedgerIsReplayedAndKept) {
    const std::string text = kHeader + own("1a2b0001", 500, "asked to pay");
    save.write("marrowick-ledger.tsv", text);
    ASSERT_TRUE(marrowick::open_purchase_ledger(save.path()));
    EXPECT_EQ(read_text(path()), text);

    // A ledger that does not replay stops start-up with the replay's text and stays as it is.
    const std::string damaged = kHeader + "1\t/x\t1a2b0001\t0\t7\t4a00\tpaid\n";
    // The bad line has seven fields and belongs to the save set "/x". Start-up checks it too,
    // although it could not open an entry here.
    save.write("marrowick-ledger.tsv", damaged);
    // The text has no "cannot start purchase ledger: " before it: that prefix goes with files that
    // cannot be opened, read or created, not with a failed replay.
    EXPECT_EQ(marrowick::open_purchase_ledger(save.path()).error(), "incomplete purchase record");
    EXPECT_EQ(read_text(path()), damaged);
}

// Needs a state in which no path has been set yet, because the first path given to set_ledger_path
// stays.
TEST_F(Ledger, WithoutItsPathEveryReadAnswersNoLedger) {
    EXPECT_EQ(marrowick::read_purchase_ledger().error(), "no ledger");
    EXPECT_EQ(marrowick::open_ledger_for_update(0x1a2b0001).error(), "no ledger");
}

TEST_F(Ledger, TheOpenEntriesReplayAfterARestart) {
    ASSERT_TRUE(marrowick::open_purchase_ledger(save.path()));
    marrowick::set_ledger_path(save.path());
    marrowick::set_ledger_path("/somewhere/else");  // the first path stays
    {
        // The inner scope ends the update, and the file it holds, before the ledger is opened
        // again as a new run would do.
        auto update = marrowick::open_ledger_for_update(0x1a2b0001);
        ASSERT_TRUE(update) << update.error();
        // The update carries the open entry of the key it was asked for, and nothing has been
        // written for this one yet.
        EXPECT_FALSE(update->entry);
        ASSERT_TRUE(marrowick::append_ledger_event(update->file, subject(0x1a2b0001, 500),
                                                   PurchaseEvent::AskedToPay));
        // The file was opened for 1a2b0001 but takes a line for 1a2b0002 as well: the key decides
        // which entry comes back, not which lines may be appended.
        ASSERT_TRUE(marrowick::append_ledger_event(update->file, subject(0x1a2b0002, 90),
                                                   PurchaseEvent::AskedToPay));
        ASSERT_TRUE(marrowick::append_ledger_event(update->file, subject(0x1a2b0002, 90),
                                                   PurchaseEvent::Paid));
    }
    // What the next run finds: the file checks at start-up, and both entries are open.
    ASSERT_TRUE(marrowick::open_purchase_ledger(save.path()));
    auto open = marrowick::read_purchase_ledger();
    ASSERT_TRUE(open) << open.error();
    // One entry stopped at "asked to pay" and the other at "paid", so they differ in whether the
    // money was taken. The whole map is compared, so a third entry would fail the test.
    EXPECT_EQ(*open, (UnfinishedPurchases{
                         {0x1a2b0001, {MoneyState::MoneyNotTaken, 0, 500, 0x4a00}},
                         {0x1a2b0002, {MoneyState::MoneyTaken, 0, 90, 0x4a00}},
                     }));
    auto update = marrowick::open_ledger_for_update(0x1a2b0002);
    ASSERT_TRUE(update);
    // The same entry the full read shows, now picked out by key.
    EXPECT_EQ(update->entry, (UnfinishedPurchase{MoneyState::MoneyTaken, 0, 90, 0x4a00}));
}

TEST_F(Ledger, TheUpdateNeverCreatesTheFile) {
    // The path is set but open_purchase_ledger is not called, so the file is missing. Creating it
    // is left to start-up; a ledger that vanished during play must show up as an error and not as
    // an empty history.
    marrowick::set_ledger_path(save.path());
    EXPECT_EQ(marrowick::open_ledger_for_update(0x1a2b0001).error(),
              "cannot update purchase ledger: No such file or directory");
    EXPECT_EQ(marrowick::read_purchase_ledger().error(),
              "cannot read purchase ledger: No such file or directory");
    EXPECT_FALSE(std::filesystem::exists(path()));
}

TEST_F(Ledger, BadFilesInTheLedgersPlace) {
    using testing_support::BadFile;
    marrowick::set_ledger_path(save.path());
    const uint64_t limit = marrowick::size_limit_of(marrowick::FileKind::Ledger);
    // One way into the ledger file: its name for messages, the prefix its file errors carry, and a
    // call that gives the answer as text.
    struct Reader {
        const char* what;
        std::string prefix;
        std::function<std::string()> read;
    };
    // The three calls return different types, so a generic lambda brings them down to "ok" or
    // their error text.
    auto text_of = [](const auto& answer) { return answer ? std::string("ok") : answer.error(); };
    const Reader readers[] = {
        {"start-up", "cannot start purchase ledger: ",
         [&] { return text_of(marrowick::open_purchase_ledger(save.path())); }},
        {"a read", "cannot read purchase ledger: ",
         [&] { return text_of(marrowick::read_purchase_ledger()); }},
        {"an update", "cannot update purchase ledger: ",
         [&] { return text_of(marrowick::open_ledger_for_update(1)); }},
    };
    for (const Reader& reader : readers) {
        // The first four files are turned away before their content counts, and the answer has the
        // reader's prefix. The file of NUL bytes can be read, so it is the replay that refuses it,
        // with its own text and no prefix.
        const std::vector<testing_support::BadFileAnswer> answers = {
            {BadFile::Fifo, reader.prefix + "marrowick-ledger.tsv is not a regular file"},
            {BadFile::Folder, reader.prefix + "Is a directory"},
            {BadFile::Device, reader.prefix + "marrowick-ledger.tsv is not a regular file"},
            {BadFile::Oversized, reader.prefix + "marrowick-ledger.tsv is larger than 16 MiB"},
            {BadFile::NulFilled, "unknown or incomplete purchase ledger"},
        };
        // An empty result is the pass, and the reader's name tells which of the three ways in gave
        // a wrong answer.
        EXPECT_THAT(testing_support::check_bad_files(path(), limit, reader.read, answers),
                    ::testing::IsEmpty())
            << reader.what;
    }
}

// ---- 3. Appends ----------------------------------------------------------------------------

class LedgerAppends : public Ledger {
protected:
    // Writes the file directly instead of opening it at start-up. It begins with one purchase that
    // was asked for and not settled, which the appends below carry on.
    void SetUp() override {
        save.write("marrowick-ledger.tsv", kHeader + own("1a2b0001", 500, "asked to pay"));
        marrowick::set_ledger_path(save.path());
    }
    // Checks on every call that the purchase is still open at 500 with the money not taken, so a
    // test that calls it again must first bring the ledger back to that state. It uses EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    marrowick::LedgerFile open_file() {
        auto update = marrowick::open_ledger_for_update(0x1a2b0001);
        EXPECT_TRUE(update) << update.error();
        EXPECT_EQ(update->entry, (UnfinishedPurchase{MoneyState::MoneyNotTaken, 0, 500, 0x4a00}));
        return std::move(update->file);
    }
};

// A disk that fills up, or a device that fails, at one step of an append.
class OneAppendFault : public marrowick::WriteFaults {
public:
    // The fault lasts as long as the object does: it installs itself here and the destructor
    // removes it. The destructor sets no faults at all instead of restoring earlier ones, so two
    // of these must not be nested.
    OneAppendFault(marrowick::WriteStep step, int error) : step_(step), error_(error) {
        marrowick::replace_write_faults(this);
    }
    ~OneAppendFault() override { marrowick::replace_write_faults(nullptr); }
    int fault_at(marrowick::WriteStep step, const std::string&) override {
        // Goes by the step alone and ignores the file, so while the object lives it hits the
        // chosen step of other writes that ask for faults too.
        return step == step_ ? error_ : 0;
    }

private:
    marrowick::WriteStep step_;
    int error_;
};

TEST_F(LedgerAppends, EachLineIsAddedWholeAtTheEnd) {
    marrowick::LedgerFile file = open_file();
    const std::string before = read_text(path());
    ASSERT_TRUE(
        marrowick::append_ledger_event(file, subject(0x1a2b0001, 500), PurchaseEvent::Paid));
    const std::string after = read_text(path());
    // Nothing that was there before may change; the append only makes the file longer.
    ASSERT_TRUE(after.starts_with(before));
    // Takes just the new bytes, without their closing line feed, and parses them as one record.
    auto record = marrowick::parse_ledger_record(
        std::string_view(after).substr(before.size(), after.size() - before.size() - 1));
    ASSERT_TRUE(record) << record.error();
    EXPECT_EQ(record->event, PurchaseEvent::Paid);
    EXPECT_EQ(record->subject.save_set, save.path());
    EXPECT_FALSE(record->transaction);
    // Only a lower bound, as the exact second is not known. It is enough to tell a real time from
    // 0 or from a small counter.
    EXPECT_GT(record->time, 1700000000u) << "the system clock's seconds";
}

TEST_F(LedgerAppends, AFailedOrPartialAppendIsCutBackAndTheLedgerStillReplays) {
    using marrowick::WriteStep;
    // The two steps leave different things behind: after a failed write the line may be missing or
    // partial, while after a failed flush it may already be in the file in full. Both have to be
    // cut back.
    for (WriteStep step : {WriteStep::Write, WriteStep::Flush}) {
        marrowick::LedgerFile file = open_file();
        const std::string before = read_text(path());
        {
            // The braces end the fault before the checks and the next appends, which use the same
            // file object and have to succeed.
            const OneAppendFault fault(step, ENOSPC);
            EXPECT_EQ(
                marrowick::append_ledger_event(file, subject(0x1a2b0001, 500), PurchaseEvent::Paid)
                    .error(),
                "cannot save payment history: No space left on device");
        }
        EXPECT_EQ(read_text(path()), before) << "cut back to its length before";
        ASSERT_TRUE(marrowick::read_purchase_ledger()) << "it replays";
        // The next append of the same purchase goes on from there.
        ASSERT_TRUE(
            marrowick::append_ledger_event(file, subject(0x1a2b0001, 500), PurchaseEvent::NotPaid));
        // "not paid" closed the entry, so this line opens it again at 500. The second pass needs
        // that, because open_file() expects the purchase open with the money not taken.
        ASSERT_TRUE(marrowick::append_ledger_event(file, subject(0x1a2b0001, 500),
                                                   PurchaseEvent::AskedToPay));
        EXPECT_EQ(marrowick::read_purchase_ledger()->size(), 1u);
    }
    // The owner is told the line that was lost, to add it by hand.
    const std::vector<std::string> lines = buy_lines();
    // One line for each of the two failed appends; the appends that worked logged nothing.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_THAT(lines[0], ::testing::StartsWith(
                              "buy: ledger write failed (No space left on device), check: "));
    // The record ends in a tab because its transaction is empty, and its line feed is left out of
    // the message. The time in front changes from run to run, so only the end is compared.
    EXPECT_THAT(lines[0], ::testing::EndsWith("\t1a2b0001\t00000000\t500\t4a00\tpaid\t"));
}

// Another game on this profile appends under the ledger's lock: while it holds the lock nothing
// is read for an update or appended here, and no append is cut back over its line.
TEST_F(LedgerAppends, WhileAnotherGameHoldsTheLedgerNothingIsAppended) {
    // Opened before the other game takes the lock, so the refusal below comes from the lock and
    // not from a file that could not be opened.
    marrowick::LedgerFile file = open_file();
    const std::string before = read_text(path());
    const std::string busy = "marrowick-ledger.tsv is being written by another game";
    {
        // The lock is on a separate file beside the ledger, so the ledger itself can still be read
        // here to see that nothing changed.
        const testing_support::LockHeldElsewhere other(save.file("marrowick-ledger.lock"));
        // Without this check a lock that was never taken would show up only as puzzling failures
        // further down.
        ASSERT_TRUE(other.held());
        EXPECT_EQ(
            marrowick::append_ledger_event(file, subject(0x1a2b0001, 500), PurchaseEvent::Paid)
                .error(),
            "cannot save payment history: " + busy);
        // Opening for an update and opening at start-up need the lock as well, and each puts its
        // own prefix before the same reason.
        EXPECT_EQ(marrowick::open_ledger_for_update(0x1a2b0001).error(),
                  "cannot update purchase ledger: " + busy);
        EXPECT_EQ(marrowick::open_purchase_ledger(save.path()).error(),
                  "cannot start purchase ledger: " + busy);
        EXPECT_EQ(read_text(path()), before);
    }
    // The refused append is reported like a failed write, with the line that was lost. It is the
    // last message, as the other two refusals add no "buy:" line after it.
    EXPECT_THAT(buy_lines().back(),
                ::testing::StartsWith("buy: ledger write failed (" + busy + "), check: "));
    // The file object from before works again once the lock is free; it does not have to be
    // reopened.
    ASSERT_TRUE(
        marrowick::append_ledger_event(file, subject(0x1a2b0001, 500), PurchaseEvent::Paid));
    EXPECT_EQ(marrowick::read_purchase_ledger()->at(0x1a2b0001).money_taken,
              MoneyState::MoneyTaken);
}

TEST_F(LedgerAppends, ALineThatWouldNotReadBackIsNeverWritten) {
    marrowick::LedgerFile file = open_file();
    const std::string before = read_text(path());
    struct Case {
        const char* what;
        const char* save_set;
        marrowick::PropertyKey key;
        const char* error;
    };
    // A tab in the save set splits it in two and gives nine fields, which reads back as an
    // incomplete record. A line feed would make two lines out of one and has an error of its own.
    const Case cases[] = {
        {"a save set with a tab", "/games\tone", 1, "incomplete purchase record"},
        {"a save set with a line feed", "/games\none", 1, "the line holds a line break"},
        {"an empty save set", "", 1, "invalid purchase record"},
        {"the key 0", "/games/one", 0, "invalid purchase record"},
    };
    for (const Case& c : cases) {
        // This local subject hides the fixture's method of the same name inside the loop, since
        // that one always fills in a valid save set.
        const marrowick::LedgerSubject subject{c.save_set, c.key, 0, 5, 1};
        EXPECT_EQ(marrowick::append_ledger_event(file, subject, PurchaseEvent::Paid).error(),
                  std::string("cannot save payment history: ") + c.error)
            << c.what;
    }
    // The refusals come before the file is touched, so there is nothing to cut back and the bytes
    // are the same.
    EXPECT_EQ(read_text(path()), before);
    // A LedgerFile that was not obtained from an update holds no open file, and appending to it
    // gives an error.
    marrowick::LedgerFile closed;
    EXPECT_EQ(marrowick::append_ledger_event(closed, subject(1, 5), PurchaseEvent::Paid).error(),
              "cannot save payment history: the ledger is not open");
}

}  // namespace
