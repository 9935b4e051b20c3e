// The data folder, the save folder and its variable, save paths and the path normaliser.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lib/folders.hpp"
#include "support/temp_dir.hpp"

namespace {

using marrowick::choose_data_dir_variable;
using marrowick::find_save_folder;
using marrowick::make_save_path;
using marrowick::normalise_path;
using testing_support::TempDir;

// The nested folder is chosen only when its natives.tsv is a regular file. An unrelated file
// beside it and then a directory under the table's name both leave the answer at the outer folder.
TEST(DataFolder, TheNestedFolderWinsWhenItHoldsTheNativeTable) {
    TempDir mods;
    EXPECT_EQ(marrowick::find_data_folder(mods.path()), mods.path());
    mods.write("Marrowick/other.txt", "x");
    EXPECT_EQ(marrowick::find_data_folder(mods.path()), mods.path()) << "no natives.tsv yet";
    mods.mkdir("Marrowick/natives.tsv");
    EXPECT_EQ(marrowick::find_data_folder(mods.path()), mods.path()) << "a folder is no table";
    // A second folder is needed because in the first the name natives.tsv is already taken by a
    // directory. Both levels hold a table here, so the answer shows which one has precedence.
    TempDir other;
    other.write("natives.tsv", "# build 1\n");
    other.write("Marrowick/natives.tsv", "# build 1\n");
    EXPECT_EQ(marrowick::find_data_folder(other.path()), other.path() + "/Marrowick");
}

// The choice looks at the name after the last slash and ignores its case. A path that ends in a
// slash has an empty name, and it falls to the same default as no path at all.
TEST(SaveFolder, TheVariableDependsOnTheExecutableName) {
    EXPECT_EQ(choose_data_dir_variable("/games/bin/PELLMAR-AMD.EXE"), "TROSK_DATA_DIR");
    EXPECT_EQ(choose_data_dir_variable("C:\\ignored/pellmar-amd.exe"), "TROSK_DATA_DIR");
    EXPECT_EQ(choose_data_dir_variable("/games/bin/pellmar.exe"), "VUNT_DATA_DIR");
    EXPECT_EQ(choose_data_dir_variable("/games/bin/"), "VUNT_DATA_DIR");
    EXPECT_EQ(choose_data_dir_variable(std::nullopt), "VUNT_DATA_DIR");
    // This test program is not the game's executable.
    EXPECT_EQ(marrowick::pick_data_dir_variable(), "VUNT_DATA_DIR");
}

// This must run before any case that records a folder in the same process, since a recorded folder
// stays. The error text is what the owner would read, so it is compared whole.
TEST(SaveFolder, BeforeStartUpWithoutTheVariableThereIsNone) {
    unsetenv("VUNT_DATA_DIR");
    EXPECT_EQ(find_save_folder(), std::nullopt);
    auto path = make_save_path("marrowick-owned.tsv");
    ASSERT_FALSE(path);
    EXPECT_EQ(path.error(), "the launcher names no save folder: what the owner has is not known");
}

// The first recorded folder stays: "/ignored later" changes nothing. An empty variable counts as
// unset, and a set one is looked up afresh, so removing it brings "/recorded" back.
TEST(SaveFolder, TheVariableWinsOverTheRecordedFolderUnlessEmpty) {
    marrowick::record_save_folder("/recorded");
    marrowick::record_save_folder("/ignored later");
    setenv("VUNT_DATA_DIR", "", 1);
    EXPECT_EQ(find_save_folder(), "/recorded");
    EXPECT_EQ(make_save_path("marrowick-owned.tsv"), "/recorded/marrowick-owned.tsv");
    setenv("VUNT_DATA_DIR", "/from/the/variable", 1);
    EXPECT_EQ(make_save_path("marrowick-owned.tsv"), "/from/the/variable/marrowick-owned.tsv");
    unsetenv("VUNT_DATA_DIR");
    EXPECT_EQ(find_save_folder(), "/recorded");
}

// The save folder is asked on every tick and follows the variable through every way the
// process's environment changes: each change below is seen at the next question.
TEST(SaveFolder, EveryChangeOfTheEnvironmentIsSeenAtTheNextQuestion) {
    marrowick::record_save_folder("/recorded");
    // The view is copied into a string at once, so the comparison holds its own text whatever the
    // next change does to the environment's memory.
    const auto asked = [] {
        const std::optional<std::string_view> folder = marrowick::find_save_folder_view();
        return folder ? std::string(*folder) : std::string("(none)");
    };
    // putenv places this very array in the environment instead of a copy, so the array must be
    // writable and must outlive the lambda that passes it.
    static char put[] = "VUNT_DATA_DIR=/put";
    unsetenv("VUNT_DATA_DIR");
    // This variable holds a place in the environment, so that the first change can remove it and
    // add the folder's variable with the number of entries unchanged.
    setenv("MARROWICK_BEFORE", "1", 1);
    const std::string recorded = asked();
    EXPECT_NE(recorded, "(none)");
    // Each row is a change and the folder expected after it. The rows build on one another, so
    // their order matters: "/put" replaces the "/one" set just before it, and the next row removes
    // it again.
    const std::vector<std::pair<std::function<void()>, std::string>> changes = {
        // As long as the environment, in place, with the variable where another one was.
        {[] { unsetenv("MARROWICK_BEFORE"), setenv("VUNT_DATA_DIR", "/one", 1); }, "/one"},
        {[] { setenv("VUNT_DATA_DIR", "/two", 1); }, "/two"},
        {[] { setenv("VUNT_DATA_DIR", "/one", 1); }, "/one"},  // a text the library kept
        {[] { setenv("MARROWICK_AFTER", "1", 1); }, "/one"},
        {[] { unsetenv("MARROWICK_AFTER"); }, "/one"},
        {[] { unsetenv("VUNT_DATA_DIR"); }, recorded},
        // Another variable set again in place, then the variable appended after it.
        {[] { setenv("MARROWICK_BEFORE", "2", 1); }, recorded},
        {[] { setenv("VUNT_DATA_DIR", "/one", 1); }, "/one"},
        {[] { putenv(put); }, "/put"},
        {[] { unsetenv("VUNT_DATA_DIR"); }, recorded},
        {[] { setenv("VUNT_DATA_DIR", "", 1); }, recorded},
        {[] { setenv("VUNT_DATA_DIR", "/three", 1); }, "/three"},
        {[] { unsetenv("VUNT_DATA_DIR"), setenv("MARROWICK_BEFORE", "1", 1); }, recorded},
    };
    // The second question follows with no change between, so an answer kept from the first has to
    // be right as well.
    for (size_t i = 0; i < changes.size(); ++i) {
        changes[i].first();
        EXPECT_EQ(asked(), changes[i].second) << "change " << i;
        EXPECT_EQ(asked(), changes[i].second) << "change " << i << ", asked again";
    }
    unsetenv("MARROWICK_BEFORE");
}

// Run as the game's executable: a copy of this program named PELLMAR-AMD.EXE runs this
// check in a process of its own.
TEST(SaveFolder, TheGamesExecutableReadsTrosk) {
    // One test body serves two processes. The child finds this variable, makes its checks and
    // returns; without the return it would copy itself and fork again.
    if (getenv("MARROWICK_CHILD_CHECK") != nullptr) {
        EXPECT_EQ(marrowick::pick_data_dir_variable(), "TROSK_DATA_DIR");
        marrowick::record_save_folder("/recorded");
        // This variable keeps a value throughout as a decoy: with TROSK_DATA_DIR empty the answer
        // is the recorded folder and not "/vunt".
        setenv("VUNT_DATA_DIR", "/vunt", 1);
        setenv("TROSK_DATA_DIR", "", 1);
        EXPECT_EQ(find_save_folder(), "/recorded") << "an empty value falls back";
        setenv("TROSK_DATA_DIR", "/trosk", 1);
        EXPECT_EQ(find_save_folder(), "/trosk");
        return;
    }
    TempDir bin;
    const std::string copy = bin.path() + "/PELLMAR-AMD.EXE";
    // copy_file follows the link to the running program, so a complete program file lands under
    // the new name.
    std::filesystem::copy_file("/proc/self/exe", copy);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("MARROWICK_CHILD_CHECK", "1", 1);
        // The filter limits the child to this case, so no other test has recorded a folder in its
        // process.
        execl(copy.c_str(), copy.c_str(), "--gtest_filter=SaveFolder.TheGamesExecutableReadsTrosk",
              static_cast<char*>(nullptr));
        // Only a failed execl gets here. _exit skips the exit handlers and destructors inherited
        // from the parent, among them the removal of the folder, and 127 fails the parent's last
        // check.
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit status, so this is settled before the status is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Slashes become backslashes, separators at the end are dropped and letters are lowered beyond
// ASCII too, while ß stays as it is. A path of separators alone becomes empty.
TEST(Paths, Normalise) {
    EXPECT_EQ(normalise_path("C:/Users/Me/Saves//"), "c:\\users\\me\\saves");
    EXPECT_EQ(normalise_path("/\\//"), "");
    EXPECT_EQ(normalise_path("D:\\Spiele\\ÄÖÜ Straße/"), "d:\\spiele\\äöü straße");
    EXPECT_EQ(normalise_path("/home/ПРОФИЛЬ"), "\\home\\профиль");
}

// Exactly one slash stands between the parts whether or not the folder ends in one, and an
// absolute second part replaces the folder.
TEST(Paths, Join) {
    EXPECT_EQ(marrowick::join_path("/saves", "marrowick-owned.tsv"), "/saves/marrowick-owned.tsv");
    EXPECT_EQ(marrowick::join_path("/saves/", "x"), "/saves/x");
    EXPECT_EQ(marrowick::join_path("/saves", "/elsewhere"), "/elsewhere");
}

}  // namespace
