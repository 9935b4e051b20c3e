// Queries of a game inventory: the filter, the rows, and the slot that is always freed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "inventory/query_inventory.hpp"
#include "support/unit/world_test.hpp"

namespace {

using marrowick::InventoryRow;
using marrowick::kAnyKey;
using marrowick::query_inventory;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_support::show;

// Checks the life of one query: open a slot with a filter, read the rows by index, free the slot.
// The fixture fills one inventory and runs query_inventory, and the tests then compare the rows,
// the order of the native calls and the number of slots still open. Once a slot was opened,
// freeing it is tried whether or not the rows could be read, and a failure to free it outweighs
// rows already read.
constexpr uint64_t kInventory = 0x1234'5678'9abc;
constexpr uint32_t kMoney = sim::kMoneyKind;
constexpr uint64_t kOpen = sim::native::kOpenQuery.hash;
constexpr uint64_t kRow = sim::native::kReadRow.hash;
constexpr uint64_t kFree = sim::native::kFreeQuery.hash;
constexpr uint64_t kFirstSlot = sim::Inventories::kFirstSlot;

class InventoryQuery : public testing_support::WorldTest {
protected:
    sim::Item& item(uint64_t number, uint32_t kind, uint32_t second_key = 0) {
        sim::Item made;
        made.guid = sim::make_guid(number);
        made.kind = kind;
        made.second_key = second_key;
        // The quantity repeats the item's number, so the quantities of a result tell which items
        // it holds.
        made.quantity = static_cast<int64_t>(number);
        return world.inventories.add(kInventory, made);
    }
    marrowick::Result<std::vector<InventoryRow>> query(uint32_t kind, uint32_t key) {
        marrowick::Result<std::vector<InventoryRow>> rows = marrowick::fail("not run");
        run([&] { rows = query_inventory(kInventory, kind, key); });
        return rows;
    }
    // Lists the first argument of each call to the native. For the row and free natives that is
    // the query slot.
    std::vector<uint64_t> calls_of(uint64_t hash) const {
        std::vector<uint64_t> slots;
        for (const auto& call : game.game->natives.calls_of(hash))
            slots.push_back(call.arguments[0]);
        return slots;
    }
};

TEST_F(InventoryQuery, RowsCopyEveryFieldOfTheGamesRecord) {
    sim::Item& money = item(1, kMoney, 0x11);
    money.parent = sim::make_guid(77);
    money.word = 0xfeedf00d;
    // Negative and too large for 32 bits, so a quantity cut short or read as unsigned would not
    // match.
    money.quantity = -(int64_t{1} << 40);
    auto rows = query(kMoney, kAnyKey);
    ASSERT_TRUE(rows) << rows.error();
    ASSERT_EQ(rows->size(), 1u);
    const InventoryRow& row = rows->front();
    EXPECT_EQ(row.guid, money.guid);
    EXPECT_EQ(row.parent, money.parent);
    EXPECT_EQ(row.quantity, -(int64_t{1} << 40));
    EXPECT_EQ(row.kind, uint32_t{kMoney});
    EXPECT_EQ(row.word, 0xfeedf00du);
    EXPECT_EQ(world.inventories.open_slots(), 0u);
}

TEST_F(InventoryQuery, TheFilterSelectsByKindAndSecondKey) {
    item(1, 0xaaaa, 0x10);
    item(2, 0xbbbb, 0x10);
    item(3, 0xaaaa, 0x20);
    item(4, 0xcccc, 0x30);
    struct Case {
        uint32_t kind;
        uint32_t key;
        std::vector<int64_t> quantities;
    };
    // Both parts of the filter must match, and kAnyKey leaves out the part it stands in. Kind
    // 0xaaaa alone finds items 1 and 3; with the second key 0x20 only item 3 is left. A kind that
    // no item has gives an empty result, not an error.
    const Case cases[] = {{0xaaaa, kAnyKey, {1, 3}},
                          {kAnyKey, 0x10, {1, 2}},
                          {0xaaaa, 0x20, {3}},
                          {kAnyKey, kAnyKey, {1, 2, 3, 4}},
                          {0xdddd, kAnyKey, {}}};
    for (const Case& c : cases) {
        auto rows = query(c.kind, c.key);
        ASSERT_TRUE(rows) << rows.error();
        std::vector<int64_t> quantities;
        for (const InventoryRow& row : *rows)
            quantities.push_back(row.quantity);
        EXPECT_EQ(quantities, c.quantities) << std::hex << c.kind << " " << c.key;
    }
    EXPECT_EQ(world.inventories.open_slots(), 0u);
}

TEST_F(InventoryQuery, ACountOf100GivesTheFirst64RowsAndFreesTheSlot) {
    for (uint64_t n = 1; n <= 100; ++n)
        item(n, kMoney);
    auto rows = query(kMoney, kAnyKey);
    ASSERT_TRUE(rows) << rows.error();
    ASSERT_EQ(rows->size(), 64u);
    EXPECT_EQ(rows->front().quantity, 1);
    EXPECT_EQ(rows->back().quantity, 64);
    // Reading stops at 64 as well; the other 36 rows are never asked for.
    EXPECT_EQ(natives().calls_of(kRow).size(), 64u);
    EXPECT_THAT(calls_of(kFree), ElementsAre(kFirstSlot));
    EXPECT_EQ(world.inventories.open_slots(), 0u);
}

TEST_F(InventoryQuery, ACountOf0GivesNothingAndFreesTheSlot) {
    item(1, 0xaaaa);
    auto rows = query(kMoney, kAnyKey);
    ASSERT_TRUE(rows) << rows.error();
    EXPECT_THAT(*rows, IsEmpty());
    // With a count of 0 no row is asked for, but the slot was opened and must still be freed.
    EXPECT_THAT(natives().calls_of(kRow), IsEmpty());
    EXPECT_THAT(calls_of(kFree), ElementsAre(kFirstSlot));
    EXPECT_EQ(world.inventories.open_slots(), 0u);
}

TEST_F(InventoryQuery, ASlotTheGameDoesNotFreeFailsTheQueryAndDropsItsRows) {
    item(1, kMoney);
    // The free native runs but the game keeps the slot. The row that was read is given up, and the
    // caller gets the error instead.
    world.inventories.refuse_free = true;
    EXPECT_EQ(show(query(kMoney, kAnyKey)), "error: query slot 7 was not freed");
    EXPECT_EQ(natives().calls_of(kRow).size(), 1u) << "the rows were read first";
    EXPECT_EQ(world.inventories.open_slots(), 1u) << "the game still holds it";
}

TEST_F(InventoryQuery, NoFreeSlotAsksNothingFurther) {
    item(1, kMoney);
    world.inventories.no_free_slot = true;
    EXPECT_EQ(show(query(kMoney, kAnyKey)), "error: no query slot was free");
    // No slot was given, so there is nothing to read and nothing to free.
    EXPECT_THAT(called(), ElementsAre(kOpen));
}

TEST_F(InventoryQuery, AFailedRowStopsTheReadingButTheSlotIsStillFreed) {
    item(1, kMoney);
    item(2, kMoney);
    break_native(kRow);
    EXPECT_EQ(show(query(kMoney, kAnyKey)), "error: " + testing_support::broken_text(3, 1));
    // A native that was broken leaves no entry in this list, so the row call is missing while the
    // free that follows it is there.
    EXPECT_THAT(called(), ElementsAre(kOpen, kFree)) << "one failed row ends the reading";
    EXPECT_EQ(world.inventories.open_slots(), 0u);
}

TEST_F(InventoryQuery, AFailedFreeIsTheAnswer) {
    item(1, kMoney);
    break_native(kFree);
    // The row was read without trouble, but the result is still the error of the free call.
    EXPECT_EQ(show(query(kMoney, kAnyKey)), "error: " + testing_support::broken_text(1, 1));
    EXPECT_THAT(called(), ElementsAre(kOpen, kRow));
}

TEST_F(InventoryQuery, TheFreeSpeaksBeforeAFailedRow) {
    // Which failure answers when several happen: the free's own failure, then a slot the game
    // kept, then the row that failed.
    item(1, kMoney);
    break_native(kRow);
    world.inventories.refuse_free = true;
    // The failed row alone would have answered with broken_text(3, 1); the slot that was kept
    // takes its place.
    EXPECT_EQ(show(query(kMoney, kAnyKey)), "error: query slot 7 was not freed");
    EXPECT_THAT(called(), ElementsAre(kOpen, kFree));
}

TEST_F(InventoryQuery, AFailedFreeSpeaksBeforeAFailedRow) {
    item(1, kMoney);
    break_native(kRow);
    break_native(kFree);
    // The text is that of the free native, not of the row native. Both are broken, so only the
    // open shows among the calls.
    EXPECT_EQ(show(query(kMoney, kAnyKey)), "error: " + testing_support::broken_text(1, 1));
    EXPECT_THAT(called(), ElementsAre(kOpen));
}

TEST_F(InventoryQuery, TheRowsAreAskedInOrderOfTheOpenedSlot) {
    item(1, kMoney);
    item(2, kMoney);
    item(3, kMoney);
    auto rows = query(kMoney, kAnyKey);
    ASSERT_TRUE(rows) << rows.error();
    EXPECT_THAT(called(), ElementsAre(kOpen, kRow, kRow, kRow, kFree));
    std::vector<std::pair<uint64_t, uint64_t>> asked;
    for (const auto& call : natives().calls_of(kRow))
        asked.emplace_back(call.arguments[0], call.arguments[1]);
    // Indexes start at 0 and rise by one, each paired with the slot that the open call gave.
    EXPECT_THAT(asked, ElementsAre(std::pair<uint64_t, uint64_t>{kFirstSlot, 0},
                                   std::pair<uint64_t, uint64_t>{kFirstSlot, 1},
                                   std::pair<uint64_t, uint64_t>{kFirstSlot, 2}));
}

TEST_F(InventoryQuery, AFailedOpenIsTheAnswer) {
    break_native(kOpen);
    EXPECT_EQ(show(query(kMoney, kAnyKey)), "error: " + testing_support::broken_text(3, 1));
    // The open failed, so there is no slot and neither a row nor a free call may follow.
    EXPECT_THAT(called(), IsEmpty());
}

}  // namespace
