// Cash and the checking balance: the money rows and the holders they hang below.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "inventory/balance.hpp"
#include "inventory/money.hpp"
#include "support/unit/world_test.hpp"

namespace {

using marrowick::BalanceRows;
using marrowick::InventoryRow;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_support::show;

// Builds small trees of items in one inventory and checks what sum_money, read_balance,
// checking_total and money_fall make of them. A tree has an outer holder, inner holders below it
// and money rows below those. read_balance lists the first money row of each checking holder,
// largest quantity first, and adds the rest of the money below inner holders to other_money. Money
// that hangs from no such chain is in neither, though sum_money counts money rows wherever they
// hang.
constexpr uint64_t kInventory = 0x77;
constexpr uint32_t kMoney = sim::kMoneyKind;
constexpr uint32_t kOuter = 0x33d93b8c;
constexpr uint32_t kInnerKey = 0x58dd14da;
constexpr uint32_t kChecking = 0xdb44180c;

class InventoryMoney : public testing_support::WorldTest {
protected:
    // The parent is only a GUID and need not belong to an item, which lets a test hang a row below
    // a holder that does not exist.
    sim::Guid item(uint64_t number, uint32_t kind, uint32_t key, sim::Guid parent,
                   int64_t quantity = 0) {
        sim::Item made;
        made.guid = sim::make_guid(number);
        made.kind = kind;
        made.second_key = key;
        made.parent = parent;
        made.quantity = quantity;
        return world.inventories.add(kInventory, made).guid;
    }
    sim::Guid outer(uint64_t number) { return item(number, kOuter, 0, {}); }
    // The second key marks the item as an inner holder; its kind tells whether it is a checking
    // one.
    sim::Guid inner(uint64_t number, uint32_t kind, sim::Guid parent) {
        return item(number, kind, kInnerKey, parent);
    }
    sim::Guid money(uint64_t number, sim::Guid holder, int64_t quantity) {
        return item(number, kMoney, 0, holder, quantity);
    }
    // A failed read is reported here without ending the test, and the caller goes on with an empty
    // balance. A function that returns a value cannot use the ASSERT macros.
    BalanceRows balance() {
        marrowick::Result<BalanceRows> read = marrowick::fail("not run");
        run([&] { read = marrowick::read_balance(kInventory); });
        EXPECT_TRUE(read) << read.error();
        return read.value_or(BalanceRows{});
    }
    static std::vector<int64_t> quantities(const BalanceRows& balance) {
        std::vector<int64_t> found;
        for (const InventoryRow& row : balance.rows)
            found.push_back(row.quantity);
        return found;
    }
};

// A payment counts when the fall reaches its amount, so the fall must never wrap round to a
// large positive number (a rise read as a payment) or a negative one (a payment missed).
TEST(MoneyFall, IsTheDifferenceHeldAtTheLimits) {
    constexpr int64_t kMost = std::numeric_limits<int64_t>::max();
    constexpr int64_t kLeast = std::numeric_limits<int64_t>::min();
    struct Case {
        int64_t before, after, fall;
    };
    // Some of these only just fit: -1 to kMost is a fall of exactly kLeast, with nothing cut off.
    // One further, -2 to kMost, would be kLeast - 1 and is held at kLeast. In the other direction
    // kMost to -1 would be kMost + 1 and is held at kMost.
    const Case cases[] = {
        {100, 40, 60},       {40, 100, -60},      {kMost, -1, kMost},
        {kLeast, 1, kLeast}, {-2, kMost, kLeast}, {-1, kMost, kLeast},
        {0, kLeast, kMost},  {kMost, 0, kMost},   {-5, -5, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(marrowick::money_fall(c.before, c.after), c.fall)
            << c.before << " to " << c.after;
    }
}

TEST_F(InventoryMoney, CashIsTheSumOfEveryMoneyRow) {
    const sim::Guid o = outer(1);
    money(10, o, 250);
    // A negative quantity is taken off: 250 - 50 gives 200. This row has no holder either, which
    // makes no difference to cash.
    item(11, kMoney, 0x999, {}, -50);  // any second key counts
    item(12, 0x1234, 0, {}, 1000);     // not money
    marrowick::Result<int64_t> cash = 0;
    run([&] { cash = marrowick::sum_money(kInventory); });
    EXPECT_EQ(show(cash), "200");
}

TEST_F(InventoryMoney, CashBeyondTheRangeStopsAtItsLimit) {
    money(10, {}, std::numeric_limits<int64_t>::max());
    // The plain sum would be 5 past the largest int64_t.
    money(11, {}, 5);
    marrowick::Result<int64_t> cash = 0;
    run([&] { cash = marrowick::sum_money(kInventory); });
    EXPECT_EQ(cash, std::numeric_limits<int64_t>::max());
}

TEST_F(InventoryMoney, TheSecondRowUnderOneHolderIsOtherMoney) {
    const sim::Guid holder = inner(2, kChecking, outer(1));
    const sim::Guid first = money(10, holder, 30);
    // The later row goes to other_money although it is the larger one: the query order picks the
    // listed row, not the quantity. The checking total is therefore 30, not 70 or 100.
    money(11, holder, 70);
    const BalanceRows read = balance();
    ASSERT_EQ(read.rows.size(), 1u);
    EXPECT_EQ(read.rows[0].guid, first);
    EXPECT_EQ(read.other_money, 70);
    EXPECT_EQ(marrowick::checking_total(read), 30);
}

TEST_F(InventoryMoney, OnlyTheFourCheckingHolderKindsAreListed) {
    const sim::Guid o = outer(1);
    uint64_t n = 10;
    // Each holder takes number n and its money n + 1, and n moves on by 2, so no two items share a
    // GUID.
    for (uint32_t kind : {0xdb44180cu, 0x00fc0216u, 0x33894998u, 0x26457c8eu}) {
        money(n + 1, inner(n, kind, o), 1);
        n += 2;
    }
    // An inner holder of any other kind still counts, but its 500 goes to other_money and is not
    // listed.
    money(n + 1, inner(n, 0x12345678, o), 500);
    const BalanceRows read = balance();
    EXPECT_THAT(quantities(read), ElementsAre(1, 1, 1, 1));
    EXPECT_EQ(read.other_money, 500);
}

TEST_F(InventoryMoney, EqualQuantitiesKeepTheQueryOrder) {
    const sim::Guid o = outer(1);
    // Added as 5, 20, 20, 1 and expected as 20, 20, 5, 1: sorted downwards, with the two twenties
    // left in the order they were added.
    money(11, inner(10, kChecking, o), 5);
    const sim::Guid first_twenty = money(13, inner(12, kChecking, o), 20);
    const sim::Guid second_twenty = money(15, inner(14, kChecking, o), 20);
    money(17, inner(16, kChecking, o), 1);
    const BalanceRows read = balance();
    EXPECT_THAT(quantities(read), ElementsAre(20, 20, 5, 1));
    ASSERT_EQ(read.rows.size(), 4u);
    EXPECT_EQ(read.rows[0].guid, first_twenty);
    EXPECT_EQ(read.rows[1].guid, second_twenty);
    EXPECT_EQ(read.other_money, 0);
}

TEST_F(InventoryMoney, ManyEqualQuantitiesKeepTheQueryOrder) {
    const sim::Guid o = outer(1);
    std::vector<sim::Guid> by_quantity[3];
    // Forty rows with only the quantities 0, 10 and 20, because a sort that does not keep equal
    // rows in order may still happen to do so on a short list. The number ranges 100 to 139 and
    // 1000 to 1039 keep the GUIDs apart.
    for (uint64_t n = 0; n < 40; ++n) {
        const int64_t quantity = static_cast<int64_t>(n % 3) * 10;
        by_quantity[n % 3].push_back(money(1000 + n, inner(100 + n, kChecking, o), quantity));
    }
    std::vector<sim::Guid> expected;
    // The expected order is the 20s, then the 10s, then the 0s, each group as it was added. Rows
    // with a quantity of 0 must be listed too, or the sizes would differ.
    for (int q = 2; q >= 0; --q)
        expected.insert(expected.end(), by_quantity[q].begin(), by_quantity[q].end());
    const BalanceRows read = balance();
    ASSERT_EQ(read.rows.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(read.rows[i].guid, expected[i]) << "row " << i;
    }
}

TEST_F(InventoryMoney, AHolderWithoutAnOuterHolderIsPassedOver) {
    const sim::Guid o = outer(1);
    // Two inner holders answer to the same GUID: a checking one that hangs below no outer
    // holder, then one of another kind below the outer holder. Only the second one counts.
    inner(20, kChecking, sim::make_guid(99));
    sim::Item twin;
    twin.guid = sim::make_guid(20);
    twin.kind = 0x12345678;
    twin.second_key = kInnerKey;
    twin.parent = o;
    world.inventories.add(kInventory, twin);
    // Hangs below the shared GUID. If the checking holder were matched first, the 40 would be
    // listed as a row; it belongs in other_money.
    money(21, sim::make_guid(20), 40);
    // InventoryMoney below a holder that no outer holder holds counts nowhere.
    money(31, inner(30, kChecking, sim::make_guid(98)), 900);
    const BalanceRows read = balance();
    EXPECT_THAT(read.rows, IsEmpty());
    EXPECT_EQ(read.other_money, 40);
}

TEST_F(InventoryMoney, WithoutMoneyOrInnerHoldersNothingIsListed) {
    const sim::Guid o = outer(1);
    money(10, o, 100);  // below the outer holder itself, no inner holder at all
    const BalanceRows read = balance();
    EXPECT_THAT(read.rows, IsEmpty());
    // The 100 is not other money either: that takes an inner holder between the money row and the
    // outer holder.
    EXPECT_EQ(read.other_money, 0);
    EXPECT_EQ(world.inventories.queries_opened, 3u) << "all three lists are read first";
    EXPECT_EQ(world.inventories.open_slots(), 0u);
}

TEST_F(InventoryMoney, AFailedQueryIsTheAnswer) {
    world.inventories.no_free_slot = true;
    // Starts as a success, so the error below must come from the call.
    marrowick::Result<BalanceRows> read = BalanceRows{};
    run([&] { read = marrowick::read_balance(kInventory); });
    EXPECT_EQ(show(read), "error: no query slot was free");
}

}  // namespace
