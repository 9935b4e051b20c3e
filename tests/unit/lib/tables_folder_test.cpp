// marrowick-tables.txt: the folder it names, and the files that name none.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/files.hpp"
#include "lib/tables_folder.hpp"
#include "support/bad_files.hpp"
#include "support/temp_dir.hpp"

namespace {

using testing_support::BadFile;
using testing_support::BadFileAnswer;
using testing_support::check_bad_files;

TEST(TablesFolder, Rules) {
    testing_support::TempDir data;
    EXPECT_EQ(marrowick::load_tables_folder(data.path()), data.path())
        << "no file: the data folder";

    // Two byte order marks and blanks are all the file holds, so nothing is left to name a folder;
    // this is a failure, unlike a file that is not there.
    data.write("marrowick-tables.txt", "\xEF\xBB\xBF\xEF\xBB\xBF  \t\r\n ");
    EXPECT_EQ(marrowick::load_tables_folder(data.path()).error(),
              "marrowick-tables.txt names no folder");

    data.mkdir("tables");
    // The mark, the leading space and the line ending are dropped, and the relative name that
    // remains is joined to the data folder.
    data.write("marrowick-tables.txt", "\xEF\xBB\xBF tables\r\n");
    EXPECT_EQ(marrowick::load_tables_folder(data.path()), data.path() + "/tables");

    testing_support::TempDir elsewhere;
    // An absolute path is taken as it stands, not joined to the data folder.
    data.write("marrowick-tables.txt", elsewhere.path() + "\n");
    EXPECT_EQ(marrowick::load_tables_folder(data.path()), elsewhere.path());

    // The failure shows the joined path, so the owner sees where the folder was looked for.
    data.write("marrowick-tables.txt", "missing");
    EXPECT_EQ(marrowick::load_tables_folder(data.path()).error(),
              "marrowick-tables.txt names " + data.path() + "/missing, no folder");

    testing_support::TempDir unreadable;
    // A folder under the file's name is a failure to read, not the same as no file, so the data
    // folder is not used in its place.
    unreadable.mkdir("marrowick-tables.txt");
    EXPECT_EQ(marrowick::load_tables_folder(unreadable.path()).error(),
              unreadable.path() + "/marrowick-tables.txt: Is a directory");
}

// A tables text holding a NUL (as a file zeroed by a crash does) names no folder, even when the
// text before the NUL would.
TEST(TablesFolder, BadFilesInPlaceOfTheTablesText) {
    testing_support::TempDir data;
    const std::string path = data.file("marrowick-tables.txt");
    const std::string names_no_folder = "marrowick-tables.txt names no folder";
    const BadFileAnswer answers[] = {
        {BadFile::Fifo, path + " is not a regular file"},
        {BadFile::Folder, path + ": Is a directory"},
        {BadFile::Device, path + " is not a regular file"},
        {BadFile::Oversized, path + " is larger than 1 MiB"},
        {BadFile::Empty, names_no_folder},
        {BadFile::NulFilled, names_no_folder},
    };
    EXPECT_THAT(check_bad_files(
                    path, marrowick::size_limit_of(marrowick::FileKind::StateFile),
                    [&] { return marrowick::load_tables_folder(data.path()).error(); }, answers),
                ::testing::IsEmpty());
    data.mkdir("tables");
    // The length is given because a string made from a bare literal would stop at the first NUL: 6
    // letters and 3 NULs make 9 bytes. The folder "tables" exists, so only the NULs can be the
    // reason for the refusal.
    data.write("marrowick-tables.txt", std::string("tables\0\0\0", 9));
    EXPECT_EQ(marrowick::load_tables_folder(data.path()).error(), names_no_folder);
}

}  // namespace
