// A purchase cut short by the game's death: a game process with the real library loaded into
// the doubles buys a home from checking and is killed with SIGKILL at one step of the purchase;
// started again, the player buys the home again. The kill lands on the writer thread too, after
// a line is on the disk and before the purchase hears of it. At the kill and after the restart
// the ledger, the owned file and the money agree: no money is lost without the home, no home is
// owned without its payment line, the ledger always replays, and the player is asked about the
// payment only where the ledger cannot tell whether it was taken.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/child_run.hpp"
#include "support/temp_dir.hpp"

namespace {

using ::testing::ElementsAreArray;
using testing_support::read_text;

constexpr int64_t kMoney = 1000000;
constexpr int64_t kPrice = 385000;  // 14 Larkspur Rise in data/listings.tsv
const std::string kHeader =
    "# marrowick ledger 2: time, save set, key, item, price, paying inventory, event, "
    "transaction\n";

using testing_support::ChildRun;

ChildRun run_child(const std::vector<std::string>& arguments) {
    return testing_support::run_child(MARROWICK_PURCHASE_CHILD, arguments);
}

// The events of the home's ledger lines, after checking that the file replays as a whole: its
// header, eight fields a line, a line feed at the end.
std::vector<std::string> ledger_events(const std::string& path) {
    std::vector<std::string> events;
    if (!std::filesystem::exists(path)) return events;  // the next start writes it whole
    const std::string text = read_text(path);
    EXPECT_TRUE(text.starts_with(kHeader) && text.ends_with("\n")) << text;
    size_t at = kHeader.size();
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        std::vector<std::string> fields;
        size_t start = at;
        for (size_t tab; (tab = text.find('\t', start)) < end; start = tab + 1)
            fields.push_back(text.substr(start, tab - start));
        fields.push_back(text.substr(start, end - start));
        EXPECT_EQ(fields.size(), 8u) << text.substr(at, end - at);
        if (fields.size() == 8 && fields[2] == "1a2b0001") events.push_back(fields[6]);
        at = end + 1;
    }
    return events;
}

int owned_rows(const std::string& save_folder) {
    const std::string path = save_folder + "/marrowick-owned.tsv";
    if (!std::filesystem::exists(path)) return 0;
    const std::string text = read_text(path);
    int rows = 0;
    for (size_t at = text.find("\t1a2b0001\t"); at != std::string::npos;
         at = text.find("\t1a2b0001\t", at + 1))
        ++rows;
    return rows;
}

struct Step {
    const char* name;  // where the game process is killed
    int64_t money;     // what the game keeps at the kill
    int owned;         // the home's rows in the owned file at the kill
    std::vector<std::string> ledger;
    std::string next_purchase;  // the restarted game's first purchase answers this
};

void PrintTo(const Step& step, std::ostream* out) {
    *out << step.name;
}

class PurchaseCrash : public ::testing::TestWithParam<Step> {};

const std::string kPaidBefore = "result: 14 Larkspur Rise was paid for before";
const std::string kReview =
    "result: error: previous payment unconfirmed, review it on its Marrowick listing";
const std::string kOwned = "result: error: 14 Larkspur Rise is owned already";
const std::string kOrdinary = "result: buying 14 Larkspur Rise (0 m) for $385000";
const int64_t kPaid = kMoney - kPrice;

TEST_P(PurchaseCrash, TheLedgerTheOwnedFileAndTheMoneyAgree) {
    const Step& step = GetParam();
    testing_support::TempDir root;
    const std::string mods = root.mkdir("mods");
    const std::string save = root.path() + "/profile";
    std::filesystem::copy(MARROWICK_SOURCE_DIR "/data", mods,
                          std::filesystem::copy_options::recursive);
    const std::string money = root.write("money", std::to_string(kMoney) + "\n");

    const ChildRun killed = run_child({mods, save, money, "buy", step.name});
    ASSERT_TRUE(WIFSIGNALED(killed.status) && WTERMSIG(killed.status) == SIGKILL)
        << "status " << killed.status << ": " << killed.output;
    // Every flush and rename of the purchase is made off the game's script thread.
    EXPECT_THAT(killed.output, ::testing::Not(::testing::HasSubstr("on the script thread")));

    // What the dead game left.
    const int64_t kept = std::stoll(read_text(money));
    const std::vector<std::string> events = ledger_events(save + "/marrowick-ledger.tsv");
    EXPECT_EQ(kept, step.money);
    EXPECT_EQ(owned_rows(save), step.owned);
    EXPECT_THAT(events, ElementsAreArray(step.ledger));
    // No home without its payment line; no money taken without an open entry or the home.
    if (owned_rows(save) > 0) {
        EXPECT_EQ(kept, kPaid);
        EXPECT_THAT(events, ::testing::Contains("paid"));
    }
    if (kept == kPaid && owned_rows(save) == 0) {
        ASSERT_FALSE(events.empty());
        EXPECT_TRUE(events.back() == "asked to pay" || events.back() == "paid") << events.back();
    }

    // The player starts the game again and buys the home once more.
    const ChildRun restarted = run_child({mods, save, money, "finish", std::to_string(kMoney)});
    ASSERT_TRUE(WIFEXITED(restarted.status) && WEXITSTATUS(restarted.status) == 0)
        << "status " << restarted.status << ": " << restarted.output;
    EXPECT_TRUE(restarted.output.starts_with(step.next_purchase)) << restarted.output;
    EXPECT_THAT(restarted.output, ::testing::Not(::testing::HasSubstr("on the script thread")));
    EXPECT_EQ(std::stoll(read_text(money)), kPaid) << "paid once";
    EXPECT_EQ(owned_rows(save), 1);
    const std::vector<std::string> after = ledger_events(save + "/marrowick-ledger.tsv");
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.back(), "added") << "nothing is left open";
    EXPECT_THAT(read_text(mods + "/marrowick.log"),
                ::testing::Not(::testing::HasSubstr("Marrowick stopped")));
}

INSTANTIATE_TEST_SUITE_P(
    AtEachStep, PurchaseCrash,
    ::testing::Values(
        Step{"ledger header written", kMoney, 0, {}, kOrdinary},
        Step{"ledger line 1",
             kMoney,
             0,
             {"asked to pay"},
             kReview + "\nreview: the money was not taken"},
        // The writer is killed after the line is on the disk and before it reports it: the
        // game was never asked to pay.
        Step{"ledger line 1 unreported",
             kMoney,
             0,
             {"asked to pay"},
             kReview + "\nreview: the money was not taken"},
        Step{"spend asked",
             kMoney,
             0,
             {"asked to pay"},
             kReview + "\nreview: the money was not taken"},
        Step{"money taken", kPaid, 0, {"asked to pay"}, kReview + "\nreview: the money was taken"},
        Step{"ledger line 2", kPaid, 0, {"asked to pay", "paid"}, kPaidBefore},
        Step{"owned file written", kPaid, 0, {"asked to pay", "paid"}, kPaidBefore},
        Step{"owned file in place", kPaid, 1, {"asked to pay", "paid"}, kOwned},
        Step{"ledger line 3", kPaid, 1, {"asked to pay", "paid", "added"}, kOwned},
        Step{"save asked", kPaid, 1, {"asked to pay", "paid", "added"}, kOwned}),
    [](const ::testing::TestParamInfo<Step>& info) {
        return testing_support::name_of_step(info.param.name);
    });

}  // namespace
