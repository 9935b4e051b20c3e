// A car parked in the Lock-Up's bay through the real library, and the game's death while the
// parking tick writes it down: a game process gets the player out of his car in the bay of the
// garage he owns and walks him 3.5 m away, and the parked file gets the car's row; started again
// over the same save folder, the game has the car made again in its bay. Killed with SIGKILL at
// a step of that write (the backup or the file itself flushed, or moved into place), the parked
// file is whole, the old text or the new, and the game started again makes at most one car for
// the bay.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/child_run.hpp"
#include "support/temp_dir.hpp"

namespace {

using testing_support::ChildRun;
using testing_support::read_text;

// A car saved at the Rise before: the write keeps it, and the backup has a text to keep.
const std::string kParkedBefore =
    "# marrowick parked 4: time, place, model, x, y, z, heading, mod items or personal GUID and "
    "items\n"
    "1767225600\t1a2b0001\t0000000055550001\t-1204.50\t-340.25\t37.80\t1.571\t\n";
const std::string kLockUpRow = "\t1a2b0003\t77a0000012345678\t-88.00\t612.00\t205.30\t";

ChildRun run_child(const std::vector<std::string>& arguments) {
    return testing_support::run_child(MARROWICK_PURCHASE_CHILD, arguments);
}

struct Folders {
    testing_support::TempDir root;
    std::string mods = root.mkdir("mods");
    std::string save = root.mkdir("profile");
    std::string money = root.write("money", "0\n");
    Folders() {
        std::filesystem::copy(MARROWICK_SOURCE_DIR "/data", mods,
                              std::filesystem::copy_options::recursive);
        root.write("profile/marrowick-parked.tsv", kParkedBefore);
    }
    std::string parked() const { return read_text(save + "/marrowick-parked.tsv"); }
};

// The saved file: the Rise's car kept, and one row for the Lock-Up's bay.
bool holds_the_lock_up_car(const std::string& text) {
    const size_t first = text.find(kLockUpRow);
    return text.starts_with(kParkedBefore) && first != std::string::npos &&
           text.find(kLockUpRow, first + 1) == std::string::npos && text.ends_with("\n");
}

TEST(Parking, TheCarLeftInTheGaragesBayIsSavedAndMadeAgainAfterTheGameStartsAgain) {
    Folders folders;
    const ChildRun parked =
        run_child({folders.mods, folders.save, folders.money, "park", "nowhere"});
    ASSERT_TRUE(WIFEXITED(parked.status) && WEXITSTATUS(parked.status) == 0) << parked.output;
    EXPECT_THAT(parked.output, ::testing::Not(::testing::HasSubstr("on the script thread")));
    EXPECT_THAT(parked.output, ::testing::HasSubstr(
                                   "log: parking: model 77a0000012345678 at Ridgeview Lock-Up (no "
                                   "inventory link): written in "));
    EXPECT_TRUE(holds_the_lock_up_car(folders.parked())) << folders.parked();
    EXPECT_EQ(read_text(folders.save + "/marrowick-parked.bak"), kParkedBefore);

    const ChildRun again = run_child({folders.mods, folders.save, folders.money, "park-start"});
    ASSERT_TRUE(WIFEXITED(again.status) && WEXITSTATUS(again.status) == 0) << again.output;
    EXPECT_THAT(again.output,
                ::testing::HasSubstr(
                    "log: parking: the car parked at Ridgeview Lock-Up is not on its spot: "
                    "one of model 77a0000012345678 asked for at -88.0 612.0 "
                    "205.3\n"));
    EXPECT_THAT(again.output, ::testing::HasSubstr("vehicles in the bay: 1\n"));
    EXPECT_TRUE(holds_the_lock_up_car(folders.parked())) << "the file is left as it was";
}

struct Step {
    const char* name;
    bool saved;  // the new text is in place
};

void PrintTo(const Step& step, std::ostream* out) {
    *out << step.name;
}

class ParkingCrash : public ::testing::TestWithParam<Step> {};

TEST_P(ParkingCrash, TheParkedFileStaysWholeAndTheBayGetsAtMostOneCar) {
    const Step& step = GetParam();
    Folders folders;
    const ChildRun killed =
        run_child({folders.mods, folders.save, folders.money, "park", step.name});
    ASSERT_TRUE(WIFSIGNALED(killed.status) && WTERMSIG(killed.status) == SIGKILL)
        << "status " << killed.status << ": " << killed.output;
    EXPECT_THAT(killed.output, ::testing::Not(::testing::HasSubstr("on the script thread")));
    if (step.saved) {
        EXPECT_TRUE(holds_the_lock_up_car(folders.parked())) << folders.parked();
    } else {
        EXPECT_EQ(folders.parked(), kParkedBefore);
    }
    if (std::filesystem::exists(folders.save + "/marrowick-parked.bak")) {
        EXPECT_EQ(read_text(folders.save + "/marrowick-parked.bak"), kParkedBefore);
    }

    const ChildRun again = run_child({folders.mods, folders.save, folders.money, "park-start"});
    EXPECT_THAT(again.output, ::testing::HasSubstr(step.saved ? "vehicles in the bay: 1\n"
                                                              : "vehicles in the bay: 0\n"))
        << again.output;
}

INSTANTIATE_TEST_SUITE_P(AtEachWrite, ParkingCrash,
                         ::testing::Values(Step{"parked backup flushed", false},
                                           Step{"parked backup in place", false},
                                           Step{"parked file flushed", false},
                                           Step{"parked file in place", true}),
                         [](const ::testing::TestParamInfo<Step>& info) {
                             return testing_support::name_of_step(info.param.name);
                         });

}  // namespace
