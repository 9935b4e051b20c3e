// Payments: the spend request as the game reads it, and what it takes from the world.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "inventory/balance.hpp"
#include "inventory/spend_money.hpp"
#include "support/unit/world_test.hpp"

namespace {

using marrowick::BalanceRows;
using marrowick::InventoryRow;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_support::show;

// Drives the balance reading and the spend request against a simulated game that holds one
// inventory with two money stacks, 100 and 80. The fixture builds the inventory, and the tests
// read its rows and spend from them inside one run(). They then hold the answer against what is
// left in the stacks and what the game recorded.
constexpr uint64_t kInventory = 0x5150;
constexpr uint64_t kSpend = sim::native::kSpend.hash;

class InventorySpend : public testing_support::WorldTest {
protected:
    InventorySpend() {
        // The fourth field is the guid of the holding item: none for the outer one, the outer one
        // for both holders, and a holder for a stack of money.
        sim::Item outer{sim::make_guid(1), 0x33d93b8c, 0, {}, 0, 0};
        sim::Item big_holder{sim::make_guid(2), 0xdb44180c, 0x58dd14da, outer.guid, 0, 0};
        sim::Item small_holder{sim::make_guid(3), 0x26457c8e, 0x58dd14da, outer.guid, 0, 0};
        auto& items = world.inventories;
        items.add(kInventory, outer);
        items.add(kInventory, big_holder);
        items.add(kInventory, small_holder);
        // The stack of 80 goes in before the stack of 100, so the largest-first order expected
        // later cannot come from the order of adding.
        small =
            items
                .add(kInventory, {sim::make_guid(10), sim::kMoneyKind, 0, small_holder.guid, 0, 80})
                .guid;
        big =
            items.add(kInventory, {sim::make_guid(11), sim::kMoneyKind, 0, big_holder.guid, 0, 100})
                .guid;
    }
    int64_t quantity(const sim::Guid& guid) {
        return world.inventories.find(kInventory, guid)->quantity;
    }
    // Reads the checking rows, then spends from them in the same tick.
    marrowick::Result<uint32_t> spend(uint32_t amount) {
        // If the reading fails, its ASSERT leaves only the lambda; the caller then gets this error
        // instead of a success.
        marrowick::Result<uint32_t> spent = marrowick::fail("not run");
        run([&] {
            auto balance = marrowick::read_balance(kInventory);
            ASSERT_TRUE(balance) << balance.error();
            spent = marrowick::spend_money(kInventory, amount, balance->rows);
        });
        return spent;
    }
    sim::Guid small, big;
};

TEST_F(InventorySpend, TheGameTakesTheAmountFromTheGivenRows) {
    // 150 is more than either stack holds: the 100 goes whole and 50 comes from the 80, which
    // leaves 30.
    auto spent = spend(150);
    ASSERT_TRUE(spent) << spent.error();
    ASSERT_EQ(world.inventories.spends.size(), 1u);
    const sim::SpendRecord& record = world.inventories.spends[0];
    EXPECT_EQ(*spent, record.transaction);
    EXPECT_NE(*spent, 0u);
    EXPECT_EQ(record.inventory, kInventory);
    EXPECT_EQ(record.amount, 150u);
    EXPECT_THAT(record.rows, ElementsAre(big, small)) << "largest first, as read_balance lists";
    EXPECT_EQ(quantity(big), 0);
    EXPECT_EQ(quantity(small), 30);
}

TEST_F(InventorySpend, ARefusedSpendTakesNothing) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::function<std::vector<InventoryRow>(std::vector<InventoryRow>)> rows;
        uint32_t amount;
    };
    auto same = [](std::vector<InventoryRow> rows) { return rows; };
    // The cases share one world, so the second clears the refusal set by the first. Its 181 is
    // then one more than the 100 + 80 in the rows.
    const Case cases[] = {
        {"the game refuses", [&] { world.inventories.refuse_spend = true; }, same, 10},
        {"more than the rows hold", [&] { world.inventories.refuse_spend = false; }, same, 181},
        {"a row the game does not know", [] {},
         [](std::vector<InventoryRow> rows) {
             // Spoils the first row's guid alone. The other stack's 80 would cover the 10, yet the
             // request is refused as a whole.
             rows[0].guid[3] ^= 0xFF;
             return rows;
         },
         10},
        {"no rows", [] {}, [](std::vector<InventoryRow>) { return std::vector<InventoryRow>{}; },
         10},
    };
    for (const Case& c : cases) {
        c.arrange();
        marrowick::Result<uint32_t> spent = 0;
        run([&] {
            auto balance = marrowick::read_balance(kInventory);
            ASSERT_TRUE(balance) << balance.error();
            spent = marrowick::spend_money(kInventory, c.amount, c.rows(balance->rows));
        });
        EXPECT_EQ(show(spent), "error: the game refused the spend request") << c.what;
        EXPECT_EQ(quantity(big), 100) << c.what;
        EXPECT_EQ(quantity(small), 80) << c.what;
    }
    EXPECT_THAT(world.inventories.spends, IsEmpty());
    // Four cases, four calls: even the request with no rows is left to the game to refuse.
    EXPECT_EQ(natives().calls_of(kSpend).size(), 4u) << "each request reached the game";
}

TEST_F(InventorySpend, AFailedCallIsTheAnswer) {
    // The balance can still be read, so the answer is the spend's own failure and not the "not
    // run" of a failed reading.
    break_native(kSpend);
    EXPECT_EQ(show(spend(10)), "error: " + testing_support::broken_text(2, 1));
    EXPECT_EQ(quantity(big), 100);
}

}  // namespace
