// The game's door table read out of the double's memory: the two instruction sites, the group
// count and table cells, full and empty slots, and every way the reading can fail.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/mman.h>

#include "doors/game_door_table.hpp"
#include "lib/host.hpp"
#include "support/game_fixture.hpp"

namespace {

using marrowick::GameDoorMap;
using marrowick::read_game_door_table;
using ::testing::UnorderedElementsAre;
using Entry = std::pair<const uint64_t, uint64_t>;

// Lays out door tables in the game double's memory, reads them back with read_game_door_table and
// compares the resulting map, door id to object address, or the error text. Each test shapes the
// table through doors() and reads it from base(), the address of the double's image. The host must
// be claimed before a read, as SetUp does, and is released afterwards. The failure tests break one
// thing after another in the same double, so the order of their steps decides which error comes
// out.
class GameDoorTable : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(marrowick::claim_host(&game.host.table())); }
    void TearDown() override { marrowick::release_host(); }
    sim::DoorTable& doors() { return game.game->doors; }
    uint64_t base() const { return game.image->address(); }
    // Reads the table afresh on each call; a read that works by mistake shows up as "no error" in
    // the comparison.
    std::string error() {
        auto map = read_game_door_table(base());
        return map ? "no error" : map.error();
    }

    testing_support::GameFixture game;
};

TEST_F(GameDoorTable, AnEmptyTable) {
    auto map = read_game_door_table(base());
    ASSERT_TRUE(map) << map.error();
    EXPECT_TRUE(map->empty());
    doors().reset(3);
    map = read_game_door_table(base());
    ASSERT_TRUE(map) << map.error();
    EXPECT_TRUE(map->empty()) << "empty slots keep old ids that do not count";
}

// The place in the table decides, not the order of writing: 0x4444 is written to slot 4 and then
// to slot 1, and slot 4 wins. Between groups the later group wins, as for 0x5555.
TEST_F(GameDoorTable, FullSlotsGiveTheirDoorsAndALaterSlotReplacesAnEarlierOne) {
    doors().reset(2);
    const uint64_t gate = doors().add_door(0x1111, sim::kGate);
    const uint64_t door = doors().add_door(0x2222, sim::kHingedDoor);
    // An id with all bits set is an ordinary door, not a mark for an empty slot.
    const uint64_t garage = doors().add_door(0xffffffffffffffff, sim::kGarageDoor);
    const uint64_t first = doors().make_object(sim::kHingedDoor);
    const uint64_t second = doors().make_object(sim::kHingedDoor);
    const uint64_t third = doors().make_object(sim::kHingedDoor);
    doors().set_slot(0, 9, true, 0x3333, first);
    doors().set_slot(0, 12, true, 0x3333, second);  // later in the group
    doors().set_slot(1, 4, true, 0x4444, first);
    doors().set_slot(1, 1, true, 0x4444, third);  // earlier in the group
    doors().set_slot(0, 13, true, 0x5555, first);
    doors().set_slot(1, 13, true, 0x5555, second);  // a later group
    doors().set_slot(1, 15, false, 0x6666, first);  // emptied
    auto map = read_game_door_table(base());
    ASSERT_TRUE(map) << map.error();
    EXPECT_THAT(*map, UnorderedElementsAre(Entry{0x1111, gate}, Entry{0x2222, door},
                                           Entry{0xffffffffffffffff, garage}, Entry{0x3333, second},
                                           Entry{0x4444, first}, Entry{0x5555, second}));
    EXPECT_EQ(doors().kind_of(gate), sim::kGate);
}

TEST_F(GameDoorTable, EveryGroupIsReadBeyondTheFirstSixteen) {
    doors().reset(40);
    std::vector<Entry> expected;
    // 40 groups of 16 slots take exactly these 640 doors. The products are all different and none
    // is 7, so the door added below is a new one.
    for (uint64_t id = 1; id <= 40 * 16; ++id)
        expected.emplace_back(id * 0x9E3779B9, doors().add_door(id * 0x9E3779B9, sim::kGate));
    EXPECT_EQ(doors().groups(), 40u);
    doors().add_door(7, sim::kGate);  // the table grows by a group
    // The zero means that the object's address is not compared; the loop below checks only that
    // the id is there.
    expected.emplace_back(7, 0);
    auto map = read_game_door_table(base());
    ASSERT_TRUE(map) << map.error();
    // Equal sizes together with every expected id being found rule out extra doors.
    EXPECT_EQ(map->size(), expected.size());
    for (const auto& [id, object] : expected) {
        ASSERT_TRUE(map->contains(id)) << id;
        if (object != 0) {
            EXPECT_EQ(map->at(id), object);
        }
    }
}

TEST_F(GameDoorTable, TheInstructionSitesMustBeTheBuilds) {
    doors().change_count_opcode();
    EXPECT_EQ(error(), fmt::format("the code at {:#x} is not the instruction this build has",
                                   base() + sim::kDoorCountSite));
    // The first double's count site stays changed and would fail as well, so the table site is
    // tried in a second double where only that one differs.
    testing_support::GameFixture other;
    marrowick::release_host();
    ASSERT_TRUE(marrowick::claim_host(&other.host.table()));
    other.game->doors.change_table_opcode();
    // Called directly because error() reads from the first double's base.
    auto map = read_game_door_table(other.image->address());
    ASSERT_FALSE(map);
    EXPECT_EQ(map.error(), fmt::format("the code at {:#x} is not the instruction this build has",
                                       other.image->address() + sim::kDoorTableSite));
}

TEST_F(GameDoorTable, UnreadableCellsAndGroups) {
    doors().reset(20);
    doors().add_door(0x1, sim::kGate);
    // Groups are read 16 at a time: 0 to 15 succeed, and the next read starts at group 16, whose
    // address the message gives.
    doors().make_groups_unreadable(16);
    EXPECT_EQ(error(), fmt::format("the doors' record table at {:#x} cannot be read",
                                   doors().group_address(16)))
        << "the second read of 16 groups fails, at its own address";
    doors().reset(20);
    doors().make_groups_unreadable(0);
    EXPECT_EQ(error(), fmt::format("the doors' record table at {:#x} cannot be read",
                                   doors().table_address()));
    doors().set_table_pointer(0);
    EXPECT_EQ(error(), "the doors' record table at 0x0 cannot be read");
    // The table pointer is still zero here, yet the count's error is the one reported, so a bad
    // count ends the reading before the table is tried.
    doors().make_count_cell_unreadable();
    EXPECT_EQ(error(), fmt::format("the doors' record table size at {:#x} cannot be read",
                                   doors().count_cell_address()));
}

TEST_F(GameDoorTable, ATableTooLargeIsRefusedBeforeItIsRead) {
    doors().reset(1);
    // One group over the limit gives the size message, but with the table's address instead of the
    // count cell's.
    doors().set_group_count(sim::kMostDoorGroups + 1);
    EXPECT_EQ(error(), fmt::format("the doors' record table size at {:#x} cannot be read",
                                   doors().table_address()));
    // A table whose end would pass the top of the address space.
    const uint64_t near_top = UINT64_MAX - 10 * sim::kDoorGroupSize + 1;
    doors().set_group_count(10);
    // Start plus 10 groups is exactly 2^64, which wraps to 0 in 64 bits. One byte lower the sum is
    // UINT64_MAX, which still fits, so that table gets past the size check.
    doors().set_table_pointer(near_top);
    EXPECT_EQ(error(),
              fmt::format("the doors' record table size at {:#x} cannot be read", near_top));
    doors().set_table_pointer(near_top - 1);
    EXPECT_EQ(error(), fmt::format("the doors' record table at {:#x} cannot be read", near_top - 1))
        << "ends exactly at the top: read, and unreadable";
}

// The map's limit on entries is separate from the limit on groups. Dividing by the slots and
// adding one group gives just over the limit in doors, while the group count stays far below its
// own.
TEST_F(GameDoorTable, MoreDoorsThanTheMapTakes) {
    // Every slot full in more groups than the double's data room holds: a table of the game's
    // elsewhere in the process, with more entries than the map takes.
    const uint32_t groups = sim::kMostDoorGroups / sim::kDoorGroupSlots + 1;
    const size_t bytes = size_t{groups} * sim::kDoorGroupSize;
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    auto* group = static_cast<uint8_t*>(memory);
    uint64_t id = 1;
    for (uint32_t g = 0; g < groups; ++g, group += sim::kDoorGroupSize) {
        // The first 16 bytes of a group hold one mark per slot; this sets all of them to full.
        std::memset(group, 0x11, sim::kDoorGroupSlots);
        // Slots are 16 bytes each after the marks, so slot 1 starts at byte 32, with its id in the
        // first 8. The id runs on across groups because a repeated one would replace an entry
        // instead of adding one.
        for (size_t slot = 0; slot < sim::kDoorGroupSlots; ++slot, ++id)
            std::memcpy(group + 16 + slot * 16, &id, 8);
    }
    doors().set_group_count(groups);
    doors().set_table_pointer(reinterpret_cast<uint64_t>(memory));
    // A check that does not stop the test, so the mapping below is released even when it fails.
    EXPECT_EQ(error(), "the door records are more than 1048576");
    munmap(memory, bytes);
}

}  // namespace
