// A placement cut short by the game's death: a game process with the real library places a new
// piece in 14 Larkspur Rise from the editor's shelf and is killed with SIGKILL at one write of
// the save that holds the piece (the furniture charge's note, the bill, then the layout file's
// backup and the file itself, each flushed or moved into place). Started again, the game finds
// the piece and its charge together or neither: the bill's charge of a layout that never reached
// the disk is taken back. None of these writes is made on the game's script thread.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/child_run.hpp"
#include "support/temp_dir.hpp"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing_support::read_text;

const std::string kOwned =
    "# marrowick owned 1: time, key, price, name\n"
    "1767225600\t1a2b0001\t385000\t14 Larkspur Rise\n";
const std::string kLayoutBefore = "# marrowick layout 1\nend\n";
const std::string kBillHeader = "# marrowick furniture bill 1: due, asked\n";

using testing_support::ChildRun;

ChildRun run_child(const std::vector<std::string>& arguments) {
    return testing_support::run_child(MARROWICK_PURCHASE_CHILD, arguments);
}

// The save folder of one run: the owned home, its layout without edits, money in checking.
struct SaveFolder {
    SaveFolder() {
        std::filesystem::copy(MARROWICK_SOURCE_DIR "/data", mods,
                              std::filesystem::copy_options::recursive);
        root.write("profile/marrowick-owned.tsv", kOwned);
        root.write("profile/marrowick-layout.tsv", kLayoutBefore);
    }
    ChildRun run(const std::vector<std::string>& mode) const {
        std::vector<std::string> arguments{mods, save, money};
        arguments.insert(arguments.end(), mode.begin(), mode.end());
        return run_child(arguments);
    }
    std::string file(const std::string& name) const { return save + "/" + name; }
    bool has_piece() const {
        return read_text(file("marrowick-layout.tsv")).find("\nadd\t") != std::string::npos;
    }
    // The bill's due, 0 without a bill.
    uint64_t due() const {
        if (!std::filesystem::exists(file("marrowick-furniture-bill.tsv"))) return 0;
        const std::string text = read_text(file("marrowick-furniture-bill.tsv"));
        EXPECT_TRUE(text.starts_with(kBillHeader)) << text;
        return std::stoull(text.substr(kBillHeader.size()));
    }
    bool has_note() const {
        return std::filesystem::exists(file("marrowick-furniture-charge.tsv"));
    }

    testing_support::TempDir root;
    const std::string mods = root.mkdir("mods");
    const std::string save = root.mkdir("profile");
    const std::string money = root.write("money", "1000000\n");
};

struct Step {
    const char* name;
    bool charged;  // at the kill: the bill holds the charge
    bool placed;   // the layout file holds the piece
};

void PrintTo(const Step& step, std::ostream* out) {
    *out << step.name;
}

class FurnitureChargeCrash : public ::testing::TestWithParam<Step> {};

TEST_P(FurnitureChargeCrash, ThePieceAndItsChargeAreTogetherOrNeitherAfterARestart) {
    const Step& step = GetParam();
    const SaveFolder folder;
    const ChildRun killed = folder.run({"place", step.name});
    ASSERT_TRUE(WIFSIGNALED(killed.status) && WTERMSIG(killed.status) == SIGKILL)
        << "status " << killed.status << ": " << killed.output;
    EXPECT_THAT(killed.output, Not(HasSubstr("on the script thread")));
    EXPECT_EQ(folder.has_piece(), step.placed);
    EXPECT_EQ(folder.due() != 0, step.charged);
    const uint64_t charged = folder.due();

    const ChildRun restarted = folder.run({"start"});
    ASSERT_TRUE(WIFEXITED(restarted.status) && WEXITSTATUS(restarted.status) == 0)
        << "status " << restarted.status << ": " << restarted.output;
    EXPECT_EQ(folder.has_piece(), step.placed);
    EXPECT_EQ(folder.due(), step.placed ? charged : 0u);
    EXPECT_FALSE(folder.has_note()) << "settled at the opening";
    const std::string log = read_text(folder.mods + "/marrowick.log");
    EXPECT_THAT(log, Not(HasSubstr("Marrowick stopped")));
    if (step.charged && !step.placed) {
        EXPECT_THAT(log, HasSubstr("furniture: $" + std::to_string(charged) +
                                   " charged for pieces that were not saved is taken back"));
    }
}

INSTANTIATE_TEST_SUITE_P(AtEachWrite, FurnitureChargeCrash,
                         ::testing::Values(Step{"charge note flushed", false, false},
                                           Step{"charge note in place", false, false},
                                           Step{"bill flushed", false, false},
                                           Step{"bill in place", true, false},
                                           Step{"layout backup flushed", true, false},
                                           Step{"layout backup in place", true, false},
                                           Step{"layout file flushed", true, false},
                                           Step{"layout file in place", true, true}),
                         [](const ::testing::TestParamInfo<Step>& info) {
                             return testing_support::name_of_step(info.param.name);
                         });

TEST(FurnitureCharge, APlacedPieceIsChargedOnTheFileWhileTheEditorIsStillOpen) {
    const SaveFolder folder;
    const ChildRun placed = folder.run({"place", "nowhere"});
    ASSERT_TRUE(WIFEXITED(placed.status) && WEXITSTATUS(placed.status) == 0) << placed.output;
    EXPECT_THAT(placed.output, Not(HasSubstr("on the script thread")));
    EXPECT_THAT(placed.output, Not(HasSubstr("log: home: closed"))) << "the editor is open";
    EXPECT_TRUE(folder.has_piece());
    EXPECT_GT(folder.due(), 0u) << placed.output;
    EXPECT_FALSE(folder.has_note());
}

}  // namespace
