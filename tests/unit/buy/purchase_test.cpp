// The purchase in the game double: the buy command with its refusals, the three ways of paying,
// the payment poll with the game taking the money and adding the item as it would, the ledger
// line before every request, the notices and the save request at the end.
//
// The cases call buy_listing inside a real tick, as the sale sign and the directory do, and
// then poll the payment tick by tick with the fake clock, as step 5 of every tick does.
//
// Sections:
//   1. The profile, the tables and the world
//   2. The roads of a purchase
//   3. An item that does not arrive, and buying again
//   4. Refusals, in their order
//   5. The earlier payment and the player's answer
//   6. The ledger before the game
//   7. The poll's pace and its waits
//   8. The entries of held items after a restart
//   9. A save set that the ledger cannot write
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "buy/ledger_checks.hpp"
#include "buy/purchase.hpp"
#include "catalogue/catalogue.hpp"
#include "home/bill/furniture_bill.hpp"
#include "ledger/ledger_gates.hpp"
#include "ledger/purchase_ledger.hpp"
#include "lib/activity_board.hpp"
#include "lib/files.hpp"
#include "lib/folders.hpp"
#include "lib/known_build.hpp"
#include "lib/write_faults.hpp"
#include "lib/writer.hpp"
#include "notices/notice_queue.hpp"
#include "owned/owned_keys.hpp"
#include "parking/parking_table.hpp"
#include "settings/settings.hpp"
#include "support/fake_clock.hpp"
#include "support/held_lock.hpp"
#include "support/temp_dir.hpp"
#include "support/unit/queued_notices.hpp"
#include "support/unit/world_test.hpp"

namespace {

using marrowick::PurchaseReview;
using marrowick::ReviewAnswer;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_support::read_text;
using testing_support::TempDir;

// ---- 1. The profile, the tables and the world ----------------------------------------------

constexpr uint64_t kFirst = 0x1100;   // the first protagonist's inventory: the payer
// Opened with a $0 account, so a purchase that charged this inventory could not succeed. It plays
// two parts: the "another payer" of a changed review, and the storage that holds the garage's item
// while the first protagonist plays.
constexpr uint64_t kSecond = 0x2200;  // the second's
// The keys here are repeated as hexadecimal text in the tables that the constructor writes, in the
// ledger rows typed into the tests and in the expected notices. A change to one number has to be
// made in all of those places, or the case ends in "no place ... in the catalogue".
constexpr uint32_t kRise = 0x1a2b0001;
constexpr uint32_t kCottage = 0x1a2b0002;  // free
// Its price field in listings.tsv is empty, which is not the same as the 0 of the Cottage: 0 is a
// free home that can be claimed, while an empty field is refused with "has no price".
constexpr uint32_t kUnpriced = 0x1a2b0007;
constexpr uint32_t kDriveway = 0xfdbe4eb2;
constexpr uint32_t kWithheld = 0x3bd46e8b;
constexpr uint32_t kLockUp = 0x1a2b0003;  // a garage
// The same number as the item field of the Lock-Up's row in safehouses.tsv. The double stores it
// as an item's kind, and holding such an item is what makes the garage owned. The homes have no
// item and are owned through a row in the owned file.
constexpr uint32_t kLockUpItem = 0x242f09fb;
constexpr uint32_t kBoathouse = 0x1a2b0005;  // a place
// The complete first line, with its line feed. write_owned puts it before the rows. One refusal
// case writes only the beginning of this line, and the command then refuses the whole file as
// incomplete.
const std::string kOwnedHeader = "# marrowick owned 1: time, key, price, name\n";
// A fixed guid, so that take_outside_money can find and erase exactly the row that
// put_outside_money added, without touching the checking row that has the same kind and the same
// holder.
const sim::Guid kOutsideMoney = sim::make_guid(0x777);

// The fixture gives each test one save folder, a small set of tables and two accounts. The
// constructor puts files and the world in place, SetUp loads them, and the helpers then drive the
// purchase: buy gives the command, poll and its variants move it on, and events, notices, balance
// and buy_lines read what it left behind. The helpers read the ledger and the owned file from
// disk, so they see what a restart would see.
class Purchase : public testing_support::WorldTest {
protected:
    // The variable is set before SetUp loads anything, so the settings, the ledger and the owned
    // file of a test all belong to the same folder. The command compares the profile later on: a
    // test that points the variable elsewhere after SetUp gets "settings profile changed".
    Purchase() {
        ::setenv(marrowick::pick_data_dir_variable().c_str(), game.save_folder.c_str(), 1);
        std::filesystem::create_directories(game.save_folder);
        world.follow_frames(game.game->scripts);
        sim::Inventories& inventories = world.inventories;
        // Both protagonists need an inventory, because ownership of a garage is looked up in both.
        // The guid kept in checking is the first protagonist's account with $1000, which covers
        // each priced listing here except the Boathouse at $1500.
        inventories.inventory_of = {{sim::kFirstProtagonist, kFirst},
                                    {sim::kSecondProtagonist, kSecond}};
        checking = inventories.open_accounts(kFirst, 1000);
        inventories.open_accounts(kSecond, 0);
        // The one row of this table is a place with an item and a price. Having a price is not
        // enough to buy it through a review: the review cases expect a refusal even when its terms
        // are unchanged.
        tables.write("catalogue.tsv",
                     "# marrowick catalogue 2\n"
                     "1a2b0005\t3\t6e21c4b7\t5\t5\t5\t1500\tBoathouse\n");
        // The fields are separated by tabs, with the price just before the name. The Unpriced row
        // has two tabs in a row there; dropping one would shift its name into the price field and
        // change what the row tests.
        tables.write("listings.tsv",
                     "# marrowick listings 1\n"
                     "1a2b0001\t5\t0\t1\t2\t3\t500\tRise\n"
                     "1a2b0002\t5\t0\t20\t2\t3\t0\tCottage\n"
                     "1a2b0007\t5\t0\t30\t2\t3\t\tUnpriced\n"
                     "fdbe4eb2\t5\t0\t40\t2\t3\t800\tDriveway House\n"
                     "3bd46e8b\t5\t0\t50\t2\t3\t700\tWithheld\n");
        // The third field is the item, which makes this the one listing that goes through two
        // requests to the game: first for the money, then for the item. Its price of $950 leaves
        // $50 of the usual $1000, too little to pay twice without a test noticing.
        tables.write("safehouses.tsv",
                     "# marrowick safehouses 1\n"
                     "1a2b0003\t4\t242f09fb\t60\t2\t3\t950\tLock-Up\n");
    }
    // setenv changes the whole process, not this object. Without the unset, a later test in the
    // same run would begin with the variable still naming this test's folder.
    ~Purchase() override { ::unsetenv(marrowick::pick_data_dir_variable().c_str()); }
    // The loading is done here and not in the constructor because an ASSERT macro returns from the
    // function it is in, which a constructor does not allow. The tables must be loaded after the
    // constructor wrote them, and the ledger must be open before the first buy.
    void SetUp() override {
        ASSERT_TRUE(marrowick::load_settings());
        ASSERT_TRUE(marrowick::load_catalogue(tables.path(), tables.path()));
        ASSERT_TRUE(marrowick::open_purchase_ledger(game.save_folder));
        marrowick::set_ledger_path(game.save_folder);
    }

    // The result starts as the error "not run", so a tick that never ran the lambda shows up as a
    // wrong answer and not as a success. Because settle follows, more has happened on return than
    // the command itself did: a free home is already owned, and a purchase from checking has its
    // ledger line written and its payment asked for. A test that needs the moment before the
    // writer answers has to call buy_listing directly.
    marrowick::Result<std::string> buy(uint32_t key, const PurchaseReview& review = {},
                                       ReviewAnswer answer = ReviewAnswer::None) {
        marrowick::Result<std::string> bought = marrowick::fail("not run");
        run([&] { bought = marrowick::buy_listing(key, review, answer); });
        settle();
        return bought;
    }
    // The writes that the purchase handed to the writer thread answered, and the step after each
    // taken by a poll in the same instant, until none is under way: the purchase then stands
    // where a step that wrote on the script thread would have left it.
    void settle() {
        // Each round waits for the writer and then lets a poll take the answer, which may hand
        // over the next write; a payment seen taken goes on to its "paid" line and then to the
        // owned row in this way. The clock is not advanced here, so no new look at the money falls
        // due between rounds. The limit of 20 turns a purchase that keeps writing into a failed
        // test and not an endless loop.
        for (int round = 0; round < 20; ++round) {
            marrowick::wait_for_writer();
            if (marrowick::writes_in_flight() == 0) return;
            run([] { marrowick::poll_purchase(); });
        }
        ADD_FAILURE() << "the purchase's writes did not settle";
    }
    // One poll, and the steps of the writes it made.
    void poll() {
        // A poll runs in a tick because it may call the game's natives. Settling afterwards means
        // that a test can check the ledger and the log directly after this call, without waiting
        // for the writer thread itself.
        run([] { marrowick::poll_purchase(); });
        settle();
    }
    // One poll a tick, 0.2 s apart, until the purchase is no longer under way.
    void poll_to_the_end() {
        // The clock moves before the poll, so the first look is 0.2 s after the command. 200
        // rounds cover 40 s, more than the 10 s wait for the money and the 10 s wait for the item
        // together. A purchase that was refused or is already over makes the loop end before its
        // first round.
        for (int tick = 0; tick < 200 && marrowick::is_purchase_under_way(); ++tick) {
            clock.advance(std::chrono::milliseconds(200));
            poll();
        }
        // A failure here returns from this helper alone; the calling test goes on, and its own
        // expectations report what state the purchase was left in.
        ASSERT_FALSE(marrowick::is_purchase_under_way());
    }
    // The review the directory would show now.
    PurchaseReview review_of(uint32_t key) {
        // Builds the terms from the same sources that the command compares them with: the property
        // row, the payer, the balance and the credit. It must be called after a case has arranged
        // its world and before buy, since a balance that changes in between makes the review
        // differ. A key that is not in the table leaves the listing at its defaults.
        PurchaseReview review;
        for (const marrowick::Property& row : marrowick::copy_property_table()) {
            if (row.key == key) review.listing = row;
        }
        // The funds are read through the game's natives, hence the tick. The ASSERT leaves only
        // the lambda, so on failure the review comes back with its payer and money unset and the
        // test is marked failed.
        run([&] {
            auto funds = marrowick::read_buyer_funds();
            ASSERT_TRUE(funds) << funds.error();
            review.payer = funds->payer;
            review.balance = funds->balance;
            review.credit = funds->credit;
        });
        // Says that the ledger has no earlier entry for the key. The tests of earlier payments
        // overwrite it: 0 stands for an entry whose money is not known to be taken and 1 for one
        // whose money was taken, together with the entry's item and price.
        review.entry_state = marrowick::kReviewedNoEntry;
        return review;
    }

    std::string ledger_path() const { return game.save_folder + "/marrowick-ledger.tsv"; }
    // The events of the key's ledger lines, in order.
    std::vector<std::string> events(uint32_t key) const {
        // Reads the file anew at each call. Lines that do not parse, such as the header or a line
        // that was cut short, are passed over, so this list alone does not show whether the ledger
        // still replays; the tests ask read_purchase_ledger or the command for that.
        std::vector<std::string> found;
        // The text needs a name of its own: the lines below are views into it, and a temporary
        // passed straight to split_lines would be gone before the loop reads the first one.
        const std::string text = read_text(ledger_path());
        for (std::string_view line : marrowick::split_lines(text)) {
            auto record = marrowick::parse_ledger_record(line);
            if (record && record->subject.key == key) {
                found.emplace_back(marrowick::purchase_event_text(record->event));
            }
        }
        return found;
    }
    // Reading does not empty the queue. A test that checks notices case by case clears it first;
    // one that does not sees the notices of all its cases in the order they were posted.
    static std::vector<std::string> notices() { return testing_support::queued_notice_lines(); }
    // Looks at the checking row alone, so money put beside it with put_outside_money is not in
    // this number. The row is looked up again at each call, and it has to exist.
    int64_t balance() { return world.inventories.find(kFirst, checking)->quantity; }
    std::string owned_text() const { return read_text(game.save_folder + "/marrowick-owned.tsv"); }
    // Opening the stream this way replaces the whole file, and the temporary closes at the end of
    // the statement, so the rows are on disk when the next line of a test runs. Empty rows leave a
    // valid file with nobody's homes in it. Owned keys that were read before stay in memory;
    // forget_owned_keys is what makes the new content count at once.
    void write_owned(const std::string& rows) const {
        std::ofstream(game.save_folder + "/marrowick-owned.tsv") << kOwnedHeader + rows;
    }
    // The log is kept for the whole test, across its cases. The last element is therefore the
    // newest line, but after a command that logs nothing it still belongs to an earlier case.
    std::vector<std::string> buy_lines() const {
        std::vector<std::string> lines;
        for (const std::string& text : game.host.log_texts()) {
            if (text.starts_with("buy:")) lines.push_back(text);
        }
        return lines;
    }
    // Money that the game does not spend: a second row under the checking holder.
    void put_outside_money(int64_t dollars) {
        // The row gets the same parent as checking and the same money kind, and differs by its
        // guid. The command must tell the two apart: with $100 in checking and $700 here, a price
        // of $500 is refused although $800 is held in all.
        const sim::Guid holder = world.inventories.find(kFirst, checking)->parent;
        world.inventories.add(kFirst, {kOutsideMoney, sim::kMoneyKind, 0, holder, 0, dollars});
    }
    void take_outside_money() {
        // Erasing does nothing when the row is not there, so the loop over the cases can call this
        // before each case, whether or not the one before added any money.
        std::erase_if(world.inventories.items[kFirst],
                      [](const sim::Item& item) { return item.guid == kOutsideMoney; });
    }
    // The item arrives in the first protagonist's storage without a request.
    void give_item(uint32_t item) {
        world.inventories.add(kFirst, {sim::make_guid(0x778), item, 0, {}, 0, 1});
    }
    // One poll after the wait; a wait longer than a second is a stalled tick.
    void poll_after(marrowick::Duration wait) {
        clock.advance(wait);
        poll();
    }
    // Goes by the kind, because the guid of an item that the game double adds is not known to the
    // test.
    bool holds_item(uint64_t inventory, uint32_t item) {
        for (const sim::Item& each : world.inventories.items[inventory]) {
            if (each.kind == item) return true;
        }
        return false;
    }

    // Time in a test moves when the test advances this clock, or when a thread sleeps on it, as
    // the writer does while it waits for a lock. No test waits for real seconds.
    testing_support::FakeClock clock;
    // A folder apart from the save folder, so the tables are not mixed with the ledger and the
    // owned file. One test also uses its path as the data folder of another profile.
    TempDir tables;
    // A guid is kept and not a pointer to the item, because the tests add items to the same
    // inventory and erase them, which can move the items in memory.
    sim::Guid checking{};
};

// ---- 2. The roads of a purchase ------------------------------------------------------------

TEST_F(Purchase, TheRoadsOfAPurchase) {
    // Each case below is a whole purchase from the command to its last poll, checked from all
    // sides: the answer, the ledger, the notices, the money, the save requests and the log. What
    // the cases share is the reset at the top of the loop; what sets them apart is in arrange.
    const std::string door = "Approach the door to enter your new home.";
    struct Case {
        const char* what;
        std::function<void()> arrange;
        uint32_t key;
        std::string bought;  // the buy command's line, or "error: " and its refusal
        std::vector<std::string> ledger;
        std::vector<std::string> notices;
        int64_t balance;
        // Counted when the game is asked, not when it agrees, so the case with the refused save
        // also expects 1. Purchases that take no money from checking, such as the free home and
        // the one paid by credit, expect 0.
        uint32_t save_requests;
        // Empty for a command that is refused. The loop then leaves the log unchecked, since its
        // newest line would be from the case before.
        std::string last_buy_line;  // the poll's line at the end, if any
    };
    const std::string owned_path = game.save_folder + "/marrowick-owned.tsv";
    const Case cases[] = {
        {"a free home",
         [] {},
         kCottage,
         "Cottage: its row in the owned file is being written",
         {"added"},
         {"Purchased 1a2b0002: Cottage / Free. Your balance and home credit are unchanged."},
         1000,
         0,
         "buy: Cottage bought. Free. Your balance and home credit are unchanged."},
        {"credit that covers the whole price",
         [this] { write_owned("# credit\t500\n"); },
         kRise,
         "Rise: its row in the owned file is being written",
         {"added"},
         {"Purchased 1a2b0001: Rise / Paid in full with Marrowick credit."},
         1000,
         0,
         "buy: Rise bought. Paid in full with Marrowick credit."},
        {"credit one dollar short: checking pays all",
         [this] { write_owned("# credit\t499\n"); },
         kRise,
         "buying Rise (0 m) for $500 from the played character's checking account ($1000, "
         "inventory 1100); all its money before: $1000",
         {"asked to pay", "paid", "added"},
         {"Purchased 1a2b0001: Rise / " + door},
         500,
         1,
         "buy: Rise is owned, bought for $500 (written in " + owned_path +
             "); a save is asked for"},
        {"checking that holds exactly the price",
         [this] { world.inventories.find(kFirst, checking)->quantity = 500; },
         kRise,
         "buying Rise (0 m) for $500 from the played character's checking account ($500, "
         "inventory 1100); all its money before: $500",
         {"asked to pay", "paid", "added"},
         {"Purchased 1a2b0001: Rise / " + door},
         0,
         1,
         "buy: Rise is owned, bought for $500 (written in " + owned_path +
             "); a save is asked for"},
        {"money outside checking neither pays nor counts",
         [this] {
             // $100 in checking and $700 beside it would be enough together for the $500. The
             // notice counts checking alone: 500 - 100 = 400 dollars short.
             world.inventories.find(kFirst, checking)->quantity = 100;
             put_outside_money(700);
         },
         kRise,
         "error: Rise costs $500; the played character's checking account holds $100 besides "
         "$700 the game does not spend (outside checking's own boxes)",
         {},
         {"Shortfall 1a2b0001: Rise / You need $400 more in checking."},
         100,
         0,
         ""},
        {"checking pays while money outside it stays",
         [this] { put_outside_money(700); },
         kRise,
         "buying Rise (0 m) for $500 from the played character's checking account ($1000 "
         "besides $700 the game does not spend (outside checking's own boxes), inventory 1100); "
         "all its money before: $1700",
         {"asked to pay", "paid", "added"},
         {"Purchased 1a2b0001: Rise / " + door},
         500,
         1,
         "buy: Rise is owned, bought for $500 (written in " + owned_path +
             "); a save is asked for"},
        {"a negative balance counts as none",
         [this] { world.inventories.find(kFirst, checking)->quantity = -20; },
         kRise,
         "error: Rise costs $500; the played character's checking account holds $-20",
         {},
         {"Shortfall 1a2b0001: Rise / You need $500 more in checking."},
         -20,
         0,
         ""},
        {"the money falls by exactly the price a few frames later",
         [this] {
             // The first value is the delay in frames before the game carries out the request, the
             // second is whether the request is lost altogether. With 6 frames the money is still
             // there when the spend call returns, so the purchase cannot judge the payment at that
             // moment and has to see the fall at a later look.
             world.inventories.spend_timing = {6, false};
         },
         kRise,
         "buying Rise (0 m) for $500 from the played character's checking account ($1000, "
         "inventory 1100); all its money before: $1000",
         {"asked to pay", "paid", "added"},
         {"Purchased 1a2b0001: Rise / " + door},
         500,
         1,
         "buy: Rise is owned, bought for $500 (written in " + owned_path +
             "); a save is asked for"},
        {"the game never takes the money",
         [this] {
             // The game accepts the request and never acts on it. This differs from refuse_spend,
             // where the call itself is turned down: here the purchase can find out only by
             // waiting until its time is up, and the ledger entry stays at "asked to pay", because
             // the money might have moved without being seen.
             world.inventories.spend_timing = {0, true};
         },
         kRise,
         "buying Rise (0 m) for $500 from the played character's checking account ($1000, "
         "inventory 1100); all its money before: $1000",
         {"asked to pay"},
         {"PaymentUnconfirmed 1a2b0001: Rise / Check your balance. The guide covers a "
          "stopped purchase."},
         1000,
         0,
         "buy: Rise: confirmation timed out (money went from $1000 to $1000)"},
        {"the game refuses the save request",
         [this] { world.refuse_saves = true; },
         kRise,
         "buying Rise (0 m) for $500 from the played character's checking account ($1000, "
         "inventory 1100); all its money before: $1000",
         {"asked to pay", "paid", "added"},
         {"Purchased 1a2b0001: Rise / " + door,
          "SaveReminder 1a2b0001: Rise / Save your game manually to keep your progress."},
         500,
         1,
         "buy: Rise is owned, bought for $500 (written in " + owned_path +
             "); the game did not take the save request"},
        {"a garage: its item is added after the payment",
         [this] {
             // The spend is carried out without delay and the item comes 3 frames after its own
             // request. The ledger shows the two stages apart, with "paid" before "asked to add",
             // so a stop between them leaves a record that the money was taken and the item is
             // still owed.
             world.inventories.add_timing = {3, false};
         },
         kLockUp,
         "buying Lock-Up (0 m) for $950 from the played character's checking account ($1000, "
         "inventory 1100); all its money before: $1000",
         {"asked to pay", "paid", "asked to add", "added"},
         {"Purchased 1a2b0003: Lock-Up / " + door},
         50,
         1,
         "buy: Lock-Up is owned, bought for $950; a save is asked for"},
        {"the home that asks to park in its driveway",
         [this] {
             // The parking table is not reset between the cases; the next case writes and loads
             // its own over this one. The other listings are not in it, so it changes the notice
             // for the Driveway House alone. The last field is "-" here and "clear" in the next
             // case.
             tables.write("parking.tsv", "# marrowick parking 1\nfdbe4eb2\t1\t2\t3\tdrive\t-\n");
             ASSERT_TRUE(marrowick::load_parking_table(tables.path(), 0x140000000));
         },
         kDriveway,
         "buying Driveway House (0 m) for $800 from the played character's checking account "
         "($1000, inventory 1100); all its money before: $1000",
         {"asked to pay", "paid", "added"},
         {"Purchased fdbe4eb2: Driveway House / Park in the driveway to keep your car here."},
         200,
         1,
         "buy: Driveway House is owned, bought for $800 (written in " + owned_path +
             "); a save is asked for"},
        {"a bay held clear is no driveway to park in",
         [this] {
             // The row is the same as before except for "clear" in its last field. That one word
             // turns the notice back to the text about the door, while price, ledger and balance
             // stay as they were.
             tables.write("parking.tsv",
                          "# marrowick parking 1\nfdbe4eb2\t1\t2\t3\tdrive\tclear\n");
             ASSERT_TRUE(marrowick::load_parking_table(tables.path(), 0x140000000));
         },
         kDriveway,
         "buying Driveway House (0 m) for $800 from the played character's checking account "
         "($1000, inventory 1100); all its money before: $1000",
         {"asked to pay", "paid", "added"},
         {"Purchased fdbe4eb2: Driveway House / " + door},
         200,
         1,
         "buy: Driveway House is owned, bought for $800 (written in " + owned_path +
             "); a save is asked for"},
    };
    // All cases share one fixture, so whatever a case can change has to be put back before the
    // next. The reset comes first and arrange last; the other way round, the reset would wipe out
    // what the case had just set up.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from its own save: a fresh owned file, ledger and notice queue.
        std::filesystem::remove(game.save_folder + "/marrowick-owned.tsv");
        // Removing the file is not enough, as the keys read from it are kept in memory. Without
        // this call a case could be refused with "owned already" because of the home bought in the
        // case before.
        marrowick::forget_owned_keys();
        // The file is rewritten with its header and not removed, which leaves a valid ledger
        // without entries. The temporary stream closes at the end of the statement, so the header
        // is on disk before the command reads the ledger.
        std::ofstream(ledger_path()) << marrowick::kLedgerHeader << "\n";
        marrowick::notice_queue().notices.clear();
        world.inventories.find(kFirst, checking)->quantity = 1000;
        take_outside_money();
        world.inventories.spend_timing = {};
        world.inventories.add_timing = {};
        world.refuse_saves = false;
        world.save_requests = 0;
        // Emptied so that the count at the end of the loop is that of this case, where a single
        // purchase may make one spend request at most.
        world.inventories.spends.clear();
        c.arrange();

        EXPECT_EQ(testing_support::show(buy(c.key)), c.bought);
        poll_to_the_end();
        EXPECT_EQ(events(c.key), c.ledger);
        EXPECT_EQ(notices(), c.notices);
        EXPECT_EQ(balance(), c.balance);
        EXPECT_EQ(world.save_requests, c.save_requests);
        const std::vector<std::string> lines = buy_lines();
        // The log holds the lines of the earlier cases too. For a refused command the newest line
        // is an old one and says nothing about this case.
        if (!c.last_buy_line.empty()) {
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.back(), c.last_buy_line);
        }
        // A home is owned through its row exactly when the purchase was recorded as complete.
        const bool complete = !c.ledger.empty() && c.ledger.back() == "added";
        // The two kinds of listing leave their proof in different places. A home has one row in
        // the owned file, or no row if the purchase did not end in "added"; a file that was never
        // written reads as an empty set and not as an error. A garage is checked in the inventory,
        // by its item.
        if (c.key != kLockUp) {
            EXPECT_EQ(marrowick::read_owned_keys(game.save_folder + "/marrowick-owned.tsv")
                          .value()
                          .size(),
                      complete ? 1u : 0u);
        } else {
            EXPECT_EQ(holds_item(kFirst, kLockUpItem), complete);
        }
        // Money moves only by the one spend request, and only from checking.
        EXPECT_LE(world.inventories.spends.size(), 1u);
    }
}

// The other features ask the activity board, not the purchase's record: the board holds the
// purchase from the answer of the command through the last step of its poll (the game is asked
// to save in that step, after the ledger's last line), and is idle again right after that step.
TEST_F(Purchase, TheActivityBoardHoldsThePurchaseFromItsCommandToItsLastStep) {
    // The delay keeps the purchase under way over several polls after the payment, so the board
    // has to hold through both requests to the game and not just through the first.
    world.inventories.add_timing = {3, false};
    // Both questions are sampled together, since other features may ask either one: a board that
    // said "under way" with no key, or gave a key while idle, would fail the comparison.
    struct Seen {
        bool under_way;
        std::optional<uint32_t> key;
        bool operator==(const Seen&) const = default;
    };
    const auto seen = [] {
        return Seen{marrowick::is_purchase_under_way(), marrowick::purchase_under_way_key()};
    };
    std::vector<Seen> at_save;
    // The state is sampled inside the save call itself, which is the one moment in the last step
    // that the test cannot reach from outside. This handler takes the place of the usual one, so
    // it has to count the request and give a result on its own.
    natives().set_handler(sim::native::kSaveGame.hash, [&](sim::NativeContext& call) {
        at_save.push_back(seen());
        ++world.save_requests;
        call.results[0] = 0x5a00;
    });
    EXPECT_EQ(seen(), (Seen{false, std::nullopt}));
    ASSERT_TRUE(buy(kLockUp));
    EXPECT_EQ(seen(), (Seen{true, kLockUp})) << "paying";
    // The refused command is for another listing on purpose of the check below: the board must
    // still name the Lock-Up, so a refusal may neither clear the board nor put its own key there.
    EXPECT_EQ(testing_support::show(buy(kRise)), "error: Lock-Up is being bought");
    EXPECT_EQ(seen(), (Seen{true, kLockUp})) << "a refused command leaves it as it was";
    poll_to_the_end();
    EXPECT_THAT(events(kLockUp), ElementsAre("asked to pay", "paid", "asked to add", "added"));
    EXPECT_THAT(at_save, ElementsAre(Seen{true, kLockUp})) << "the save is asked for under way";
    EXPECT_EQ(seen(), (Seen{false, std::nullopt}));
    EXPECT_THAT(notices(), ElementsAre("Purchased 1a2b0003: Lock-Up / Approach the door to enter "
                                       "your new home."));

    // A free claim is over within its command: the board never holds it.
    ASSERT_TRUE(buy(kCottage));
    EXPECT_EQ(seen(), (Seen{false, std::nullopt}));
}

// Checks the boundary of the payment test. The money goes from $1000 to $501, a fall of 499 where
// 500 is asked, and this has to end like a payment that never came: the entry stays open with its
// money not known to be taken, and no home is written as owned.
TEST_F(Purchase, AFallOfOneDollarLessThanThePriceIsNoPayment) {
    // The game loses the spend request, so the fall of the balance is entirely the one that the
    // test makes by hand.
    world.inventories.spend_timing = {0, true};
    ASSERT_TRUE(buy(kRise));
    // The game took 499 of the 500 dollars.
    world.inventories.find(kFirst, checking)->quantity -= 499;
    poll_to_the_end();
    EXPECT_EQ(buy_lines().back(),
              "buy: Rise: confirmation timed out (money went from $1000 to $501)");
    EXPECT_THAT(notices(), ElementsAre("PaymentUnconfirmed 1a2b0001: Rise / Check your balance. "
                                       "The guide covers a stopped purchase."));
    EXPECT_THAT(events(kRise), ElementsAre("asked to pay")) << "left open for a review";
    EXPECT_EQ(marrowick::read_purchase_ledger().value().at(kRise).money_taken,
              marrowick::MoneyState::MoneyNotTaken);
    EXPECT_FALSE(std::filesystem::exists(game.save_folder + "/marrowick-owned.tsv"));
}

// ---- 3. An item that does not arrive, and buying again -------------------------------------

TEST_F(Purchase, AGarageWhoseItemDoesNotArriveIsAddedByTheNextPurchaseWithoutPaying) {
    // The spend goes through and the request for the item is lost. The purchase then ends with
    // money taken and nothing delivered, which the ledger keeps as "not added": an open entry that
    // the next purchase of the same key picks up.
    world.inventories.add_timing = {0, true};
    ASSERT_TRUE(buy(kLockUp));
    poll_to_the_end();
    EXPECT_THAT(events(kLockUp), ElementsAre("asked to pay", "paid", "asked to add", "not added"));
    EXPECT_THAT(notices(), ElementsAre("OwnershipUnconfirmed 1a2b0003: Lock-Up / Payment "
                                       "received. Check ownership before retrying."));
    EXPECT_EQ(buy_lines().back(),
              "buy: Lock-Up: paid $950 and its item did not arrive; `buy 1a2b0003` adds it "
              "without paying");
    EXPECT_EQ(balance(), 50);

    // The game carries out add requests again; the same purchase asks for the item alone.
    world.inventories.add_timing = {};
    // Checking holds $50 by now and the garage costs $950, so this command could not succeed if it
    // asked for the price again. It begins at the item's request, and the ledger goes on with
    // "asked to add" and no second "asked to pay".
    EXPECT_EQ(testing_support::show(buy(kLockUp)),
              "buying Lock-Up (0 m): paid before, its item is added");
    poll_to_the_end();
    EXPECT_THAT(events(kLockUp), ElementsAre("asked to pay", "paid", "asked to add", "not added",
                                             "asked to add", "added"));
    // Both counts cover the whole test. One spend and two adds over two purchases show that the
    // second one repeated the lost request alone.
    EXPECT_EQ(world.inventories.spends.size(), 1u) << "no second payment";
    EXPECT_EQ(world.inventories.adds.size(), 2u);
    EXPECT_EQ(balance(), 50);
    EXPECT_TRUE(holds_item(kFirst, kLockUpItem));
    // "added" closes the entry, so replaying all six lines leaves no unfinished purchase, and a
    // later buy of the key finds nothing more to deliver.
    EXPECT_TRUE(marrowick::read_purchase_ledger().value().empty());
    EXPECT_EQ(buy_lines().back(), "buy: Lock-Up is owned, bought for $950; a save is asked for");
    // Once it is held, it is owned already.
    EXPECT_EQ(testing_support::show(buy(kLockUp)), "error: Lock-Up is owned already");
}

// Covers the item that turns up after the purchase has given up on it. Nobody is told when that
// happens; the next buy of the garage finds the item held, refuses, and on the way closes the
// entry that was left at "not added".
TEST_F(Purchase, AnItemThatArrivesAfterTheWaitClosesItsEntryWhenItIsFoundHeld) {
    world.inventories.add_timing = {0, true};
    ASSERT_TRUE(buy(kLockUp));
    poll_to_the_end();
    ASSERT_THAT(events(kLockUp), ElementsAre("asked to pay", "paid", "asked to add", "not added"));
    EXPECT_EQ(testing_support::show(marrowick::is_purchase_ledger_clear()), "false");

    // The game carries out the lost request after all.
    give_item(kLockUpItem);
    // A refusal that still writes: the answer is an error, yet one "added" line goes to the
    // ledger. Without that line the entry would stay open although the player has both paid and
    // received the garage.
    EXPECT_EQ(testing_support::show(buy(kLockUp)), "error: Lock-Up is owned already");
    EXPECT_THAT(events(kLockUp),
                ElementsAre("asked to pay", "paid", "asked to add", "not added", "added"));
    EXPECT_EQ(buy_lines().back(),
              "buy: 1a2b0003: its item 242f09fb is held, so its purchase is recorded as complete");
    EXPECT_EQ(testing_support::show(marrowick::is_purchase_ledger_clear()), "true")
        << "prices may change again";
    EXPECT_EQ(world.inventories.spends.size(), 1u);
    EXPECT_EQ(world.inventories.adds.size(), 1u);
    // Closed once.
    EXPECT_EQ(testing_support::show(buy(kLockUp)), "error: Lock-Up is owned already");
    // A second refusal finds no open entry and adds no line, so the count stays at the five lines
    // of before.
    EXPECT_EQ(events(kLockUp).size(), 5u);
}

// Holding a property is not enough to close an entry. The cases leave out one condition each: the
// money known to be taken, the same item, and for a home the same price as in its owned row. If an
// entry were closed in such a case, the record of a payment still in doubt would be lost.
TEST_F(Purchase, AHeldPropertyClosesOnlyAnEntryWhoseMoneyWasTakenForThatItem) {
    struct Case {
        const char* what;
        uint32_t key;
        // These are the middle fields of a ledger line. The loop adds the time and the save folder
        // before them and an empty field after them. The price is $950 for the garage and $500 for
        // the home, as in the listings, so the price alone never explains the result of the first
        // two cases.
        std::string line;  // the entry: key, item, price, payer, event
    };
    const Case cases[] = {
        {"its money not known to be taken", kLockUp, "1a2b0003\t242f09fb\t950\t1100\tasked to pay"},
        {"paid for another item", kLockUp, "1a2b0003\t11111111\t950\t1100\tnot added"},
        {"a home, at another price than its owned row", kRise,
         "1a2b0001\t00000000\t500\t1100\tpaid"},
    };
    // Both properties are owned for all three cases, the garage by its item and the home by a row
    // that records a price of $5. The third entry says $500, so the row does not belong to that
    // payment.
    give_item(kLockUpItem);
    write_owned("1\t1a2b0001\t5\tRise\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The whole text is kept so that it can be compared after the command: a line added, or
        // one rewritten with the same meaning, would both show. The folder is a field of each
        // line, which is what ties an entry to its save set.
        const std::string ledger =
            fmt::format("{}\n1\t{}\t{}\t\n", marrowick::kLedgerHeader, game.save_folder, c.line);
        std::ofstream(ledger_path()) << ledger;
        EXPECT_THAT(testing_support::show(buy(c.key)), ::testing::EndsWith("is owned already"));
        EXPECT_EQ(read_text(ledger_path()), ledger) << "the entry stays open";
    }
}

// The entry is appended under the header that SetUp had written. As its money is recorded as
// taken, the command goes straight to the owned row. That needs writes and no look at the balance,
// so it is all over within the settling of buy, without any advance of the clock.
TEST_F(Purchase, AHomePaidBeforeIsWrittenAsOwnedWithoutPayingAgain) {
    std::ofstream(ledger_path(), std::ios::app)
        << fmt::format("1\t{}\t1a2b0001\t00000000\t500\t1100\tpaid\t\n", game.save_folder);
    EXPECT_EQ(testing_support::show(buy(kRise)),
              "Rise was paid for before: its row in the owned file is being written");
    EXPECT_EQ(buy_lines().back(), "buy: Rise is owned, bought for $500 (written in " +
                                      game.save_folder +
                                      "/marrowick-owned.tsv); a save is asked for");
    EXPECT_FALSE(marrowick::is_purchase_under_way());
    EXPECT_THAT(world.inventories.spends, IsEmpty());
    EXPECT_THAT(events(kRise), ElementsAre("paid", "added"));
    EXPECT_THAT(marrowick::parse_owned(owned_text()).value(), ElementsAre(kRise));
}

// Another game holds the owned file's lock while a home paid from checking writes its row: the
// writer thread (never the script thread) asks again until the other lets go, and the purchase
// ends owned.
TEST_F(Purchase, APaidRowWaitsOnTheWriterForTheLockOfAnotherGame) {
    // Held through a pointer so that the sleep hook can let the lock go in the middle of the
    // purchase, while the writer is waiting for it.
    auto other = std::make_unique<testing_support::LockHeldElsewhere>(game.save_folder +
                                                                      "/marrowick-owned.lock");
    ASSERT_TRUE(other->held());
    const auto script_thread = std::this_thread::get_id();
    // Atomic because the hook runs on whichever thread sleeps. first_writer_sleep needs no such
    // care: it is touched after the check for the script thread, so by the writer thread alone.
    std::atomic<int> script_sleeps{0};
    std::optional<double> first_writer_sleep;
    // Time moves forward as the writer sleeps, and that is what drives this hook. The lock is
    // released one second after the writer's first sleep, well inside the 3 seconds that the next
    // test measures as the writer's patience. Any sleep on the script thread would freeze the
    // game, so those are counted and must stay at zero.
    clock.on_sleep([&] {
        if (std::this_thread::get_id() == script_thread) {
            ++script_sleeps;
            return;
        }
        if (!first_writer_sleep) first_writer_sleep = clock.seconds();
        if (other && clock.seconds() - *first_writer_sleep >= 1.0) other.reset();
    });
    ASSERT_TRUE(buy(kRise));
    poll_to_the_end();
    // The hook refers to local variables of this test, so it is taken out before they go out of
    // scope and a later sleep cannot reach them.
    clock.on_sleep({});
    EXPECT_FALSE(other) << "the writer waited for the other game";
    EXPECT_EQ(script_sleeps.load(), 0);
    EXPECT_THAT(events(kRise), ElementsAre("asked to pay", "paid", "added"));
    EXPECT_THAT(marrowick::parse_owned(owned_text()).value(), ElementsAre(kRise));
    EXPECT_EQ(balance(), 500);
}

// A lock that another game keeps past the writer's few seconds ends a paid purchase paid and not
// written as owned, with the way to own it; a free claim, with no money taken, is refused at once.
TEST_F(Purchase, ALockHeldPastThePatienceEndsAPaidRowNotOwnedAndAClaimAtOnce) {
    // Starting from an entry that is already paid skips the payment, so the time measured below is
    // the wait for the lock and nothing else.
    std::ofstream(ledger_path(), std::ios::app)
        << fmt::format("1\t{}\t1a2b0001\t00000000\t500\t1100\tpaid\t\n", game.save_folder);
    const testing_support::LockHeldElsewhere other(game.save_folder + "/marrowick-owned.lock");
    ASSERT_TRUE(other.held());
    double start = clock.seconds();
    ASSERT_TRUE(buy(kRise));
    // The test does not advance the clock itself; these seconds are the sum of the writer's sleeps
    // while buy settles. The lower bound shows that it kept asking, the upper one that it gives up
    // soon after 3 s.
    EXPECT_GE(clock.seconds() - start, 3.0);
    EXPECT_LT(clock.seconds() - start, 3.1) << "a bounded moment";
    EXPECT_EQ(buy_lines().back(),
              "buy: Rise: paid $500 and not written as owned (marrowick-owned.tsv is being written "
              "by another game); `buy 1a2b0001` owns it without paying");
    // "not added" keeps the entry open with its money taken, so a later buy of the key can write
    // the row without charging again, as the log line promises.
    EXPECT_THAT(events(kRise), ElementsAre("paid", "not added"));
    EXPECT_FALSE(std::filesystem::exists(game.save_folder + "/marrowick-owned.tsv"));

    start = clock.seconds();
    // The answer is a success even though the claim fails: the command has returned before the
    // writer tries the lock. The failure arrives with the poll that follows and can be seen only
    // in the log, so a caller must not take this text as proof of ownership.
    EXPECT_EQ(testing_support::show(buy(kCottage)),
              "Cottage: its row in the owned file is being written");
    EXPECT_EQ(clock.seconds(), start) << "a claim does not wait";
    EXPECT_EQ(buy_lines().back(),
              "buy: Cottage not bought: marrowick-owned.tsv is being written by another game");
}

// ---- 4. Refusals, in their order -----------------------------------------------------------

TEST_F(Purchase, Refusals) {
    // Each case breaks one condition and expects one exact text. Beyond the text, a refusal must
    // leave no trace: the ledger is the same to the byte, no money is asked for and no purchase is
    // under way.
    struct Case {
        const char* what;
        std::function<void()> arrange;
        uint32_t key;
        std::string refusal;
    };
    const Case cases[] = {
        {"no such key", [] {}, 0x1a2bffff, "no place 1a2bffff in the catalogue"},
        {"no price", [] {}, kUnpriced, "Unpriced has no price"},
        {"a home owned already", [this] { write_owned("1\t1a2b0001\t5\tRise\n"); }, kRise,
         "Rise is owned already"},
        {"a home written as owned while the owned keys read before are kept",
         [this] {
             // The empty set of owned keys is read and kept before the file changes. The first
             // check works with the kept keys and lets the home through; a later one reads the
             // file afresh and stops it. The two answers differ in wording, "owned already" and
             // "already owned", which shows which check refused.
             ASSERT_TRUE(marrowick::owned_keys());
             write_owned("1\t1a2b0001\t5\tRise\n");
         },
         kRise, "already owned"},
        {"a garage held already",
         [this] {
             // The item lies with the second protagonist while the first plays and would pay. One
             // of them holding it is enough, so the same garage cannot be bought once for each.
             // The item stays there for the cases after this one, which do not buy the garage.
             world.inventories.add(kSecond, {sim::make_guid(77), kLockUpItem, 0, {}, 0, 1});
         },
         kLockUp, "Lock-Up is owned already"},
        {"neither protagonist plays", [this] { world.inventories.played = 0x1234; }, kRise,
         "unknown payer"},
        {"a withdrawn home", [] {}, kWithheld, "home no longer for sale"},
        {"an owned file that does not read",
         [this] {
             // The beginning of the header without the rest and without a line feed. A file that
             // cannot be read fully must stop the purchase: treated as empty, it would make owned
             // homes look unsold.
             std::ofstream(game.save_folder + "/marrowick-owned.tsv") << "# marrowick owned 1";
         },
         kRise, game.save_folder + "/marrowick-owned.tsv: unknown or incomplete owner file"},
        {"the game answers no query", [this] { world.inventories.no_free_slot = true; }, kRise,
         "no query slot was free"},
        {"a furniture payment under way",
         [this] {
             // The spend request is lost, so the furniture payment stays under way when the
             // command comes. The loop does not undo this, which is why the case has to be the
             // last one in the table.
             world.inventories.spend_timing = {0, true};
             marrowick::open_furniture_bill(game.save_folder);
             marrowick::add_furniture_charge(game.save_folder, kRise, "Rise", 100);
             run([] { marrowick::furniture_bill_tick(marrowick::now()); });
             ASSERT_TRUE(marrowick::is_furniture_payment_under_way());
         },
         kRise, "a furniture payment is under way"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(game.save_folder + "/marrowick-owned.tsv");
        marrowick::forget_owned_keys();
        c.arrange();
        // Both values are taken after arrange, because arranging may itself have an effect: the
        // furniture case makes its own spend request there, and that must not be counted against
        // the refused purchase.
        const std::string ledger = read_text(ledger_path());
        const size_t spends = world.inventories.spends.size();
        EXPECT_EQ(testing_support::show(buy(c.key)), "error: " + c.refusal);
        EXPECT_EQ(read_text(ledger_path()), ledger) << "no ledger line";
        EXPECT_EQ(world.inventories.spends.size(), spends) << "no spend request";
        EXPECT_FALSE(marrowick::is_purchase_under_way());
        // Put back for the next case. Left as they were, the unknown payer or the lack of a query
        // slot would answer in place of the refusal that the next case is about.
        world.inventories.played = sim::kFirstProtagonist;
        world.inventories.no_free_slot = false;
    }
    EXPECT_THAT(notices(), IsEmpty()) << "these refusals post nothing";
}

// Each case breaks two checks at once: the earlier one in the command's order is the answer.
TEST_F(Purchase, OfTwoFailingChecksTheEarlierRefuses) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        uint32_t key;
        // A function and not a ready review, because the review reads the world and must do so
        // after arrange has changed it. A nullptr makes it empty, and the loop then buys without a
        // review.
        std::function<PurchaseReview()> review;  // none: no review
        std::string refusal;
    };
    // Copied into the cases that use it, so that a case can break this check together with another
    // one.
    auto unknown_payer = [this] { world.inventories.played = 0x1234; };
    // Appends an entry without an item and at the price of its own listing, 700 for the Withheld
    // home and 500 for Rise. With the prices equal, a changed listing cannot be the reason for the
    // refusal.
    auto entry = [this](std::string_view key, std::string_view event) {
        std::ofstream(ledger_path(), std::ios::app)
            << fmt::format("1\t{}\t{}\t00000000\t{}\t1100\t{}\t\n", game.save_folder, key,
                           key == "3bd46e8b" ? 700 : 500, event);
    };
    // Read together, the cases fix the order: a furniture payment comes before the lookup of the
    // key, price and ownership before the payer, the payer and the ledger before the withdrawn
    // homes, a fresh look at the owned file before the review, the review before an earlier
    // payment, and that before the withdrawn homes. Moving a check in the command changes the
    // answer of at least one case.
    const Case cases[] = {
        {"no price, an unknown payer", unknown_payer, kUnpriced, nullptr, "Unpriced has no price"},
        {"held already, an unknown payer",
         [this, unknown_payer] {
             world.inventories.add(kSecond, {sim::make_guid(77), kLockUpItem, 0, {}, 0, 1});
             unknown_payer();
         },
         kLockUp, nullptr, "Lock-Up is owned already"},
        {"an unknown payer, a withdrawn home", unknown_payer, kWithheld, nullptr, "unknown payer"},
        {"a ledger that does not replay, a withdrawn home",
         [this] { std::ofstream(ledger_path(), std::ios::app) << "cut short"; }, kWithheld, nullptr,
         "unknown or incomplete purchase ledger"},
        {"owned as read afresh, a review that differs",
         [this] {
             ASSERT_TRUE(marrowick::owned_keys());
             write_owned("1\t1a2b0001\t5\tRise\n");
         },
         kRise,
         [this] {
             PurchaseReview review = review_of(kRise);
             review.balance += 1;
             return review;
         },
         "already owned"},
        {"a review that differs, an unconfirmed payment",
         [entry] { entry("1a2b0001", "asked to pay"); }, kRise,
         [this] {
             // The ledger says $500 and the review $400. Without the review check the same entry
             // would give "previous payment unconfirmed", the answer of the next case.
             PurchaseReview review = review_of(kRise);
             review.entry_state = 0;
             review.entry_price = 400;
             return review;
         },
         "details changed since review"},
        {"an unconfirmed payment, a withdrawn home", [entry] { entry("3bd46e8b", "asked to pay"); },
         kWithheld, nullptr, "previous payment unconfirmed, review it on its Marrowick listing"},
        // Last: the furniture payment stays under way.
        {"a furniture payment, no such key",
         [this] {
             world.inventories.spend_timing = {0, true};
             marrowick::open_furniture_bill(game.save_folder);
             marrowick::add_furniture_charge(game.save_folder, kRise, "Rise", 100);
             run([] { marrowick::furniture_bill_tick(marrowick::now()); });
             ASSERT_TRUE(marrowick::is_furniture_payment_under_way());
         },
         0x1a2bffff, nullptr, "a furniture payment is under way"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(ledger_path()) << marrowick::kLedgerHeader << "\n";
        std::filesystem::remove(game.save_folder + "/marrowick-owned.tsv");
        marrowick::forget_owned_keys();
        c.arrange();
        // Made after arrange, so apart from the field changed on purpose it agrees with the world
        // as the command will find it.
        const PurchaseReview review = c.review ? c.review() : PurchaseReview{};
        const size_t spends = world.inventories.spends.size();
        EXPECT_EQ(testing_support::show(buy(c.key, review)), "error: " + c.refusal);
        EXPECT_EQ(world.inventories.spends.size(), spends) << "no spend request";
        world.inventories.played = sim::kFirstProtagonist;
        // The item in the second protagonist's inventory is not covered by the resets of the files
        // at the top of the loop, so it is taken out here.
        std::erase_if(world.inventories.items[kSecond],
                      [](const sim::Item& item) { return item.kind == kLockUpItem; });
    }
}

// The lost spend keeps the first purchase waiting. The Cottage is free and would need nothing from
// the game, yet it is refused too: the rule is one purchase at a time, not one payment at a time.
TEST_F(Purchase, OnePurchaseAtATimeAndOnlyInItsProfile) {
    world.inventories.spend_timing = {0, true};
    ASSERT_TRUE(buy(kRise));
    EXPECT_EQ(testing_support::show(buy(kCottage)), "error: Rise is being bought");
    EXPECT_TRUE(marrowick::is_purchase_under_way());
    auto clear = marrowick::is_purchase_ledger_clear();
    EXPECT_EQ(testing_support::show(clear), "false") << "under way, whatever the file says";
    poll_to_the_end();

    ::setenv(marrowick::pick_data_dir_variable().c_str(), tables.path().c_str(), 1);
    // The variable now names the tables' folder, while the ledger was opened in the save folder.
    // The refusal keeps a purchase from being recorded in one profile and owned in another. The
    // destructor of the fixture removes the variable whatever it names.
    EXPECT_EQ(testing_support::show(buy(kCottage)), "error: settings profile changed");
}

// A review carries what the player was shown. Each case alters one field of a review that
// otherwise fits, so a field that dropped out of the comparison would let its case go ahead. The
// case with the home's kind is the reverse: that field may differ without stopping the purchase.
TEST_F(Purchase, AReviewOnlyGoesAheadOnTheReviewedTerms) {
    struct Case {
        const char* what;
        std::function<void(PurchaseReview&)> change;
        uint32_t key;
        bool goes_ahead;
    };
    const Case cases[] = {
        {"the terms as reviewed", [](PurchaseReview&) {}, kRise, true},
        {"a balance one dollar off", [](PurchaseReview& r) { r.balance += 1; }, kRise, false},
        {"another credit", [](PurchaseReview& r) { r.credit = 1; }, kRise, false},
        {"another payer", [](PurchaseReview& r) { r.payer = kSecond; }, kRise, false},
        {"another price", [](PurchaseReview& r) { r.listing.price = 501; }, kRise, false},
        {"another name", [](PurchaseReview& r) { r.listing.name = "Rise "; }, kRise, false},
        {"another position", [](PurchaseReview& r) { r.listing.z += 0.5f; }, kRise, false},
        {"another x", [](PurchaseReview& r) { r.listing.x += 0.5f; }, kRise, false},
        {"another y", [](PurchaseReview& r) { r.listing.y += 0.5f; }, kRise, false},
        {"another key", [](PurchaseReview& r) { r.listing.key = kCottage; }, kRise, false},
        {"another item", [](PurchaseReview& r) { r.listing.item = 1; }, kLockUp, false},
        {"another source",
         [](PurchaseReview& r) { r.listing.source = marrowick::PropertySource::Home; }, kLockUp,
         false},
        {"a home's kind is not compared", [](PurchaseReview& r) { r.listing.kind += 1; }, kRise,
         true},
        {"an entry that is not there", [](PurchaseReview& r) { r.entry_state = 0; }, kRise, false},
        {"a place is never bought through a review", [](PurchaseReview&) {}, kBoathouse, false},
        {"a garage as reviewed", [](PurchaseReview&) {}, kLockUp, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(ledger_path()) << marrowick::kLedgerHeader << "\n";
        // Taken after the ledger was reset and with the balance of this very case, so the change
        // made on the next line is the sole difference from the real terms.
        PurchaseReview review = review_of(c.key);
        c.change(review);
        auto bought = buy(c.key, review);
        if (c.goes_ahead) {
            EXPECT_TRUE(bought) << bought.error();
            // Only "asked to pay" at this point: buy settles the writes, but the clock has not
            // moved, and the first look at the money is due 0.2 s later.
            EXPECT_THAT(events(c.key), ElementsAre("asked to pay"));
            poll_to_the_end();
            std::filesystem::remove(game.save_folder + "/marrowick-owned.tsv");
            marrowick::forget_owned_keys();  // the file removed by hand is read at once
            // Two purchases of Rise go ahead before the last case and would leave 1000 - 500 - 500
            // = 0 dollars. The garage costs $950, so without this line the last case would be
            // refused for lack of money.
            world.inventories.find(kFirst, checking)->quantity = 1000;
        } else {
            EXPECT_EQ(testing_support::show(bought), "error: details changed since review");
            EXPECT_THAT(events(c.key), IsEmpty()) << "nothing is written to the ledger";
        }
    }
}

// The same comparison for a key that has an earlier entry: state, item and price of the entry must
// all be those in the ledger. A review that shows something else was made before the entry
// changed, and the player has not agreed to what would happen now.
TEST_F(Purchase, AReviewOfAnEarlierPaymentGoesAheadOnlyWithTheEntryAsItIs) {
    struct Case {
        const char* what;
        std::function<void(PurchaseReview&)> change;
        bool goes_ahead;
    };
    const Case cases[] = {
        {"the entry as it is", [](PurchaseReview&) {}, true},
        {"shown as not taken", [](PurchaseReview& r) { r.entry_state = 0; }, false},
        {"shown as no entry", [](PurchaseReview& r) { r.entry_state = 2; }, false},
        {"another item", [](PurchaseReview& r) { r.entry_item = kLockUpItem; }, false},
        {"another price", [](PurchaseReview& r) { r.entry_price = 400; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written anew for each case, since the one that goes ahead adds "added" and closes the
        // entry.
        std::ofstream(ledger_path())
            << fmt::format("{}\n1\t{}\t1a2b0001\t00000000\t500\t1100\tpaid\t\n",
                           marrowick::kLedgerHeader, game.save_folder);
        std::filesystem::remove(game.save_folder + "/marrowick-owned.tsv");
        marrowick::forget_owned_keys();
        PurchaseReview review = review_of(kRise);
        // These three values describe the entry above exactly: its money taken, no item, $500.
        // Each refused case then bends one of them.
        review.entry_state = 1;
        review.entry_item = 0;
        review.entry_price = 500;
        c.change(review);
        auto bought = buy(kRise, review);
        if (c.goes_ahead) {
            EXPECT_THAT(testing_support::show(bought),
                        ::testing::StartsWith("Rise was paid for before: "));
            EXPECT_THAT(events(kRise), ElementsAre("paid", "added"));
        } else {
            EXPECT_EQ(testing_support::show(bought), "error: details changed since review");
            EXPECT_THAT(events(kRise), ElementsAre("paid"));
        }
    }
    EXPECT_THAT(world.inventories.spends, IsEmpty());
}

// ---- 5. The earlier payment and the player's answer ----------------------------------------

TEST_F(Purchase, AnEarlierPaymentIsSettledByItsStateAndTheAnswer) {
    // Two texts for two situations. This one sends the player to the listing to answer for a
    // payment in doubt; the other says that the purchase is blocked, for an answer that fits no
    // entry or a paid entry that no longer matches its listing.
    const std::string review_it =
        "PaymentUnconfirmed 1a2b0001: Rise / Review this payment on its Marrowick listing in the "
        "pause menu.";
    const std::string blocked =
        "PaymentUnconfirmed 1a2b0001: Rise / Purchase blocked. Check marrowick.log before "
        "retrying.";
    // The table crosses the state of the entry with the answer given. The answer counts only for
    // an entry at "asked to pay"; with no entry, or with the money known to be taken, it is
    // refused as having nothing to answer.
    struct Case {
        const char* what;
        std::string event;  // the entry's last line, "" for none
        uint32_t price;     // the entry's price (the listing's is 500)
        ReviewAnswer answer;
        std::string bought;
        std::string notice;
        std::string item = "00000000";  // the entry's item (the listing has none)
    };
    // Item and price matter when the money counts as taken, since the listing is then handed over
    // for that payment. For the answer "not taken" they do not: the entry at $400 is simply
    // closed, although the listing costs $500.
    const Case cases[] = {
        {"no entry, an answer", "", 500, ReviewAnswer::Taken,
         "error: no unconfirmed payment to answer", blocked},
        {"money taken, an answer", "paid", 500, ReviewAnswer::NotTaken,
         "error: no unconfirmed payment to answer", blocked},
        {"money taken, another price", "paid", 400, ReviewAnswer::None,
         "error: paid listing changed, restore the original version", blocked},
        {"money taken, another item at the same price", "paid", 500, ReviewAnswer::None,
         "error: paid listing changed, restore the original version", blocked, "242f09fb"},
        {"money not taken, no answer", "asked to pay", 500, ReviewAnswer::None,
         "error: previous payment unconfirmed, review it on its Marrowick listing", review_it},
        {"money not taken, seen taken at another price", "asked to pay", 400, ReviewAnswer::Taken,
         "error: paid listing changed, restore the original version", review_it},
        {"money not taken, seen taken, another item at the same price", "asked to pay", 500,
         ReviewAnswer::Taken, "error: paid listing changed, restore the original version",
         review_it, "242f09fb"},
        {"money not taken, seen not taken", "asked to pay", 400, ReviewAnswer::NotTaken,
         "Rise: the player saw the unconfirmed payment not taken", ""},
        {"money not taken, seen taken", "asked to pay", 500, ReviewAnswer::Taken,
         "Rise: the player saw the unconfirmed payment taken; its line is being written",
         "Purchased 1a2b0001: Rise / Approach the door to enter your new home."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string ledger = fmt::format("{}\n", marrowick::kLedgerHeader);
        if (!c.event.empty()) {
            ledger += fmt::format("1\t{}\t1a2b0001\t{}\t{}\t1100\t{}\t\n", game.save_folder, c.item,
                                  c.price, c.event);
        }
        std::ofstream(ledger_path()) << ledger;
        std::filesystem::remove(game.save_folder + "/marrowick-owned.tsv");
        marrowick::forget_owned_keys();
        marrowick::notice_queue().notices.clear();
        // For the answer "taken" the command returns while its line is still being written. The
        // settling in buy then goes through the rest, from the "paid" line to the owned row, and
        // so the notice of the finished purchase is already there on the next line.
        EXPECT_EQ(testing_support::show(buy(kRise, {}, c.answer)), c.bought);
        EXPECT_EQ(notices(), c.notice.empty() ? std::vector<std::string>{}
                                              : std::vector<std::string>{c.notice});
        EXPECT_THAT(world.inventories.spends, IsEmpty()) << "no money moves";
    }
    // The answer "taken" was written, and then the home as paid before.
    EXPECT_THAT(buy_lines(),
                ::testing::IsSupersetOf(std::vector<std::string>{
                    "buy: Rise: the player saw the unconfirmed payment taken",
                    "buy: Rise was paid for before: its row in the owned file is being written",
                    "buy: Rise is owned, bought for $500 (written in " + game.save_folder +
                        "/marrowick-owned.tsv); a save is asked for"}));
    // The answer "not taken" closed the entry: the next purchase charges the full price.
    std::ofstream(ledger_path()) << fmt::format(
        "{}\n1\t{}\t1a2b0001\t00000000\t500\t1100\tasked to pay\t\n", marrowick::kLedgerHeader,
        game.save_folder);
    std::filesystem::remove(game.save_folder + "/marrowick-owned.tsv");
    marrowick::forget_owned_keys();  // the file removed by hand is read at once
    // This buy records the answer and buys nothing. The one after it finds no open entry and is an
    // ordinary purchase, so the ledger shows "not paid" and then a full new run, and the $500
    // leave checking once.
    ASSERT_TRUE(buy(kRise, {}, ReviewAnswer::NotTaken));
    ASSERT_TRUE(buy(kRise));
    poll_to_the_end();
    EXPECT_THAT(events(kRise),
                ElementsAre("asked to pay", "not paid", "asked to pay", "paid", "added"));
    EXPECT_EQ(balance(), 500);
}

// ---- 6. The ledger before the game ---------------------------------------------------------

// The "asked to pay" line is written on the writer's thread; the game is asked at the first
// poll after the writer answered, however many ticks that takes, and the purchase is under way
// all along.
TEST_F(Purchase, TheGameIsAskedToPayOnlyOnceTheWriterHasTheLine) {
    std::mutex mutex;
    std::condition_variable changed;
    bool go_on = false;
    // A write before the purchase's that holds the writer until the test lets it go.
    const uint64_t held = marrowick::hand_to_writer([&]() -> marrowick::Status {
        std::unique_lock lock(mutex);
        // The condition is tested before the first wait and after each waking, so it does not
        // matter whether the flag is set before the writer gets here, and a waking without cause
        // does not let the write through.
        changed.wait(lock, [&] { return go_on; });
        return {};
    });
    // The command is called directly and not through buy: that helper waits for the writer, which
    // is stopped until this same thread sets the flag, and the test would hang.
    marrowick::Result<std::string> bought = marrowick::fail("not run");
    run([&] { bought = marrowick::buy_listing(kRise, {}, ReviewAnswer::None); });
    ASSERT_TRUE(bought) << bought.error();
    // Five ticks of 0.2 s make a full second in which looks at the money would be due. None of
    // them may ask the game for money while the line is still unwritten.
    for (int tick = 0; tick < 5; ++tick) {
        clock.advance(std::chrono::milliseconds(200));
        run([] { marrowick::poll_purchase(); });
        EXPECT_THAT(world.inventories.spends, IsEmpty()) << "tick " << tick;
        EXPECT_TRUE(marrowick::is_purchase_under_way());
    }
    EXPECT_THAT(events(kRise), IsEmpty()) << "the line is not written yet";
    {
        std::lock_guard lock(mutex);
        go_on = true;
    }
    changed.notify_all();
    marrowick::wait_for_writer();
    ASSERT_TRUE(marrowick::take_written(held));
    EXPECT_THAT(events(kRise), ElementsAre("asked to pay"));
    EXPECT_THAT(world.inventories.spends, IsEmpty()) << "the answer waits for the poll";
    // One poll without any advance of the clock is enough: it takes the writer's answer and makes
    // the request in the same step. The time for the payment can therefore start at the request
    // and not at the command.
    run([] { marrowick::poll_purchase(); });
    EXPECT_EQ(world.inventories.spends.size(), 1u);
    poll_to_the_end();
    EXPECT_THAT(events(kRise), ElementsAre("asked to pay", "paid", "added"));
    EXPECT_EQ(balance(), 500);
}

// Goes through three ways in which a payment can stop at its start: the line cannot be written,
// the line is written and the game turns the request down, and the ledger itself no longer
// replays. In none of them is money taken.
TEST_F(Purchase, NoRequestReachesTheGameWithoutItsLedgerLine) {
    const std::string stopped =
        "PaymentUnconfirmed 1a2b0001: Rise / Check your balance. The guide covers a stopped "
        "purchase.";
    // Fails the writing step alone, with the error of a full disk; 0 lets a step pass. The steps
    // other than writing still work, and so the beginning of the line can be cut back out of the
    // file.
    class FullDisk : public marrowick::WriteFaults {
        int fault_at(marrowick::WriteStep step, const std::string&) override {
            return step == marrowick::WriteStep::Write ? ENOSPC : 0;
        }
    } full;
    marrowick::replace_write_faults(&full);
    // The line is written on the writer's thread: the purchase learns of the failure at the poll
    // after, before anything is asked of the game.
    EXPECT_THAT(testing_support::show(buy(kRise)), ::testing::StartsWith("buying Rise"));
    // buy has settled by now, so the writer has met the fault before it is removed. It also has to
    // go before the local object it points to does.
    marrowick::replace_write_faults(nullptr);
    EXPECT_EQ(buy_lines().back(),
              "buy: Rise not bought: cannot save payment history: No space left on device");
    EXPECT_FALSE(marrowick::is_purchase_under_way());
    EXPECT_THAT(world.inventories.spends, IsEmpty());
    EXPECT_THAT(events(kRise), IsEmpty()) << "the half line was cut back";
    EXPECT_THAT(notices(), ElementsAre(stopped));

    // The game refuses the spend: the line is there, the money is not taken.
    marrowick::notice_queue().notices.clear();
    // The line reaches the file before the request is made, so a refusal by the game leaves an
    // open entry. The player is asked about it later, although in this case no money was taken;
    // the other order could lose the record of money that was.
    world.inventories.refuse_spend = true;
    EXPECT_THAT(testing_support::show(buy(kRise)), ::testing::StartsWith("buying Rise"));
    EXPECT_EQ(buy_lines().back(),
              "buy: Rise: the payment was not asked for: the game refused the spend request");
    EXPECT_THAT(events(kRise), ElementsAre("asked to pay"));
    EXPECT_THAT(notices(), ElementsAre(stopped));
    EXPECT_FALSE(marrowick::is_purchase_under_way());

    // A ledger that no longer replays blocks every purchase.
    marrowick::notice_queue().notices.clear();
    // The text has no line feed and is not a valid line, and this spoils the ledger as a whole.
    // The Cottage has no entry and costs nothing, yet it is refused as well, since a ledger that
    // cannot be replayed says nothing reliable about any key.
    std::ofstream(ledger_path(), std::ios::app) << "cut short";
    EXPECT_EQ(testing_support::show(buy(kCottage)), "error: unknown or incomplete purchase ledger");
    EXPECT_THAT(notices(), ElementsAre("PaymentUnconfirmed 1a2b0002: Cottage / Purchase blocked. "
                                       "Check marrowick.log before retrying."));
    EXPECT_FALSE(std::filesystem::exists(game.save_folder + "/marrowick-owned.tsv"));
}

// ---- 7. The poll's pace and its waits ------------------------------------------------------

TEST_F(Purchase, ThePollLooksEveryFifthOfASecondAndIsIdleWithoutAPurchase) {
    // The calls made during set-up are cleared, so an idle poll that asked the game for anything
    // would show in the list.
    natives().clear_calls();
    for (int tick = 0; tick < 5; ++tick)
        poll();
    EXPECT_THAT(called(), IsEmpty()) << "nothing under way: no native";

    world.inventories.spend_timing = {0, true};
    ASSERT_TRUE(buy(kRise));
    // Counted from after the command, which opens queries of its own to read the funds. Ten ticks
    // of 50 ms make 500 ms; with a look due each 200 ms, the difference must be 2 and not 10.
    const uint32_t queries = world.inventories.queries_opened;
    for (int tick = 0; tick < 10; ++tick) {
        clock.advance(std::chrono::milliseconds(50));
        poll();
    }
    // Half a second: looks at 0.2 and 0.4 s, one money query each.
    EXPECT_EQ(world.inventories.queries_opened - queries, 2u);
}

TEST_F(Purchase, AFailedLookIsWaitedOutUntilTheDeadline) {
    world.inventories.spend_timing = {0, true};
    ASSERT_TRUE(buy(kRise));
    // No query can be opened, so each look fails without an answer about the money. That is
    // neither a payment nor a refusal, and the five looks of this first second must leave the
    // purchase waiting.
    world.inventories.no_free_slot = true;
    for (int look = 0; look < 5; ++look)
        poll_after(std::chrono::milliseconds(200));
    EXPECT_TRUE(marrowick::is_purchase_under_way()) << "the game may answer at the next look";
    world.inventories.no_free_slot = false;
    // The test takes the money by hand because the spend request was lost. The next look gets a
    // query slot, sees the fall from $1000 to $500 and finishes the purchase.
    world.inventories.find(kFirst, checking)->quantity -= 500;
    poll_after(std::chrono::milliseconds(200));
    EXPECT_THAT(events(kRise), ElementsAre("asked to pay", "paid", "added"));

    // At the deadline the failure is the purchase's end.
    write_owned("");
    marrowick::forget_owned_keys();
    std::ofstream(ledger_path()) << marrowick::kLedgerHeader << "\n";
    // The first purchase left $500, exactly the price, so the second can start without a new
    // balance. This time the query slots stay away to the end, and the reason given with the
    // time-out is the failed look, not the amounts.
    ASSERT_TRUE(buy(kRise));
    world.inventories.no_free_slot = true;
    poll_to_the_end();
    world.inventories.no_free_slot = false;
    EXPECT_EQ(buy_lines().back(), "buy: Rise: confirmation timed out (no query slot was free)");
    EXPECT_THAT(events(kRise), ElementsAre("asked to pay"));
}

// Each wait lasts 10 s from its own request: the look at that moment is the last one.
TEST_F(Purchase, EachWaitEndsAtTheLookTenSecondsAfterItsRequest) {
    // The numbers follow from the 10 s wait. Looks 0.2 s apart reach 10 s at look 50. For the
    // garage the money is seen at look 20, at 4 s; its item is asked for then and waited for until
    // 14 s, which is look 70. At 0.7 s apart, look 14 is at 9.8 s and look 15 at 10.5 s, so 15 is
    // the last.
    struct Case {
        const char* what;
        uint32_t key;
        int paid_at_look;  // the look at which the money is seen taken; 0 never
        int last_look;
        std::vector<std::string> ledger;
        // 700 ms stays below the one second from which a gap counts as a stall, so the whole gap
        // is counted and the wait is not made longer.
        int apart_ms = 200;  // between the looks
    };
    const Case cases[] = {
        {"the money never falls", kRise, 0, 50, {"asked to pay"}},
        {"the item is asked for at 4 s and never arrives",
         kLockUp,
         20,
         70,
         {"asked to pay", "paid", "asked to add", "not added"}},
        {"looks half a second late still count", kRise, 0, 15, {"asked to pay"}, 700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(ledger_path()) << marrowick::kLedgerHeader << "\n";
        world.inventories.find(kFirst, checking)->quantity = 1000;
        // Both kinds of request are lost, so the money falls only where the test takes it, and the
        // item never comes.
        world.inventories.spend_timing = {0, true};
        world.inventories.add_timing = {0, true};
        ASSERT_TRUE(buy(c.key));
        int look = 0;
        // The limit of 100 is above the highest expected look, 70. A wait that never ended would
        // stop there and fail the comparison, and would not hang the test.
        while (marrowick::is_purchase_under_way() && look < 100) {
            ++look;
            // $950 is the garage's price, the one case that names a look for the payment. The fall
            // is made before the poll, so this same look sees it.
            if (look == c.paid_at_look) world.inventories.find(kFirst, checking)->quantity -= 950;
            poll_after(std::chrono::milliseconds(c.apart_ms));
        }
        EXPECT_EQ(look, c.last_look);
        EXPECT_EQ(events(c.key), c.ledger);
    }
}

// A gap of 12 s is longer than the whole 10 s wait. If it were counted, the purchase would end at
// the first look after the stall, before the game had a chance to answer; both the wait for the
// money and the wait for the item are tried.
TEST_F(Purchase, AStalledTickMakesTheWaitLongerByTheStall) {
    struct Case {
        const char* what;
        uint32_t key;
        std::function<void()> game_confirms;  // what the game does during the stall
        std::vector<std::string> ledger;
    };
    const Case cases[] = {
        {"the money falls after a stall of 12 s",
         kRise,
         [this] { world.inventories.find(kFirst, checking)->quantity -= 500; },
         {"asked to pay", "paid", "added"}},
        {"the item arrives after a stall of 12 s",
         kLockUp,
         [this] { give_item(kLockUpItem); },
         {"asked to pay", "paid", "asked to add", "added"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(ledger_path()) << marrowick::kLedgerHeader << "\n";
        world.inventories.find(kFirst, checking)->quantity = 1000;
        // The spend is carried out at once for the garage: its wait is the item's.
        world.inventories.spend_timing = {0, c.key == kRise};
        world.inventories.add_timing = {0, true};
        ASSERT_TRUE(buy(c.key));
        // This first look brings the garage past its payment, so it stands in the wait for its
        // item when the stall comes. Rise is still waiting for its money, because its spend
        // request was lost.
        poll_after(std::chrono::milliseconds(200));
        // The game stood still for 12 s (a loading screen): the tick did not run.
        poll_after(std::chrono::seconds(12));
        EXPECT_TRUE(marrowick::is_purchase_under_way()) << "the stall is not counted";
        c.game_confirms();
        poll_after(std::chrono::milliseconds(200));
        EXPECT_FALSE(marrowick::is_purchase_under_way());
        EXPECT_EQ(events(c.key), c.ledger);
    }
    // The queue is not cleared between the cases, so both notices are here in the order of the
    // cases, and neither stall has left a notice about an unconfirmed payment.
    EXPECT_THAT(notices(), ElementsAre("Purchased 1a2b0001: Rise / Approach the door to enter "
                                       "your new home.",
                                       "Purchased 1a2b0003: Lock-Up / Approach the door to enter "
                                       "your new home."));
}

// ---- 8. The entries of held items after a restart ------------------------------------------

TEST_F(Purchase, TheFirstPollAfterStartUpClosesTheEntriesWhoseItemIsHeld) {
    // Writes one line for this save folder at a fixed $950. The price has no part in the result:
    // these entries are judged by their item and by whether the money is known to be taken.
    auto line = [this](std::string_view key, std::string_view item, std::string_view event) {
        return fmt::format("1\t{}\t{}\t{}\t950\t1100\t{}\t\n", game.save_folder, key, item, event);
    };
    std::ofstream(ledger_path(), std::ios::app)
        << line("1a2b0003", "242f09fb", "asked to add")  // held: complete
        << line("1a2b0005", "6e21c4b7", "not added")     // not held: the next purchase adds it
        << line("1a2b0009", "0000abcd", "asked to pay")  // held, its money not known taken
        << line("1a2b0001", "00000000", "paid");         // a home: the owned file decides
    // Both items are held, and one of them belongs to an entry at "asked to pay". Only the other
    // entry may be closed; to close this one would drop a payment that is still in doubt.
    give_item(kLockUpItem);
    give_item(0xabcd);
    natives().clear_calls();
    poll();
    EXPECT_THAT(called(), IsEmpty()) << "nothing asked before start-up asks";

    // This call only notes that the look is wanted; the poll after it does the work in a tick,
    // where the game's natives can be asked.
    marrowick::close_entries_of_held_items_at_first_poll();
    poll();
    const marrowick::UnfinishedPurchases entries = marrowick::read_purchase_ledger().value();
    std::vector<uint32_t> open;
    for (const auto& [key, entry] : entries)
        open.push_back(key);
    // Three entries stay open, each for its own reason: a home is not owned by an item, the
    // Boathouse's item is not held, and the last one's payment is unconfirmed.
    EXPECT_THAT(open, ElementsAre(kRise, kBoathouse, 0x1a2b0009u));
    EXPECT_THAT(events(kLockUp), ElementsAre("asked to add", "added"));
    EXPECT_THAT(buy_lines(), ElementsAre("buy: 1a2b0003: its item 242f09fb is held, so its "
                                         "purchase is recorded as complete"));
    // Looked at once.
    natives().clear_calls();
    // Two seconds are longer than the one second after which a failed look is repeated, so a look
    // that had wrongly been kept for a retry would show up as a native call here.
    clock.advance(std::chrono::seconds(2));
    poll();
    EXPECT_THAT(called(), IsEmpty());
}

TEST_F(Purchase, ALedgerThatCannotBeReadAtTheFirstPollIsReadAgainASecondLater) {
    std::ofstream(ledger_path(), std::ios::app)
        << fmt::format("1\t{}\t1a2b0003\t242f09fb\t950\t1100\tasked to add\t\n", game.save_folder);
    give_item(kLockUpItem);
    // The ledger is moved aside and a directory takes its name, so the path exists but cannot be
    // read as a file. The file then comes back unchanged, which stands for a trouble that passes.
    const std::string away = ledger_path() + ".away";
    std::filesystem::rename(ledger_path(), away);
    std::filesystem::create_directory(ledger_path());
    marrowick::close_entries_of_held_items_at_first_poll();
    // Two polls in the same instant: the second falls inside the one second of waiting and must
    // neither read nor log again, as the count of one line at the end shows.
    poll();
    poll();
    std::filesystem::remove(ledger_path());
    std::filesystem::rename(away, ledger_path());
    poll();
    EXPECT_THAT(events(kLockUp), ElementsAre("asked to add")) << "not read again at once";
    // Exactly the second of waiting. The file was readable at the poll before this too, so it is
    // the passing of time that brings the new look.
    clock.advance(std::chrono::seconds(1));
    poll();
    EXPECT_THAT(events(kLockUp), ElementsAre("asked to add", "added"));
    const std::vector<std::string> lines = buy_lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.starts_with(
                                    "buy: the items of unfinished purchases are not looked at");
                            }),
              1);
}

// Breaks the native that tells whether an item is held, before the test body runs. The rest of the
// fixture stays as it is, so the ledger can be read and the look fails at the question itself.
class PurchaseWithoutTheItemQuestion : public Purchase {
protected:
    PurchaseWithoutTheItemQuestion() { break_native(marrowick::kItemHeldNative); }
};

TEST_F(PurchaseWithoutTheItemQuestion, AFailedLookIsAskedAgainASecondLaterAndLoggedOnce) {
    std::ofstream(ledger_path(), std::ios::app)
        << fmt::format("1\t{}\t1a2b0003\t242f09fb\t950\t1100\tnot added\t\n", game.save_folder);
    marrowick::close_entries_of_held_items_at_first_poll();
    // Each look asks for both protagonists' inventories before the question that fails.
    auto looks = [this] { return natives().calls_of(marrowick::kInventoryOfNative).size() / 2; };
    poll();
    EXPECT_EQ(looks(), 1u);
    // Four polls reach 0.8 s, and the fifth, after this loop, reaches 1.0 s. The look is therefore
    // repeated at the first poll that is a full second after the failure.
    for (int tick = 0; tick < 4; ++tick)
        poll_after(std::chrono::milliseconds(200));
    EXPECT_EQ(looks(), 1u) << "not again within the second";
    poll_after(std::chrono::milliseconds(200));
    EXPECT_EQ(looks(), 2u);
    // Two looks have failed by now and there is one line: the same failure is not logged at each
    // try, which would otherwise fill the log with a line a second.
    EXPECT_THAT(buy_lines(),
                ElementsAre("buy: the items of unfinished purchases are asked again: " +
                            testing_support::broken_text(3, 1)));
    // A look that failed says nothing about the item, so the entry must still be open for the next
    // try.
    EXPECT_EQ(marrowick::read_purchase_ledger().value().size(), 1u);
}

// ---- 9. A save set that the ledger cannot write --------------------------------------------

// A character in the folder's name, and the same as the refusal writes it.
struct OddCharacter {
    // Used as the name of the test case, so it has to be made of letters, digits and underscores;
    // raw could not serve, being a tab or a line feed.
    std::string name;
    std::string raw;
    std::string written;
};

// The test library finds this function by its name and the argument's type and prints the
// parameter with it. Without it the library would fall back to a dump of the object's bytes.
void PrintTo(const OddCharacter& odd, std::ostream* out) {
    *out << odd.name;
}

// Purchase is already a test class, so the parameter comes from the interface alone; TestWithParam
// would bring in a second test base.
class PurchaseInAnOddFolder : public Purchase, public ::testing::WithParamInterface<OddCharacter> {
protected:
    // The base constructor has run by now and has pointed the variable at the usual save folder;
    // this one points it at the odd folder afterwards. The base destructor removes the variable in
    // both cases.
    PurchaseInAnOddFolder() : odd_folder(odd.path() + "/save" + GetParam().raw + "one") {
        std::filesystem::create_directories(odd_folder);
        ::setenv(marrowick::pick_data_dir_variable().c_str(), odd_folder.c_str(), 1);
    }
    // Replaces the base's SetUp without calling it, as that one would open the ledger in the usual
    // save folder and the command would then work on another save set than the one tested. Opening
    // the ledger must succeed even here: the refusal comes with the purchase.
    void SetUp() override {
        ASSERT_TRUE(marrowick::load_settings());
        ASSERT_TRUE(marrowick::load_catalogue(tables.path(), tables.path()));
        ASSERT_TRUE(marrowick::open_purchase_ledger(odd_folder));
        marrowick::set_ledger_path(odd_folder);
    }

    // Has to stay declared before odd_folder, whose initial value is made from its path: members
    // are initialised in the order of their declaration.
    TempDir odd;
    std::string odd_folder;
};

TEST_P(PurchaseInAnOddFolder, EveryPurchaseIsRefusedUpFrontNamingTheFolder) {
    const std::string ledger = read_text(odd_folder + "/marrowick-ledger.tsv");
    // A paid home, a free home and a garage. The free one is refused as well, because its claim
    // also writes a ledger line, and the folder is a field of that line: a tab in it would add a
    // field, and a line feed would break the line in two.
    for (uint32_t key : {kRise, kCottage, kLockUp}) {
        EXPECT_EQ(testing_support::show(buy(key)),
                  "error: the payment ledger cannot record the folder \"" + odd.path() + "/save" +
                      GetParam().written + "one\" of this save set: it holds a tab or a line feed");
    }
    EXPECT_THAT(world.inventories.spends, IsEmpty());
    // The refusal comes before any write, so the ledger still has exactly the text that opening it
    // gave.
    EXPECT_EQ(read_text(odd_folder + "/marrowick-ledger.tsv"), ledger);
    EXPECT_FALSE(std::filesystem::exists(odd_folder + "/marrowick-owned.tsv"));
    EXPECT_FALSE(marrowick::is_purchase_under_way());
}

INSTANTIATE_TEST_SUITE_P(TabOrLineFeed, PurchaseInAnOddFolder,
                         ::testing::Values(OddCharacter{"tab", "\t", "\\t"},
                                           OddCharacter{"line_feed", "\n", "\\n"}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
