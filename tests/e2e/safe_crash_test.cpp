// A move of cash cut short by the game's death: a game process with the real library loaded into
// the doubles deposits cash at the safe of 14 Larkspur Rise and is killed with SIGKILL at one
// step of the move. Nothing of the move is kept by the library; what survives is the game's own
// wallet and Keys stash, which the game process keeps in its money file whenever it moves cash.
// At the kill they hold either the balances before the move or the move made once, never a
// second move and never cash lost; started again, the library hands the game no move of its own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "support/child_run.hpp"
#include "support/temp_dir.hpp"

namespace {

using testing_support::ChildRun;

constexpr int64_t kWallet = 500;
constexpr int64_t kStash = 200;

ChildRun run_child(const std::vector<std::string>& arguments) {
    return testing_support::run_child(MARROWICK_PURCHASE_CHILD, arguments);
}

std::pair<int64_t, int64_t> read_cash(const std::string& path) {
    std::ifstream in(path);
    int64_t wallet = -1, stash = -1;
    in >> wallet >> stash;
    return {wallet, stash};
}

struct Step {
    const char* name;  // where the game process is killed
    bool moved;        // whether the game had moved the cash by then
};

void PrintTo(const Step& step, std::ostream* out) {
    *out << step.name;
}

class SafeCrash : public ::testing::TestWithParam<Step> {};

TEST_P(SafeCrash, TheCashIsMovedAtMostOnceAndNoMoveFollowsTheRestart) {
    const Step& step = GetParam();
    testing_support::TempDir root;
    const std::string mods = root.mkdir("mods");
    const std::string save = root.mkdir("profile");
    std::filesystem::copy(MARROWICK_SOURCE_DIR "/data", mods,
                          std::filesystem::copy_options::recursive);
    root.write("profile/marrowick-owned.tsv",
               "# marrowick owned 1: time, key, price, name\n"
               "1767225600\t1a2b0001\t250000\t14 Larkspur Rise\n");
    const std::string money =
        root.write("money", std::to_string(kWallet) + " " + std::to_string(kStash) + "\n");

    const ChildRun killed = run_child({mods, save, money, "safe", step.name});
    ASSERT_TRUE(WIFSIGNALED(killed.status) && WTERMSIG(killed.status) == SIGKILL)
        << "status " << killed.status << ": " << killed.output;

    // What the dead game kept: the balances before the move, or the deposit moved once.
    const auto [wallet, stash] = read_cash(money);
    EXPECT_EQ(wallet + stash, kWallet + kStash) << "no cash lost or made";
    if (step.moved) {
        const size_t at = killed.output.find("amount: ");
        ASSERT_NE(at, std::string::npos) << killed.output;
        const int64_t amount = std::stoll(killed.output.substr(at + 8));
        EXPECT_GT(amount, 0);
        EXPECT_EQ(wallet, kWallet - amount);
        EXPECT_EQ(stash, kStash + amount);
    } else {
        EXPECT_EQ(wallet, kWallet);
        EXPECT_EQ(stash, kStash);
    }

    // Started again, the library finds no move of its own to finish and hands over none.
    const ChildRun restarted = run_child({mods, save, money, "safe-start"});
    ASSERT_TRUE(WIFEXITED(restarted.status) && WEXITSTATUS(restarted.status) == 0)
        << "status " << restarted.status << ": " << restarted.output;
    EXPECT_THAT(restarted.output, ::testing::HasSubstr("moves: 0\n"));
    EXPECT_EQ(read_cash(money), std::make_pair(wallet, stash));
}

INSTANTIATE_TEST_SUITE_P(AtEachStep, SafeCrash,
                         ::testing::Values(Step{"panel open", false}, Step{"amount chosen", false},
                                           Step{"review", false}, Step{"move asked", false},
                                           Step{"cash moved", true}, Step{"confirmed", true}),
                         [](const ::testing::TestParamInfo<Step>& info) {
                             return testing_support::name_of_step(info.param.name);
                         });

}  // namespace
