// A sale cut short by the game's death: a game process with the real library sells 14 Larkspur
// Rise from the editor's settings page and is killed with SIGKILL at one write of the sale (the
// owned file's backup or the file itself flushed or moved into place, the writer thread done
// with the owned file before the sale hears of it, then the same writes of the layout file). At
// the kill the owned file and the layout file are each whole, the old text or the new, and the
// credit is never there without the sale; no flush or rename of the sale is made on the game's
// script thread; started again, the game starts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/child_run.hpp"
#include "support/temp_dir.hpp"

namespace {

using testing_support::read_text;

const std::string kOwnedBefore =
    "# marrowick owned 1: time, key, price, name\n"
    "1767225600\t1a2b0001\t385000\t14 Larkspur Rise\n";
const std::string kLayoutBefore =
    "# marrowick layout 1\nhome\t1a2b0001\t1767225600\t1\t0\t0\nend\n";
const std::string kLayoutAfter = "# marrowick layout 1\nend\n";

using testing_support::ChildRun;

ChildRun run_child(const std::vector<std::string>& arguments) {
    return testing_support::run_child(MARROWICK_PURCHASE_CHILD, arguments);
}

// The owned file after the sale: the home's row retired and the credit added.
bool is_sold(const std::string& owned) {
    return owned.starts_with("# marrowick owned 1: time, key, price, name\n") &&
           owned.find("\t1a2b0001\t385000\t14 Larkspur Rise\n") == std::string::npos &&
           owned.find("# retired\t") != std::string::npos &&
           owned.find("# credit\t385000\n") != std::string::npos && owned.ends_with("\n");
}

struct Step {
    const char* name;
    bool owned_new;
    bool layout_new;
};

void PrintTo(const Step& step, std::ostream* out) {
    *out << step.name;
}

class HomeSaleCrash : public ::testing::TestWithParam<Step> {};

TEST_P(HomeSaleCrash, TheOwnedFileAndTheLayoutFileStayWholeAndAgree) {
    const Step& step = GetParam();
    testing_support::TempDir root;
    const std::string mods = root.mkdir("mods");
    const std::string save = root.mkdir("profile");
    std::filesystem::copy(MARROWICK_SOURCE_DIR "/data", mods,
                          std::filesystem::copy_options::recursive);
    root.write("profile/marrowick-owned.tsv", kOwnedBefore);
    root.write("profile/marrowick-layout.tsv", kLayoutBefore);
    const std::string money = root.write("money", "0\n");

    const ChildRun killed = run_child({mods, save, money, "sell", step.name});
    ASSERT_TRUE(WIFSIGNALED(killed.status) && WTERMSIG(killed.status) == SIGKILL)
        << "status " << killed.status << ": " << killed.output;
    EXPECT_THAT(killed.output, ::testing::Not(::testing::HasSubstr("on the script thread")));

    const std::string owned = read_text(save + "/marrowick-owned.tsv");
    const std::string layout = read_text(save + "/marrowick-layout.tsv");
    if (step.owned_new) {
        EXPECT_TRUE(is_sold(owned)) << owned;
    } else {
        EXPECT_EQ(owned, kOwnedBefore);
    }
    EXPECT_EQ(layout, step.layout_new ? kLayoutAfter : kLayoutBefore);
    // A backup, where one was written, is the text it replaced.
    if (std::filesystem::exists(save + "/marrowick-owned.bak")) {
        EXPECT_EQ(read_text(save + "/marrowick-owned.bak"), kOwnedBefore);
    }
    if (std::filesystem::exists(save + "/marrowick-layout.bak")) {
        EXPECT_EQ(read_text(save + "/marrowick-layout.bak"), kLayoutBefore);
    }

    const ChildRun restarted = run_child({mods, save, money, "start"});
    ASSERT_TRUE(WIFEXITED(restarted.status) && WEXITSTATUS(restarted.status) == 0)
        << "status " << restarted.status << ": " << restarted.output;
    EXPECT_TRUE(restarted.output.starts_with("started")) << restarted.output;
    EXPECT_THAT(read_text(mods + "/marrowick.log"),
                ::testing::Not(::testing::HasSubstr("Marrowick stopped")));
}

INSTANTIATE_TEST_SUITE_P(AtEachWrite, HomeSaleCrash,
                         ::testing::Values(Step{"owned backup flushed", false, false},
                                           Step{"owned backup in place", false, false},
                                           Step{"owned file flushed", false, false},
                                           Step{"owned file in place", true, false},
                                           Step{"owned file unreported", true, false},
                                           Step{"layout backup flushed", true, false},
                                           Step{"layout backup in place", true, false},
                                           Step{"layout file flushed", true, false},
                                           Step{"layout file in place", true, true}),
                         [](const ::testing::TestParamInfo<Step>& info) {
                             return testing_support::name_of_step(info.param.name);
                         });

TEST(HomeSale, AGameThatIsNotKilledSellsTheHomeAndSavesTheLayout) {
    testing_support::TempDir root;
    const std::string mods = root.mkdir("mods");
    const std::string save = root.mkdir("profile");
    std::filesystem::copy(MARROWICK_SOURCE_DIR "/data", mods,
                          std::filesystem::copy_options::recursive);
    root.write("profile/marrowick-owned.tsv", kOwnedBefore);
    root.write("profile/marrowick-layout.tsv", kLayoutBefore);
    const std::string money = root.write("money", "0\n");
    const ChildRun sold = run_child({mods, save, money, "sell", "nowhere"});
    ASSERT_TRUE(WIFEXITED(sold.status) && WEXITSTATUS(sold.status) == 0) << sold.output;
    EXPECT_THAT(sold.output, ::testing::Not(::testing::HasSubstr("on the script thread")));
    EXPECT_THAT(sold.output, ::testing::HasSubstr("log: home: sold 1a2b0001, credit 385000"));
    EXPECT_TRUE(is_sold(read_text(save + "/marrowick-owned.tsv")));
    EXPECT_EQ(read_text(save + "/marrowick-layout.tsv"), kLayoutAfter);
}

}  // namespace
