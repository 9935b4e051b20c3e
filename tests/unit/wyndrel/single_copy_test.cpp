// The check that this library is the only loaded copy of itself, on map texts.
#include <gtest/gtest.h>

#include "wyndrel/single_copy.hpp"

namespace {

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
}

}  // namespace
