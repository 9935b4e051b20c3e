// Reads of the game's memory, byte patterns, the game's lists and the code checks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>

#include "lib/game_image.hpp"
#include "lib/game_lists.hpp"
#include "lib/game_memory.hpp"
#include "lib/host.hpp"
#include "lib/light_routines.hpp"
#include "lib/patterns.hpp"
#include "support/game_fixture.hpp"

namespace {

using marrowick::is_pattern_at;
using marrowick::parse_pattern;
using marrowick::PatternByte;
using ::testing::ElementsAre;
using testing_support::GameFixture;

// Each test gets a fresh game, and its host is claimed before the body runs, so reads go through
// that host's table. The image's own put functions take offsets while the readers under test take
// addresses; at() turns the one into the other.
class GameMemory : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(marrowick::claim_host(&game.host.table())); }
    uint64_t at(uint64_t offset) const { return game.image->address(offset); }
    GameFixture game;
};

TEST(Patterns, Grammar) {
    // A single digit is a whole byte, so "d" is 0x0D. The result is the reference for the next two
    // spellings, which differ in case, a leading plus sign and the kind of white space.
    auto parsed = parse_pattern("48 8b d");
    ASSERT_TRUE(parsed);
    EXPECT_THAT(*parsed, ElementsAre(PatternByte{true, 0x48}, PatternByte{true, 0x8B},
                                     PatternByte{true, 0x0D}));
    EXPECT_EQ(parse_pattern("48 8B 0D"), parsed);
    EXPECT_EQ(parse_pattern("\t+48\u00A08B\r\n0d\u3000"), parsed) << "any Unicode white space";
    EXPECT_THAT(*parse_pattern("? ?"), ElementsAre(PatternByte{false, 0}, PatternByte{false, 0}));
    // Each text breaks the grammar once: a doubled wildcard, a minus sign, three digits, a letter
    // that is no hex digit, a bad token among good ones, a sign without digits and a 0x prefix.
    // One bad token refuses the whole text.
    for (const char* bad : {"??", "-1", "100", "G1", "48 8B ?? 0D", "+", "0x48"}) {
        EXPECT_EQ(parse_pattern(bad), std::nullopt) << bad;
    }
    // No tokens is a valid pattern of no bytes, which has to be told apart from the nullopt of a
    // malformed text.
    EXPECT_THAT(*parse_pattern(""), ::testing::IsEmpty());
}

TEST_F(GameMemory, PatternTests) {
    game.image->put_bytes(0x3000, std::array<uint8_t, 4>{0x48, 0x8B, 0x0D, 0x99});
    EXPECT_TRUE(is_pattern_at(at(0x3000), "48 8b d"));
    EXPECT_TRUE(is_pattern_at(at(0x3000), "48 ? ? 99"));
    EXPECT_FALSE(is_pattern_at(at(0x3000), "48 8B 0E"));
    EXPECT_FALSE(is_pattern_at(at(0x3000), "48 ?? 0D")) << "a bad token makes it false";
    // A wildcard accepts any value, but its byte must still be readable. The empty pattern below
    // needs no byte and therefore matches.
    EXPECT_FALSE(is_pattern_at(game.game->scripts.unreadable_address(), "?"));
    EXPECT_TRUE(is_pattern_at(at(0x3000), ""));
}

TEST_F(GameMemory, TypedReadsAndTheProcessMemoryFallback) {
    game.image->put<uint64_t>(0x3000, 0x1122334455667788);
    // The value is stored lowest byte first, so the two bytes at the address are 0x88 and 0x77,
    // which read as 0x7788.
    EXPECT_EQ(marrowick::read_game_u16(at(0x3000)), 0x7788);
    EXPECT_EQ(marrowick::read_game_u32(at(0x3000)), 0x55667788u);
    EXPECT_EQ(marrowick::read_game_u64(at(0x3000)), 0x1122334455667788u);
    auto failed = marrowick::read_game_u64(game.game->scripts.unreadable_address());
    EXPECT_EQ(failed, std::nullopt);

    // Without the host's reader the process's own memory file serves.
    game.host.remove(sim::Service::ReadMemory);
    EXPECT_EQ(marrowick::read_game_u64(at(0x3000)), 0x1122334455667788u);
    // 3 * 4096 + 5 is 12293 bytes, more than three pages, so the read crosses page borders and
    // ends inside a page. The buffer starts as zeros, so 0x5A in its last byte shows that the tail
    // arrived.
    std::vector<uint8_t> big(3 * 4096 + 5);
    game.image->put_bytes(0x10000, std::vector<uint8_t>(big.size(), 0x5A));
    ASSERT_TRUE(marrowick::read_game_memory(at(0x10000), big.data(), big.size()));
    EXPECT_EQ(big.back(), 0x5A);
    // The fallback must report failure as an empty result too: for a page it cannot read, for
    // address 0, and for an address that would be -16 as a signed 64-bit file offset.
    EXPECT_FALSE(marrowick::read_game_u64(game.game->scripts.unreadable_address()).has_value());
    EXPECT_FALSE(marrowick::read_game_u64(0).has_value());
    EXPECT_FALSE(marrowick::read_game_u64(0xFFFFFFFFFFFFFFF0).has_value());
    marrowick::release_host();
    EXPECT_EQ(marrowick::read_game_u32(at(0x3000)), 0x55667788u) << "also without a host";
}

TEST_F(GameMemory, ResolveRel32) {
    // The target is the address after the four-byte displacement plus that displacement. The load
    // gives 0x3000 + 3 + 4 + 0x10 = 0x3017. The call's F6 FF FF FF is -10, so it gives 0x4000 + 1
    // + 4 - 10 = 0x3FFB.
    game.image->put_bytes(0x3000, std::array<uint8_t, 7>{0x48, 0x8B, 0x0D, 0x10, 0x00, 0x00, 0x00});
    game.image->put_bytes(0x4000, std::array<uint8_t, 5>{0xE8, 0xF6, 0xFF, 0xFF, 0xFF});
    static constexpr uint8_t kLoad[] = {0x48, 0x8B, 0x0D};
    static constexpr uint8_t kCall[] = {0xE8};
    EXPECT_EQ(marrowick::resolve_rel32(at(0x3000), kLoad), at(0x3017));
    EXPECT_EQ(marrowick::resolve_rel32(at(0x4000), kCall), at(0x3FFB));
    EXPECT_EQ(marrowick::resolve_rel32(at(0x4000), kLoad).error(),
              fmt::format("the code at {:#x} is not the instruction this build has", at(0x4000)));
    // These five bytes agree with the code at 0x3000, so the refusal comes from the length of the
    // opcode and not from a differing byte.
    static constexpr uint8_t kFive[] = {0x48, 0x8B, 0x0D, 0x10, 0x00};
    EXPECT_EQ(marrowick::resolve_rel32(at(0x3000), kFive).error(),
              fmt::format("the code at {:#x} is not the instruction this build has", at(0x3000)));
    // Code that cannot be read has a message of its own, so it is not mistaken for a build with
    // other instructions.
    const uint64_t unreadable = game.game->scripts.unreadable_address();
    EXPECT_EQ(marrowick::resolve_rel32(unreadable, kCall).error(),
              fmt::format("the game's code at {:#x} cannot be read", unreadable));
}

TEST_F(GameMemory, AnImageReaderReadsAtTheOneBaseItWasGiven) {
    game.image->put<uint32_t>(0x3000, 0xA1B2C3D4);
    // The reader keeps the base it is constructed with; the host's base is set to 0 afterwards to
    // show that it is not asked again.
    const marrowick::ImageReader image(game.image->address());
    game.host.set_image_base(0);  // what the host reports later does not move the reader
    EXPECT_EQ(image.read<uint32_t>(0x3000), 0xA1B2C3D4u);
    std::array<uint8_t, 2> two{};
    // The bytes from 0x3000 on are D4 C3 B2 A1, so the two at 0x3002 are B2 and A1.
    EXPECT_TRUE(image.read_image_range(0x3002, two));
    EXPECT_THAT(two, ElementsAre(0xB2, 0xA1));
    // The reader takes offsets, so the base is subtracted here; adding it again inside the reader
    // arrives at the unreadable address.
    const uint64_t unreadable = game.game->scripts.unreadable_address() - game.image->address();
    EXPECT_EQ(image.read<uint32_t>(unreadable), std::nullopt);
    // With base 0 the offset alone would be a readable address, so the empty result shows that 0
    // means no image. In the next check the base is one past the value, and adding UINT64_MAX
    // modulo 2^64 steps back by one onto it.
    EXPECT_EQ(marrowick::ImageReader(0).read<uint32_t>(at(0x3000)), std::nullopt) << "no image";
    EXPECT_EQ(marrowick::ImageReader(at(0x3000) + 1).read<uint32_t>(UINT64_MAX), std::nullopt)
        << "an offset that would wrap around to the value";
}

// A counted list in the image: count at +8, element size at +16, entries from +40.
uint64_t make_list(GameFixture& game, uint32_t count, uint32_t element_size, size_t stored) {
    // The header takes 40 bytes and each entry 16, so two entries need 72. The stored entries are
    // separate from the claimed count, which lets a header promise entries that were not written.
    const uint64_t list = game.image->alloc_data(40 + 16 * stored);
    game.image->put<uint32_t>(list + 8, count);
    game.image->put<uint32_t>(list + 16, element_size);
    for (size_t i = 0; i < stored; ++i) {
        // The two halves of an entry count from 100 and from 200, so swapped halves or a wrong
        // stride would show in the values.
        game.image->put<uint64_t>(list + 40 + 16 * i, 100 + i);
        game.image->put<uint64_t>(list + 48 + 16 * i, 200 + i);
    }
    return game.image->address(list);
}

TEST_F(GameMemory, EntityLists) {
    using marrowick::EntityListEntry;
    using marrowick::read_game_entity_list;
    // Address 0 stands for no list and gives an empty result, not an error.
    EXPECT_THAT(*read_game_entity_list(0, "nearby peds", 256), ::testing::IsEmpty());
    EXPECT_THAT(*read_game_entity_list(make_list(game, 0, 16, 0), "nearby peds", 256),
                ::testing::IsEmpty());
    EXPECT_THAT(*read_game_entity_list(make_list(game, 2, 16, 2), "nearby peds", 256),
                ElementsAre(EntityListEntry{100, 200}, EntityListEntry{101, 201}));
    // The element size must be 16, and the count may reach the caller's limit but not pass it: 257
    // is refused and 256 is read. A refusal names both numbers from the header.
    EXPECT_EQ(read_game_entity_list(make_list(game, 2, 24, 2), "nearby peds", 256).error(),
              "the list of nearby peds holds 2 of 24 bytes, not entities");
    EXPECT_EQ(read_game_entity_list(make_list(game, 257, 16, 0), "nearby peds", 256).error(),
              "the list of nearby peds holds 257 of 16 bytes, not entities");
    EXPECT_EQ(read_game_entity_list(make_list(game, 256, 16, 256), "nearby peds", 256)->size(),
              256u);
    // A list whose entries run into unreadable memory hands out nothing.
    const uint64_t unreadable = game.game->scripts.unreadable_address();
    // The unreadable memory begins 48 bytes into the list. The header and the first half of entry
    // 0 at +40 can be read, its second half cannot, and no partial list is returned.
    const uint64_t list = unreadable - 48;
    game.image->put<uint32_t>(list - game.image->address() + 8, 2);
    game.image->put<uint32_t>(list - game.image->address() + 16, 16);
    EXPECT_EQ(read_game_entity_list(list, "a set's entities", 4096).error(),
              fmt::format("the game's list of a set's entities at {:#x} cannot be read", list));
    // Here the header itself is unreadable. The message is the same as for unreadable entries and
    // gives the list's address in both cases.
    EXPECT_EQ(
        read_game_entity_list(unreadable, "a set's entities", 4096).error(),
        fmt::format("the game's list of a set's entities at {:#x} cannot be read", unreadable));
}

// Record i is filled with i + 1, so a record's first byte tells its position: the third record
// holds 3.
std::vector<std::array<uint8_t, 64>> slots(size_t count) {
    std::vector<std::array<uint8_t, 64>> records(count);
    for (size_t i = 0; i < count; ++i)
        records[i].fill(static_cast<uint8_t>(i + 1));
    return records;
}

// The host's reader with a count of the reads that reach it.
marrowick::HostReadMemoryFn counted_reader = nullptr;
// The table takes a plain function pointer, which cannot capture anything, so the count and the
// original reader live outside the function.
int host_reads = 0;

bool count_read(uint64_t address, void* destination, uint64_t length) {
    ++host_reads;
    return counted_reader(address, destination, length);
}

// The original reader has to be saved before it is replaced. A second call on the same table would
// save count_read itself, which would then call itself without end, so use it once per fixture.
void count_host_reads(GameFixture& game) {
    counted_reader = game.host.table().read_memory;
    game.host.table().read_memory = count_read;
    host_reads = 0;
}

TEST_F(GameMemory, AListIsReadAsItsHeaderAndItsEntriesInOneReadEach) {
    // The entries are 4096 * 16 = 65536 bytes. Two host reads for a list of this length show that
    // the cost does not grow with the number of entries.
    const uint64_t list = make_list(game, 4096, 16, 4096);
    count_host_reads(game);
    auto entries = marrowick::read_game_entity_list(list, "a set's entities", 4096);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 4096u);
    EXPECT_EQ(entries->back(), (marrowick::EntityListEntry{100 + 4095, 200 + 4095}));
    EXPECT_EQ(host_reads, 2);

    game.game->sites.set_property_slots(slots(64), 64, 64);
    marrowick::parking_game_image().set(game.image->address());
    ASSERT_EQ(marrowick::read_game_slot_list().size(), 64u);  // the table is located once
    // The call above also had to locate the table, which takes reads of its own. The count starts
    // again here so that it covers a plain repeat.
    host_reads = 0;
    ASSERT_EQ(marrowick::read_game_slot_list().size(), 64u);
    EXPECT_EQ(host_reads, 2) << "the 12-byte header, then the records";
}

TEST_F(GameMemory, PropertySlotTableWaitsForTheRecordedImage) {
    game.game->sites.set_property_slots(slots(3), 3, 8);
    // Without a recorded image the answer is an empty list, and asking too early does no lasting
    // harm: the same call succeeds once the image is set.
    EXPECT_TRUE(marrowick::read_game_slot_list().empty()) << "before the image is recorded";
    marrowick::parking_game_image().set(game.image->address());
    auto list = marrowick::read_game_slot_list();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2][0], 3);
    struct Case {
        uint16_t count, capacity;
        size_t expected;
    };
    // Count 0, count 65 and a count above the capacity all give an empty list, while 64 of 64 and
    // 1 of 1 show that both limits are inclusive.
    for (Case c :
         {Case{0, 8, 0}, Case{65, 100, 0}, Case{9, 8, 0}, Case{64, 64, 64}, Case{1, 1, 1}}) {
        game.game->sites.set_property_slots(slots(64), c.count, c.capacity);
        EXPECT_EQ(marrowick::read_game_slot_list().size(), c.expected)
            << c.count << "/" << c.capacity;
    }
    // The last case left count and capacity at 1, so the null pointer alone makes the list empty.
    // None of these refusals writes to the log, as the last check shows.
    game.image->put<uint64_t>(sim::kPropertySlotHeader, 0);
    EXPECT_TRUE(marrowick::read_game_slot_list().empty()) << "a null records pointer";
    EXPECT_TRUE(game.host.log().empty());
}

TEST_F(GameMemory, AnUnknownPropertyTableIsLoggedOnce) {
    // The operand follows three opcode bytes. Only the operand changes, so the instruction is
    // still recognised and the address it leads to is what gets refused; asking twice must leave
    // one line in the log.
    game.image->put<int32_t>(sim::kPropertySlotRecords + 3, 0x100);  // another operand
    marrowick::parking_game_image().set(game.image->address());
    EXPECT_TRUE(marrowick::read_game_slot_list().empty());
    EXPECT_TRUE(marrowick::read_game_slot_list().empty());
    EXPECT_THAT(game.host.log_texts(),
                ElementsAre("garage fallback disabled: unrecognised property table operands"));
}

TEST_F(GameMemory, APropertyTableSiteWithAnotherInstruction) {
    *game.image->at(sim::kPropertySlotCount) = 0x90;
    // The altered first byte makes the opcode check fail, and the text of that error becomes the
    // reason in the log line.
    EXPECT_EQ(marrowick::locate_property_table(game.image->address()), std::nullopt);
    EXPECT_THAT(game.host.log_texts(),
                ElementsAre(fmt::format("garage fallback disabled: the code at {:#x} is not the "
                                        "instruction this build has",
                                        game.image->address(sim::kPropertySlotCount))));
}

TEST_F(GameMemory, LightRoutines) {
    // The result is the pair of addresses in the running image, not the offsets from the
    // catalogue.
    auto routines = marrowick::check_light_routines(game.image->address());
    ASSERT_TRUE(routines);
    EXPECT_EQ(routines->first, at(sim::kFirstLightRoutine));
    EXPECT_EQ(routines->second, at(sim::kSecondLightRoutine));
}

TEST_F(GameMemory, LightRoutinesNameTheFirstCodeThatDiffers) {
    // Flipping the lowest bit changes a byte whatever its value, and flipping it again restores
    // it. The fifth place differs at its fourth byte, yet the message names the start of that
    // place, as an offset in the image.
    const uint64_t fifth = sim::kLightCode[4].offset, sixth = sim::kLightCode[5].offset;
    *game.image->at(fifth + 3) ^= 1;
    *game.image->at(sixth) ^= 1;
    auto routines = marrowick::check_light_routines(game.image->address());
    ASSERT_FALSE(routines);
    EXPECT_EQ(routines.error(), fmt::format("lights unread, the code at {:x} differs", fifth));
    *game.image->at(fifth + 3) ^= 1;
    EXPECT_FALSE(marrowick::check_light_routines(game.image->address())) << "checked once";
}

}  // namespace
