// The furniture bill: its file, the bill that follows the save folder, the charges, and the
// payments asked of the game and confirmed by watching the money fall.
//
// Sections:
//   1. The file
//   2. Opening and charging
//   3. Payments
//   4. The funds check
//   5. The charges made with the layout's saves
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "home/bill/furniture_bill.hpp"
#include "home/bill/price_list.hpp"
#include "lib/files.hpp"
#include "lib/folders.hpp"
#include "lib/host.hpp"
#include "lib/write_faults.hpp"
#include "notices/notice_queue.hpp"
#include "settings/settings.hpp"
#include "settings/settings_file.hpp"
#include "support/bad_files.hpp"
#include "support/fake_clock.hpp"
#include "support/held_lock.hpp"
#include "support/temp_dir.hpp"
#include "support/unit/queued_notices.hpp"
#include "support/unit/world_test.hpp"

namespace {

using marrowick::BillAmounts;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_support::read_text;
using testing_support::show;
using testing_support::TempDir;

// Every bill text in these tests is built on this line. Its 1 is checked with the rest: the same
// text with a 2 in its place is refused below. One row follows it, with the amount due, a tab and
// the amount asked.
const std::string kHeader = "# marrowick furniture bill 1: due, asked\n";

// ---- 1. The file ---------------------------------------------------------------------------

TEST(FurnitureBillFile, TheTwoLines) {
    struct Case {
        std::string text;
        std::optional<BillAmounts> read;
    };
    // Amounts are unsigned 32-bit numbers: 4294967295 is read, and 4294967296 is refused rather
    // than wrapped to 0. A missing last newline, CRLF line ends and a leading plus are accepted. A
    // space in place of the tab, a third field, a minus, an empty field, a second row and a blank
    // line at the end each refuse the whole text.
    const Case cases[] = {
        {kHeader + "300\t0\n", BillAmounts{300, 0}},
        {kHeader + "300\t25", BillAmounts{300, 25}},
        {"# marrowick furniture bill 1: due, asked\r\n+7\t+8\r\n", BillAmounts{7, 8}},
        {kHeader + "4294967295\t0\n", BillAmounts{4294967295u, 0}},
        {kHeader + "4294967296\t0\n", std::nullopt},
        {kHeader + "300 0\n", std::nullopt},
        {kHeader + "300\t0\t0\n", std::nullopt},
        {kHeader + "-1\t0\n", std::nullopt},
        {kHeader + "300\t\n", std::nullopt},
        {kHeader + "300\t0\n1\t1\n", std::nullopt},
        {kHeader + "300\t0\n\n", std::nullopt},
        {kHeader, std::nullopt},
        {"# marrowick furniture bill 2: due, asked\n1\t0\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(marrowick::parse_furniture_bill(c.text), c.read) << c.text;
    }
}

// What a read answers, as a text.
std::string read_bill(const std::string& folder) {
    auto read = marrowick::read_furniture_bill(folder);
    if (!read) return "error: " + read.error();
    return fmt::format("{} due, {} asked", read->due, read->asked);
}

TEST(FurnitureBillFile, ReadsAndWrites) {
    TempDir save;
    // A missing file and an empty one differ: no file reads as a bill of 0 and 0, while a file of
    // no bytes is answered as invalid further down.
    EXPECT_EQ(read_bill(save.path()), "0 due, 0 asked") << "no file: nothing owed";
    ASSERT_TRUE(marrowick::write_furniture_bill(save.path(), {300, 25}));
    EXPECT_EQ(read_text(save.file("marrowick-furniture-bill.tsv")), kHeader + "300\t25\n");
    EXPECT_EQ(read_bill(save.path()), "300 due, 25 asked");
    // The lock file stays beside the bill after the write. A later test holds that same file to
    // play another game that is writing.
    EXPECT_EQ(
        testing_support::folder_entries(save.path()),
        (std::vector<std::string>{"marrowick-furniture-bill.lock", "marrowick-furniture-bill.tsv"}))
        << "written through the atomic write under its lock: no temporary file is left";

    using testing_support::BadFile;
    const std::string name = "marrowick-furniture-bill.tsv";
    // Each pair gives a kind of bad file and the text that read_bill() must return for it. The
    // fifo has to be refused by its type, since reading a fifo that has no writer can block.
    const std::vector<testing_support::BadFileAnswer> answers = {
        {BadFile::Fifo, "error: " + name + " is not a regular file"},
        {BadFile::Folder, "error: " + name + ": Is a directory"},
        {BadFile::Device, "error: " + name + " is not a regular file"},
        {BadFile::Oversized, "error: " + name + " is larger than 1 MiB"},
        {BadFile::Empty, "error: invalid " + name},
        {BadFile::NulFilled, "error: invalid " + name},
    };
    // The size limit comes from the StateFile kind, and the 1 MiB named in the Oversized answer
    // has to agree with it.
    EXPECT_THAT(testing_support::check_bad_files(
                    save.file(name), marrowick::size_limit_of(marrowick::FileKind::StateFile),
                    [&] { return read_bill(save.path()); }, answers),
                IsEmpty());
    // The list above covers reads alone, so the write gets its own check: with a folder in the
    // file's place it must return an error too.
    testing_support::put_bad_file(save.file(name), BadFile::Folder, 0);
    EXPECT_EQ(show(marrowick::write_furniture_bill(save.path(), {1, 2})),
              "error: " + name + ": Is a directory");
}

// ---- 2. Opening and charging ---------------------------------------------------------------

class FurnitureBill : public testing_support::WorldTest {
protected:
    // The fixture's members exist before this body runs, so the path of the save folder can be
    // used here. Each test starts with $1000 in checking and no bill file.
    FurnitureBill() {
        ::setenv(marrowick::pick_data_dir_variable().c_str(), save.path().c_str(), 1);
        // furniture_lines() reads the log of this same host, so it is claimed before a test opens
        // a bill or charges one.
        marrowick::claim_host(&game.host.table());
        world.follow_frames(game.game->scripts);
        // This is the one character with an inventory. Tests that need a character without a payer
        // set the played character to a value that is not in this map.
        world.inventories.inventory_of = {{sim::kFirstProtagonist, kPayer}};
        checking = world.inventories.open_accounts(kPayer, 1000);
    }
    // The variable belongs to the process and not to the fixture. Left set, it would point the
    // tests that run after this one at this test's folder.
    ~FurnitureBill() override { ::unsetenv(marrowick::pick_data_dir_variable().c_str()); }

    std::string bill_text() const { return read_text(save.file("marrowick-furniture-bill.tsv")); }
    // Writes the file directly, past the lock and the bill in memory, which is how a test plays an
    // earlier visit or another game. The caller gives the whole row, with its tab and newline.
    void write_bill(const std::string& amounts) const {
        save.write("marrowick-furniture-bill.tsv", kHeader + amounts);
    }
    // The log grows through the whole test and is not cleared here, so tests look at the last
    // lines or at the count, unless they expect the full list.
    std::vector<std::string> furniture_lines() const {
        std::vector<std::string> lines;
        for (const std::string& text : game.host.log_texts()) {
            if (text.starts_with("furniture:")) lines.push_back(text);
        }
        return lines;
    }
    static std::vector<std::string> notices() { return testing_support::queued_notice_lines(); }
    // Time moves only when a test advances the clock, so two calls of tick() in a row see the same
    // moment.
    void tick() {
        run([] { marrowick::furniture_bill_tick(marrowick::now()); });
    }
    // The whole wait passes before a single look at the bill. A long wait is therefore one late
    // look, not many looks on time, and the deadline tests depend on this.
    void tick_after(marrowick::Duration wait) {
        clock.advance(wait);
        tick();
    }
    // The quantity is signed, and some tests set it below zero. The result of find() is used
    // unchecked, so the account opened by the constructor must exist.
    int64_t balance() { return world.inventories.find(kPayer, checking)->quantity; }
    void set_balance(int64_t dollars) {
        world.inventories.find(kPayer, checking)->quantity = dollars;
    }

    static constexpr uint64_t kPayer = 0x1100;
    // Log lines and notices show this key in hex without a prefix, as 1a2b0001.
    static constexpr uint32_t kHome = 0x1a2b0001;
    testing_support::FakeClock clock;
    TempDir save;
    sim::Guid checking{};
};

TEST_F(FurnitureBill, AnAmountAskedBeforeTheGameClosedIsNotAskedAgain) {
    // $300 is still due and $120 was asked in an earlier visit. The file cannot tell whether the
    // game took the $120, and asking again could take it twice, so opening drops that part and
    // keeps the $300.
    write_bill("300\t120\n");
    marrowick::open_furniture_bill(save.path());
    EXPECT_THAT(furniture_lines(),
                ElementsAre("furniture: $120 asked before the game closed is not asked again",
                            "furniture: $300 owed from an earlier visit"));
    // Opening writes the dropped amount back as 0 at once, so the file no longer holds the $120
    // for a later opening to report.
    EXPECT_EQ(bill_text(), kHeader + "300\t0\n");
    EXPECT_EQ(marrowick::furniture_bill_outstanding(), 300u);

    // The same folder again changes nothing; none closes the bill.
    write_bill("5\t5\n");
    // The file now says 5 and 5, but the amount stays 300: a path that differs by its last slash
    // counts as the same folder, and the file is not read again.
    marrowick::open_furniture_bill(save.path() + "/");
    EXPECT_EQ(marrowick::furniture_bill_outstanding(), 300u);
    // Closing empties the amounts in memory and leaves the file alone, so the 5 and 5 written
    // behind the bill's back are still there.
    marrowick::open_furniture_bill(std::nullopt);
    EXPECT_EQ(marrowick::furniture_bill_outstanding(), 0u);
    EXPECT_EQ(bill_text(), kHeader + "5\t5\n");

    // A file that does not read is neither charged nor repaired.
    write_bill("lots\n");
    // The bill was closed above, so this call reads the file anew. With the folder still open it
    // would have changed nothing, and the damaged row would have gone unseen.
    marrowick::open_furniture_bill(save.path());
    EXPECT_EQ(furniture_lines().back(),
              "furniture: invalid marrowick-furniture-bill.tsv; nothing is charged");
    EXPECT_EQ(marrowick::furniture_bill_outstanding(), 0u);
    EXPECT_EQ(bill_text(), kHeader + "lots\n");
}

TEST_F(FurnitureBill, ChargesGoToTheOpenBillOrToTheirOwnFolder) {
    marrowick::open_furniture_bill(save.path());
    // A charge of 0 creates no file and logs no line, which is why the list at the end of this
    // test starts with the $450.
    marrowick::add_furniture_charge(save.path(), kHome, "Rise", 0);
    EXPECT_FALSE(std::filesystem::exists(save.file("marrowick-furniture-bill.tsv")))
        << "nothing to charge";
    marrowick::add_furniture_charge(save.path(), kHome, "Rise", 450);
    // 450 + 4294967295 does not fit in 32 bits, and a wrapped sum would leave only $449 due. The
    // bill stops at 4294967295 instead, while the log still names the amount that was charged.
    marrowick::add_furniture_charge(save.path(), kHome, "Rise", 4294967295u);
    EXPECT_EQ(bill_text(), kHeader + "4294967295\t0\n") << "held at the largest amount";

    TempDir other;
    other.write("marrowick-furniture-bill.tsv", kHeader + "10\t4\n");
    // This folder is not the open one, so the charge is made on its file alone: 10 + 90 = 100 due.
    // The 4 asked stays, unlike at an opening, where the asked amount is dropped.
    marrowick::add_furniture_charge(other.path(), 0x1a2b0002, "Mill", 90);
    EXPECT_EQ(read_text(other.file("marrowick-furniture-bill.tsv")), kHeader + "100\t4\n");
    EXPECT_EQ(marrowick::furniture_bill_outstanding(), 4294967295u) << "the open bill stays";
    EXPECT_THAT(furniture_lines(),
                ElementsAre("furniture: $450 added to the bill for 1a2b0001",
                            "furniture: $4294967295 added to the bill for 1a2b0001",
                            "furniture: $90 added to the bill for 1a2b0002"));
}

// Another save's file that breaks the form is replaced by the charge, as the open bill's next
// write replaces its own; one that is no regular file is never written, and the log says what
// became of the charge.
TEST_F(FurnitureBill, AnotherSavesBillThatDoesNotReadIsReplacedOnlyWhenItIsAFile) {
    TempDir other;
    const std::string file = other.file("marrowick-furniture-bill.tsv");
    other.write("marrowick-furniture-bill.tsv", "damaged\n");
    // The damaged file holds no amount to add to, so the new bill starts from 0 and ends at $90
    // due and 0 asked.
    marrowick::add_furniture_charge(other.path(), 0x1a2b0002, "Mill", 90);
    EXPECT_EQ(read_text(file), kHeader + "90\t0\n");
    EXPECT_EQ(furniture_lines().back(), "furniture: invalid marrowick-furniture-bill.tsv in " +
                                            other.path() + " replaced by a bill of $90 due");

    using testing_support::BadFile;
    for (BadFile kind : {BadFile::Device, BadFile::Fifo}) {
        testing_support::put_bad_file(file, kind, 0);
        // The type is compared before and after because a write that renames a finished file into
        // place would succeed and leave a regular file where the fifo or device was.
        const auto type = std::filesystem::status(file).type();
        marrowick::add_furniture_charge(other.path(), 0x1a2b0002, "Mill", 90);
        EXPECT_EQ(std::filesystem::status(file).type(), type) << name_of(kind);
        const std::vector<std::string> lines = furniture_lines();
        // The check below takes iterators two back from the end, which is valid only when there
        // are at least two lines.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_THAT(std::vector<std::string>(lines.end() - 2, lines.end()),
                    ElementsAre("furniture: $90 added to the bill for 1a2b0002",
                                "furniture: marrowick-furniture-bill.tsv is not a regular file; "
                                "the charge is not kept"))
            << name_of(kind);
    }
    // No bill is opened in this test, so charges to the other folder must not show up as owed
    // here.
    EXPECT_EQ(marrowick::furniture_bill_outstanding(), 0u) << "the open bill is not this one";
}

// The open bill's file in the place of a device: the bill neither reads nor writes it, and
// keeps its amounts in memory.
TEST_F(FurnitureBill, AnOpenBillWhoseFileIsNoRegularFileNeverWritesIt) {
    const std::string file = save.file("marrowick-furniture-bill.tsv");
    testing_support::put_bad_file(file, testing_support::BadFile::Device, 0);
    const auto type = std::filesystem::status(file).type();
    marrowick::open_furniture_bill(save.path());
    marrowick::add_furniture_charge(save.path(), kHome, "Rise", 300);
    // A payment has to move the due amount to asked in the file first. That write is refused here,
    // so no spend is requested and the $300 stays due in memory.
    tick();
    EXPECT_EQ(std::filesystem::status(file).type(), type);
    EXPECT_THAT(world.inventories.spends, IsEmpty()) << "nothing is asked before the file says so";
    EXPECT_EQ(marrowick::furniture_bill_outstanding(), 300u);
    // The opening logs one line, the charge two and the tick one. The charge is logged as added
    // even though it could not be written.
    EXPECT_THAT(
        furniture_lines(),
        ElementsAre(
            "furniture: marrowick-furniture-bill.tsv is not a regular file; nothing is charged",
            "furniture: $300 added to the bill for 1a2b0001",
            "furniture: marrowick-furniture-bill.tsv is not a regular file; the bill is kept "
            "until the game closes",
            "furniture: payment waits: marrowick-furniture-bill.tsv is not a regular file"));
}

// Another game on this profile charges the same bill: each change is made on the amounts the
// file holds, so that neither game's charges replace the other's; while the other game writes,
// a change waits in memory for the next write.
TEST_F(FurnitureBill, AnotherGamesChargesToTheSameBillAreKept) {
    marrowick::open_furniture_bill(save.path());
    marrowick::add_furniture_charge(save.path(), kHome, "Rise", 100);
    ASSERT_EQ(bill_text(), kHeader + "100\t0\n");
    write_bill("150\t0\n");  // the other game charged $50
    // The file said 150, so it becomes 150 + 20 = 170, while this game's own amount goes from 100
    // to 120. Writing the amount in memory instead would lose the other game's $50.
    marrowick::add_furniture_charge(save.path(), kHome, "Rise", 20);
    EXPECT_EQ(bill_text(), kHeader + "170\t0\n");
    EXPECT_EQ(marrowick::furniture_bill_outstanding(), 120u) << "this game pays its own charges";
    // Only this game's $120 moves from due to asked: 170 - 120 = 50 stays due in the file, for the
    // other game to pay.
    tick();
    ASSERT_EQ(world.inventories.spends.size(), 1u);
    EXPECT_EQ(world.inventories.spends[0].amount, 120u);
    EXPECT_EQ(bill_text(), kHeader + "50\t120\n");

    {
        const testing_support::LockHeldElsewhere other(save.file("marrowick-furniture-bill.lock"));
        // Without the lock really held, the charge below would be written as usual and the block
        // would prove nothing.
        ASSERT_TRUE(other.held());
        marrowick::add_furniture_charge(save.path(), kHome, "Rise", 30);
        EXPECT_EQ(furniture_lines().back(),
                  "furniture: marrowick-furniture-bill.tsv is being written by another game; the "
                  "bill is kept until the game closes");
        EXPECT_EQ(bill_text(), kHeader + "50\t120\n");
    }
    // The lock was released at the end of the block. This write adds both charges to what the file
    // holds: 50 + 30 + 5 = 85.
    marrowick::add_furniture_charge(save.path(), kHome, "Rise", 5);
    EXPECT_EQ(bill_text(), kHeader + "85\t120\n") << "the waiting charge goes with the next";
    // The outstanding amount counts what is asked as well as what is due: 120 asked + 30 + 5 =
    // 155. The other game's $50 is not part of it.
    EXPECT_EQ(marrowick::furniture_bill_outstanding(), 155u);
}

TEST_F(FurnitureBill, NothingIsDueWhileFurnitureIsFree) {
    marrowick::open_furniture_bill(save.path());
    // Each row is tried in settings of its own, so either one must bring the price to 0 without
    // the other.
    for (const std::string& row : {std::string("00000f02\t0\n"), std::string("00000f01\t0\n")}) {
        auto settings = marrowick::parse_settings_lines(
            "# marrowick settings 2\n100\t100\t6\t4096\t72\n" + row + "# end\n");
        ASSERT_TRUE(settings);
        marrowick::replace_settings(std::move(*settings));
        // Starts at 1 so that a call that never ran cannot pass for a price of 0.
        uint32_t price = 1;
        run([&] { price = marrowick::furniture_price("Armchair", 0x51a7c4a1); });
        marrowick::add_furniture_charge(save.path(), kHome, "Rise", price);
        EXPECT_EQ(price, 0u) << row;
    }
    EXPECT_EQ(marrowick::furniture_bill_outstanding(), 0u);
    EXPECT_FALSE(std::filesystem::exists(save.file("marrowick-furniture-bill.tsv")));
}

// ---- 3. Payments ---------------------------------------------------------------------------

TEST_F(FurnitureBill, TooLittleInCheckingPostsOneShortfallUntilTheDueAmountChanges) {
    set_balance(250);
    marrowick::open_furniture_bill(save.path());
    // $300 due against $250 in checking is $50 short. No part payment is made: the $250 is left
    // alone and the whole bill waits.
    marrowick::add_furniture_charge(save.path(), kHome, "Rise", 300);
    tick();
    EXPECT_THAT(notices(),
                ElementsAre("Shortfall 1a2b0001: Rise / You need $50 more in checking."));
    EXPECT_EQ(furniture_lines().back(), "furniture: payment waits: $300 owed, checking holds $250");
    // Emptied so that the later checks see only notices posted after this point.
    marrowick::notice_queue().notices.clear();
    tick_after(std::chrono::seconds(2));
    EXPECT_EQ(furniture_lines().size(), 2u) << "the next attempt is 5 s later";
    // 2 + 3 = 5 s since the first attempt, so a second one is made and logged. The notice depends
    // on the amount due, which is still $300, and is not posted again.
    tick_after(std::chrono::seconds(3));
    EXPECT_EQ(furniture_lines().size(), 3u);
    EXPECT_THAT(notices(), IsEmpty()) << "the same amount due: no second notice";

    // A new charge tries at once, and the changed amount has its own notice.
    marrowick::add_furniture_charge(save.path(), kHome, "Rise", 20);
    tick();
    EXPECT_THAT(notices(),
                ElementsAre("Shortfall 1a2b0001: Rise / You need $70 more in checking."));
    EXPECT_THAT(world.inventories.spends, IsEmpty());
    EXPECT_FALSE(marrowick::is_furniture_payment_under_way());
}

TEST_F(FurnitureBill, ANegativeBalanceCountsAsNoneInTheShortfall) {
    // The overdrawn $20 is not added to what the player is told: the notice says $300, not $320.
    // The log line still gives the true balance.
    set_balance(-20);
    marrowick::open_furniture_bill(save.path());
    marrowick::add_furniture_charge(save.path(), kHome, "Rise", 300);
    tick();
    EXPECT_THAT(notices(),
                ElementsAre("Shortfall 1a2b0001: Rise / You need $300 more in checking."));
    EXPECT_EQ(furniture_lines().back(), "furniture: payment waits: $300 owed, checking holds $-20");
    marrowick::Status funds;
    // The check adds the new charge to the open bill and takes the balance as 0: 300 + 100 = 400.
    run([&] { funds = marrowick::check_furniture_funds(100, 0); });
    EXPECT_EQ(show(funds), "error: You need $400 more in checking.");
    EXPECT_THAT(world.inventories.spends, IsEmpty());
}

TEST_F(FurnitureBill, APaymentIsAskedInTheFileFirstAndConfirmedByTheMoney) {
    world.inventories.spend_timing = {3, false};
    marrowick::open_furniture_bill(save.path());
    marrowick::add_furniture_charge(save.path(), kHome, "Rise", 300);
    tick();
    // The order matters when the game dies between the two steps. With the file written first, the
    // next opening finds the amount as asked and drops it; the other way round, it would find it
    // still due and ask for it a second time.
    EXPECT_EQ(bill_text(), kHeader + "0\t300\n") << "asked before the game is asked";
    ASSERT_EQ(world.inventories.spends.size(), 1u);
    EXPECT_EQ(world.inventories.spends[0].amount, 300u);
    EXPECT_TRUE(marrowick::is_furniture_payment_under_way());
    EXPECT_EQ(marrowick::furniture_bill_outstanding(), 300u);
    // The payment is confirmed on a later tick, not by the request itself. The limit of 10 looks
    // makes a payment that is never confirmed fail the test instead of hanging it.
    for (int i = 0; i < 10 && marrowick::is_furniture_payment_under_way(); ++i)
        tick_after(std::chrono::milliseconds(200));
    EXPECT_FALSE(marrowick::is_furniture_payment_under_way());
    EXPECT_EQ(bill_text(), kHeader + "0\t0\n");
    EXPECT_EQ(balance(), 700);
    // One save is asked for once the money is seen to fall. A payment that is dropped unconfirmed
    // asks for none, as the next test checks.
    EXPECT_EQ(world.save_requests, 1u);
    EXPECT_THAT(notices(), ElementsAre("FurniturePaid 1a2b0001: Rise / $300 paid from checking."));
    const std::vector<std::string> lines = furniture_lines();
    EXPECT_EQ(lines[lines.size() - 2], "furniture: asked to pay $300, request 4100");
    EXPECT_EQ(lines.back(), "furniture: paid $300; a save is asked for");
}

TEST_F(FurnitureBill, APaymentNotSeenInTimeIsDroppedAndAPauseDoesNotCount) {
    // With this timing the fall in the balance is never seen, so the payment can end only by its
    // deadline.
    world.inventories.spend_timing = {0, true};
    marrowick::open_furniture_bill(save.path());
    marrowick::add_furniture_charge(save.path(), kHome, "Rise", 300);
    tick();
    ASSERT_TRUE(marrowick::is_furniture_payment_under_way());
    tick_after(std::chrono::milliseconds(200));
    // The game sat in its pause menu for a minute: the wait is longer by as much.
    tick_after(std::chrono::seconds(60));
    EXPECT_TRUE(marrowick::is_furniture_payment_under_way());
    int ticks = 0;
    while (marrowick::is_furniture_payment_under_way() && ticks < 100) {
        tick_after(std::chrono::milliseconds(200));
        ++ticks;
    }
    // The 60 s gap counts for no more than an ordinary look. The two looks before and these 48
    // make 50, and 50 x 200 ms = 10 s. Had the gap counted in full, the payment would have been
    // dropped at that look.
    EXPECT_EQ(ticks, 48) << "with the two looks before, 10 s of play in all";
    // The amount leaves asked and does not return to due. The money may still have been taken, so
    // the bill gives up the $300 rather than risk taking it twice.
    EXPECT_EQ(bill_text(), kHeader + "0\t0\n");
    EXPECT_EQ(marrowick::furniture_bill_outstanding(), 0u) << "never asked again";
    EXPECT_EQ(furniture_lines().back(), "furniture: $300 not seen taken within the deadline");
    EXPECT_THAT(notices(), ElementsAre("PaymentUnconfirmed 1a2b0001: Rise / Check your balance. "
                                       "The guide covers a stopped purchase."));
    EXPECT_EQ(world.save_requests, 0u);
    // Twice the 5 s between attempts passes, and the count of spends stays at the first one.
    tick_after(std::chrono::seconds(10));
    EXPECT_EQ(world.inventories.spends.size(), 1u);
}

TEST_F(FurnitureBill, LooksLessThanASecondLateDoNotLengthenTheWait) {
    world.inventories.spend_timing = {0, true};
    marrowick::open_furniture_bill(save.path());
    marrowick::add_furniture_charge(save.path(), kHome, "Rise", 300);
    tick();
    int looks = 0;
    while (marrowick::is_furniture_payment_under_way() && looks < 100) {
        // 14 looks make 9.8 s and the 15th makes 10.5 s, so each 700 ms step counts in full. Were
        // such small delays forgiven like the pause in the test before, the wait would run on past
        // the 15th look.
        tick_after(std::chrono::milliseconds(700));
        ++looks;
    }
    EXPECT_EQ(looks, 15) << "the first look at or past 10 s, at 10.5 s";
}

TEST_F(FurnitureBill, NothingIsAskedOfTheGameUntilTheFileSaysSo) {
    class FullDisk : public marrowick::WriteFaults {
        // The returned number is the errno the step fails with, and 0 lets it go on. Only the
        // Write step fails, and only once armed is set.
        int fault_at(marrowick::WriteStep step, const std::string&) override {
            return step == marrowick::WriteStep::Write && armed ? ENOSPC : 0;
        }

    public:
        bool armed = false;
    } full;
    // The hook keeps a pointer to a local object, so it has to be set back to nullptr before this
    // test returns.
    marrowick::replace_write_faults(&full);
    marrowick::open_furniture_bill(save.path());
    marrowick::add_furniture_charge(save.path(), kHome, "Rise", 300);
    // Armed only now, so that the charge itself reaches the file. The write that fails is the one
    // that would mark the $300 as asked.
    full.armed = true;
    tick();
    marrowick::replace_write_faults(nullptr);
    EXPECT_THAT(world.inventories.spends, IsEmpty());
    EXPECT_EQ(furniture_lines().back(),
              "furniture: payment waits: marrowick-furniture-bill.tsv: No space left on device");
    // The failed write leaves the earlier text whole, and the amount in memory is still due, so
    // file and memory agree for the next attempt.
    EXPECT_EQ(bill_text(), kHeader + "300\t0\n");
    EXPECT_EQ(marrowick::furniture_bill_outstanding(), 300u);
}

TEST_F(FurnitureBill, ARefusedSpendPutsTheAmountBackAsDue) {
    // A refusal is a certain answer that no money was taken, so the amount can go back from asked
    // to due. A payment that runs out of time gives no such answer and is dropped.
    world.inventories.refuse_spend = true;
    marrowick::open_furniture_bill(save.path());
    marrowick::add_furniture_charge(save.path(), kHome, "Rise", 300);
    tick();
    EXPECT_FALSE(marrowick::is_furniture_payment_under_way());
    EXPECT_EQ(bill_text(), kHeader + "300\t0\n");
    EXPECT_EQ(furniture_lines().back(),
              "furniture: payment waits: the game refused the spend request");
    // A character the game does not know pays nothing.
    world.inventories.refuse_spend = false;
    // This value is not in inventory_of, so there is no inventory to pay from.
    world.inventories.played = 0x1234;
    // Each attempt that fails starts the 5 s wait again, so the clock has to move before the next
    // one is made.
    tick_after(std::chrono::seconds(5));
    EXPECT_EQ(furniture_lines().back(), "furniture: payment waits: unknown payer");
    world.inventories.played = sim::kFirstProtagonist;
    tick_after(std::chrono::seconds(5));
    EXPECT_TRUE(marrowick::is_furniture_payment_under_way());
}

// ---- 4. The funds check --------------------------------------------------------------------

TEST_F(FurnitureBill, TheFundsCheckCountsTheBillAndBothNewCharges) {
    marrowick::open_furniture_bill(save.path());
    marrowick::add_furniture_charge(save.path(), kHome, "Rise", 600);
    marrowick::Status funds;
    // 600 on the bill + 300 + 100 = 1000, exactly what checking holds, and that is enough. With
    // 101 the total is 1001 and $1 is missing.
    run([&] { funds = marrowick::check_furniture_funds(300, 100); });
    EXPECT_EQ(show(funds), "ok");
    run([&] { funds = marrowick::check_furniture_funds(300, 101); });
    EXPECT_EQ(show(funds), "error: You need $1 more in checking.");
    set_balance(-5);
    // 600 plus twice 4294967295 does not fit in 32 bits, and a wrapped sum would come to only 598.
    // The shortfall is held at 4294967295 instead.
    run([&] { funds = marrowick::check_furniture_funds(4294967295u, 4294967295u); });
    EXPECT_EQ(show(funds), "error: You need $4,294,967,295 more in checking.");
    world.inventories.played = 0x1234;
    // Even with no new charge the check fails when there is no payer: an unknown balance is an
    // error, not a balance of 0.
    run([&] { funds = marrowick::check_furniture_funds(0, 0); });
    EXPECT_EQ(show(funds), "error: Checking is unavailable. Try again.");
}

// ---- 5. The charges made with the layout's saves -------------------------------------------

const std::string kNoteHeader =
    "# marrowick furniture charge 1: the bill before and after, the pieces added and taken back\n";

TEST(FurnitureChargeNote, TheNoteAndItsText) {
    // The first pair is the bill before the charge, the second the bill after it, and then come
    // the pieces. The flag of a piece picks the word in the text, true for add and false for take.
    // The last id is the largest 64-bit number.
    const marrowick::ChargeNote note{
        {10, 4}, {460, 4}, {{0x1a2b0001, 7, true}, {0x1a2b0002, 18446744073709551615u, false}}};
    const std::string text = kNoteHeader +
                             "bill\t10\t4\t460\t4\n"
                             "add\t1a2b0001\t7\n"
                             "take\t1a2b0002\t18446744073709551615\n";
    EXPECT_EQ(marrowick::format_charge_note(note), text);
    struct Case {
        std::string text;
        std::optional<marrowick::ChargeNote> read;
    };
    // Unlike the bill, a note without its last newline is refused: a 5 at the end could be the
    // start of a longer number cut off by a stopped write. The bill row has to come first, the
    // pieces may be missing, and an id of 0 or a word other than add and take refuses the whole
    // note.
    const Case cases[] = {
        {text, note},
        {kNoteHeader + "bill\t0\t0\t5\t0\n", marrowick::ChargeNote{{0, 0}, {5, 0}, {}}},
        {"# marrowick furniture charge 1: the bill before and after, the pieces added and taken "
         "back\r\nbill\t0\t0\t5\t0\r\n",
         marrowick::ChargeNote{{0, 0}, {5, 0}, {}}},
        // Cut short, or broken: none of these says what a save did.
        {kNoteHeader + "bill\t0\t0\t5\t0", std::nullopt},
        {kNoteHeader, std::nullopt},
        {kNoteHeader + "add\t1a2b0001\t7\n", std::nullopt},
        {kNoteHeader + "bill\t0\t0\t5\n", std::nullopt},
        {kNoteHeader + "bill\t0\t0\t4294967296\t0\n", std::nullopt},
        {kNoteHeader + "bill\t0\t0\t5\t0\nadd\t1a2b0001\t0\n", std::nullopt},
        {kNoteHeader + "bill\t0\t0\t5\t0\nmove\t1a2b0001\t7\n", std::nullopt},
        {kNoteHeader + "bill\t0\t0\t5\t0\nadd\t1a2b0001\n", std::nullopt},
        {kNoteHeader + "bill\t0\t0\t5\t0\n\nadd\t1a2b0001\t7\n", std::nullopt},
        {"# marrowick furniture charge 2\nbill\t0\t0\t5\t0\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(marrowick::parse_charge_note(c.text), c.read) << c.text;
    }
}

TEST_F(FurnitureBill, ALayoutChargeIsNotedBeforeTheBillAndTakenBackWhenTheLayoutDoesNotFollow) {
    write_bill("10\t4\n");
    const std::string note = save.file("marrowick-furniture-charge.tsv");
    const std::vector<marrowick::ChargedRow> rows{{kHome, 7, true}};
    {
        // No bill is opened in this test; the charge works on the file. 10 + 450 = 460 is due, and
        // the 4 asked is carried over unchanged in both the note and the bill.
        auto charge = marrowick::begin_layout_charge(save.path(), 450, rows);
        ASSERT_TRUE(charge) << charge.error();
        EXPECT_EQ(read_text(note), kNoteHeader + "bill\t10\t4\t460\t4\nadd\t1a2b0001\t7\n");
        EXPECT_EQ(bill_text(), kHeader + "460\t4\n");
        // The charge holds the bill's lock from its beginning to its settling, so a write from
        // this same process is turned away as if another game were writing.
        EXPECT_EQ(show(marrowick::write_furniture_bill(save.path(), {1, 1})),
                  "error: marrowick-furniture-bill.tsv is being written by another game")
            << "nothing else changes the bill until the charge is settled";
        // True says that the layout was saved. The bill then stays as charged, and only the note
        // and the lock are given up.
        EXPECT_EQ(show(marrowick::settle_layout_charge(std::move(*charge), true)), "ok");
    }
    EXPECT_EQ(bill_text(), kHeader + "460\t4\n") << "the layout followed: the charge stands";
    EXPECT_FALSE(std::filesystem::exists(note));

    // A take-back whose layout did not follow: the bill goes back.
    auto charge = marrowick::begin_layout_charge(save.path(), -500, rows);
    ASSERT_TRUE(charge) << charge.error();
    EXPECT_EQ(bill_text(), kHeader + "0\t4\n") << "held at 0";
    EXPECT_EQ(show(marrowick::settle_layout_charge(std::move(*charge), false)), "ok");
    EXPECT_EQ(bill_text(), kHeader + "460\t4\n");
    EXPECT_FALSE(std::filesystem::exists(note));
    // The charge variable is still in scope here, so it is the settling that released the lock and
    // not the end of the variable's life.
    EXPECT_EQ(show(marrowick::write_furniture_bill(save.path(), {1, 1})), "ok")
        << "the settling let the lock go";

    // A bill that cannot be written fails the charge and leaves no note.
    testing_support::put_bad_file(save.file("marrowick-furniture-bill.tsv"),
                                  testing_support::BadFile::Folder, 0);
    // The bill cannot be written with a folder in its place. A note left behind here would later
    // be settled as a charge that was never made.
    auto refused = marrowick::begin_layout_charge(save.path(), 450, rows);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "marrowick-furniture-bill.tsv: Is a directory");
    EXPECT_FALSE(std::filesystem::exists(note));
}

// A note left by a game killed within a layout save: the layout file as it was read tells
// whether the save got to it, and the bill follows.
TEST_F(FurnitureBill, ANoteLeftByAKilledGameIsSettledByTheLayoutFile) {
    struct Case {
        const char* what;
        std::string note;
        std::string bill;
        bool layout_holds;  // the piece of the note
        std::string bill_after;
        std::optional<std::string> line;
    };
    const std::string add = "add\t1a2b0001\t7\n";
    const std::string take = "take\t1a2b0001\t7\n";
    // An added piece found in the layout, or a taken one missing from it, means that the save went
    // through and the bill stands. Otherwise the bill returns to the amounts before: 460 back to
    // 10 for an add, 10 back to 460 for a take. In the third case the bill never left 10, so there
    // is nothing to undo and nothing to log.
    const Case cases[] = {
        {"charged, saved", "bill\t10\t0\t460\t0\n" + add, "460\t0\n", true, "460\t0\n",
         std::nullopt},
        {"charged, not saved", "bill\t10\t0\t460\t0\n" + add, "460\t0\n", false, "10\t0\n",
         "furniture: $450 charged for pieces that were not saved is taken back"},
        {"noted, not charged", "bill\t10\t0\t460\t0\n" + add, "10\t0\n", false, "10\t0\n",
         std::nullopt},
        {"taken back, saved", "bill\t460\t0\t10\t0\n" + take, "10\t0\n", false, "10\t0\n",
         std::nullopt},
        {"taken back, not saved", "bill\t460\t0\t10\t0\n" + take, "10\t0\n", true, "460\t0\n",
         "furniture: $450 taken back for pieces that stayed saved is owed again"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The log carries over from case to case, so the count taken here marks where this case's
        // lines begin.
        const size_t logged = furniture_lines().size();
        write_bill(c.bill);
        save.write("marrowick-furniture-charge.tsv", kNoteHeader + c.note);
        std::vector<std::pair<uint32_t, uint64_t>> asked;
        // The layout is known only through this callback, which is given the home key and piece id
        // from the note. The recorded pairs show that it is asked exactly once for the one piece.
        marrowick::settle_left_layout_charge(save.path(), [&](uint32_t key, uint64_t id) {
            asked.emplace_back(key, id);
            return c.layout_holds;
        });
        EXPECT_THAT(asked, ElementsAre(std::pair<uint32_t, uint64_t>{kHome, 7}));
        EXPECT_EQ(bill_text(), kHeader + c.bill_after);
        EXPECT_FALSE(std::filesystem::exists(save.file("marrowick-furniture-charge.tsv")));
        const std::vector<std::string> lines = furniture_lines();
        EXPECT_EQ(
            std::vector<std::string>(lines.begin() + static_cast<ptrdiff_t>(logged), lines.end()),
            c.line ? std::vector<std::string>{*c.line} : std::vector<std::string>{});
    }

    // A note that does not read is left for the owner to look at; the bill is not touched.
    save.write("marrowick-furniture-charge.tsv", kNoteHeader + "bill\t1\n");
    marrowick::settle_left_layout_charge(save.path(), [](uint32_t, uint64_t) { return false; });
    EXPECT_EQ(furniture_lines().back(),
              "furniture: invalid marrowick-furniture-charge.tsv is left as it is");
    EXPECT_TRUE(std::filesystem::exists(save.file("marrowick-furniture-charge.tsv")));
}

}  // namespace
