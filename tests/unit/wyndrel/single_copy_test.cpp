// The check that this library is the only copy of itself that runs in the process: the
// process's marker, and the file names of map texts where no marker can be made.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include <fmt/format.h>

#include "wyndrel/single_copy.hpp"

namespace {

using marrowick::CopyMarker;
using marrowick::is_only_copy_in;
using marrowick::parse_maps_line;

constexpr uint64_t kOwnCode = 0x7f0000001500;

struct MapsCase {
    const char* name;
    const char* maps;
    bool only_copy;
};

void PrintTo(const MapsCase& value, std::ostream* out) {
    *out << value.name;
}

class SingleCopy : public ::testing::TestWithParam<MapsCase> {};

TEST_P(SingleCopy, Answers) {
    EXPECT_EQ(is_only_copy_in(GetParam().maps, kOwnCode), GetParam().only_copy);
}

INSTANTIATE_TEST_SUITE_P(
    Maps, SingleCopy,
    ::testing::Values(
        MapsCase{"SamePathTwice",
                 "7f0000000000-7f0000001000 r--p 00000000 08:01 42 /mods/a/libmarrowick.so\n"
                 "7f0000001000-7f0000002000 r-xp 00001000 08:01 42 /mods/a/libmarrowick.so\n"
                 "7f0000002000-7f0000003000 rw-p 00002000 08:01 42 /mods/a/libmarrowick.so\n",
                 true},
        MapsCase{"SameNameInTwoFolders",
                 "7f0000001000-7f0000002000 r-xp 00001000 08:01 42 /mods/a/libmarrowick.so\n"
                 "7f0000009000-7f000000a000 r-xp 00001000 08:01 43 /mods/b/libmarrowick.so\n",
                 false},
        MapsCase{"OtherFilesDontCount",
                 "7f0000001000-7f0000002000 r-xp 00001000 08:01 42 /mods/a/libmarrowick.so\n"
                 "7f0000009000-7f000000a000 r-xp 00001000 08:01 43 /mods/b/libother.so\n",
                 true},
        MapsCase{"CarriageReturnsAreDropped",
                 "7f0000001000-7f0000002000 r-xp 00001000 08:01 42 /mods/a/libmarrowick.so\r\n"
                 "7f0000009000-7f000000a000 r-xp 00001000 08:01 43 /mods/b/libmarrowick.so\r\n",
                 false},
        MapsCase{"OwnCodeNotMapped",
                 "7f0000009000-7f000000a000 r-xp 00001000 08:01 43 /mods/b/libmarrowick.so\n"
                 "7f000000b000-7f000000c000 r-xp 00001000 08:01 43 /mods/c/libmarrowick.so\n",
                 true},
        // The own code lies at the end of one file's range and the start of another's: only
        // the range that starts there holds it, so the copies counted are libmarrowick.so's.
        MapsCase{"StartIsInsideEndIsOutside",
                 "7f0000000000-7f0000001500 r-xp 00001000 08:01 41 /mods/y/libother.so\n"
                 "7f0000001500-7f0000002000 r-xp 00001000 08:01 42 /mods/a/libmarrowick.so\n"
                 "7f0000009000-7f000000a000 r-xp 00001000 08:01 43 /mods/b/libmarrowick.so\n",
                 false},
        MapsCase{"UnusableLinesAreSkipped",
                 "zz-7f0000002000 r-xp 00001000 08:01 42 /mods/x/libmarrowick.so\n"
                 "7f0000001000-7f0000002000 r-xp 00001000 08:01 42 [anonymous]\n"
                 "7f0000001000-7f0000002000 r-xp 00001000 08:01 42 /mods/a/libmarrowick.so\n"
                 "-7f000000a000 r-xp 00001000 08:01 43 /mods/b/libmarrowick.so\n",
                 true},
        MapsCase{"EmptyMaps", "", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MapsLine, Fields) {
    auto line = parse_maps_line("+7f00-7f10 r-xp 0 08:01 42   /a b/lib.so");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->start, 0x7f00u);
    EXPECT_EQ(line->end, 0x7f10u);
    EXPECT_EQ(line->path, "/a b/lib.so");
    for (const char* bad : {"7f00-7f10 r-xp no path", "7f00 r-xp /a", "+-7f10 x /a",
                            "7f00-1ffffffffffffffff x /a", "7f00-7g10 x /a", "7f00-7f10"}) {
        EXPECT_FALSE(parse_maps_line(bad)) << bad;
    }
}

TEST(SingleCopy, ThisProcessHasOneCopy) {
    EXPECT_TRUE(marrowick::is_only_loaded_copy());
    EXPECT_TRUE(marrowick::is_only_loaded_copy()) << "a copy never finds its own marker taken";
    // What a second copy in this process finds, whatever its file is called.
    EXPECT_EQ(marrowick::claim_copy_marker(marrowick::copy_marker_name()),
              CopyMarker::HeldByAnother);
}

TEST(CopyMarker, IsClaimedOnceAndHeld) {
    const std::string name = fmt::format("marrowick-test/{}", getpid());
    EXPECT_EQ(marrowick::claim_copy_marker(name), CopyMarker::Claimed);
    EXPECT_EQ(marrowick::claim_copy_marker(name), CopyMarker::HeldByAnother);
    EXPECT_EQ(marrowick::claim_copy_marker(std::string(120, 'm')), CopyMarker::Unavailable)
        << "longer than a socket's name";
}

// Another game process on the machine runs its own copy: that one does not count here.
TEST(CopyMarker, AnotherProcessesCopyDoesNotCount) {
    int from_child[2], to_child[2];
    ASSERT_EQ(pipe(from_child), 0);
    ASSERT_EQ(pipe(to_child), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char answer = marrowick::is_only_loaded_copy() ? 'y' : 'n';
        (void)!write(from_child[1], &answer, 1);
        (void)!read(to_child[0], &answer, 1);  // holds its marker until the parent looked
        _exit(0);
    }
    char child_answer = 0;
    ASSERT_EQ(read(from_child[0], &child_answer, 1), 1);
    EXPECT_EQ(child_answer, 'y');
    EXPECT_TRUE(marrowick::is_only_loaded_copy());
    char go = 'x';
    ASSERT_EQ(write(to_child[1], &go, 1), 1);
    waitpid(child, nullptr, 0);
}

// Only where no marker can be made does the file's name decide.
TEST(CopyMarker, TheFileNameDecidesOnlyWithoutAMarker) {
    const std::string one =
        "7f0000001000-7f0000002000 r-xp 00001000 08:01 42 /mods/a/libmarrowick.so\n";
    const std::string two =
        one + "7f0000009000-7f000000a000 r-xp 00001000 08:01 43 /mods/b/libmarrowick.so\n";
    EXPECT_TRUE(marrowick::is_only_copy(CopyMarker::Claimed, two, kOwnCode))
        << "the copy that holds the marker runs";
    EXPECT_FALSE(marrowick::is_only_copy(CopyMarker::HeldByAnother, one, kOwnCode));
    EXPECT_TRUE(marrowick::is_only_copy(CopyMarker::Unavailable, one, kOwnCode));
    EXPECT_FALSE(marrowick::is_only_copy(CopyMarker::Unavailable, two, kOwnCode));
}

}  // namespace
