// The protagonists' inventories, and what they hold.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "inventory/characters.hpp"
#include "inventory/item_ownership.hpp"
#include "natives/story_characters.hpp"
#include "support/unit/world_test.hpp"

namespace {

using marrowick::ItemGuid;
using ::testing::ElementsAre;
using testing_support::show;

// Checks how the active protagonist is found, and how held items and garage receipts are looked up
// across both protagonists' inventories. The fixture gives each protagonist an inventory, give
// puts rows into them, and the native call log shows which inventories were asked and in what
// order. Results that start as "not run" make a run that never assigns them show up as a failure.
constexpr uint32_t kFirst = sim::kFirstProtagonist;
constexpr uint32_t kSecond = sim::kSecondProtagonist;
constexpr uint64_t kFirstInventory = 0x1111'0000'0001;
constexpr uint64_t kSecondInventory = 0x2222'0000'0002;
constexpr uint64_t kInventoryOf = sim::native::kCharacterInventory.hash;
constexpr uint64_t kHeld = sim::native::kItemHeld.hash;
constexpr uint32_t kGarage = 0x6a6a0001;

class InventoryCharacters : public testing_support::WorldTest {
protected:
    InventoryCharacters() {
        world.inventories.inventory_of = {{kFirst, kFirstInventory}, {kSecond, kSecondInventory}};
    }
    // The reference reaches the row stored in the world, so a test can change its quantity or GUID
    // between two calls.
    sim::Item& give(uint64_t inventory, uint64_t number, uint32_t kind, int64_t quantity = 1) {
        return world.inventories.add(inventory, {sim::make_guid(number), kind, 0, {}, 0, quantity});
    }
    // Turns the answer into text so that one comparison covers success and failure. Only GUID
    // number 50 reads as "receipt 50", so a test that expects an owned garage must give its
    // receipt that number.
    std::string garage() {
        marrowick::Result<ItemGuid> owned = marrowick::fail("not run");
        run([&] { owned = marrowick::is_garage_owned(kGarage); });
        if (!owned) return "error: " + owned.error();
        return *owned == sim::make_guid(50) ? "receipt 50" : "another receipt";
    }
    std::vector<uint64_t> held_inventories() const {
        // The first argument of the held native is the inventory, so this lists the inventories
        // asked, in call order.
        std::vector<uint64_t> asked;
        for (const auto& call : game.game->natives.calls_of(kHeld))
            asked.push_back(call.arguments[0]);
        return asked;
    }
};

TEST_F(InventoryCharacters, TheActiveProtagonistsInventory) {
    struct Case {
        uint32_t played;
        uint32_t partner;
        uint64_t inventory;
        bool recognised;
        std::optional<uint32_t> protagonist;
    };
    // The played character decides when it is a protagonist. Otherwise the partner tells by
    // elimination: with 0x1234 played and the second protagonist as partner, the first is active.
    // When neither is known the first inventory is still given, but marked as not recognised, and
    // no protagonist is named.
    const Case cases[] = {
        {kFirst, kSecond, kFirstInventory, true, kFirst},
        {kSecond, kFirst, kSecondInventory, true, kSecond},
        {0x1234, kSecond, kFirstInventory, true, kFirst},
        {0x1234, kFirst, kSecondInventory, true, kSecond},
        {0x1234, 0x5678, kFirstInventory, false, std::nullopt},
    };
    for (const Case& c : cases) {
        world.inventories.played = c.played;
        world.inventories.partner = c.partner;
        marrowick::Result<marrowick::PlayerInventory> inventory = marrowick::fail("not run");
        marrowick::Result<std::optional<uint32_t>> protagonist = marrowick::fail("not run");
        run([&] {
            inventory = marrowick::get_player_inventory();
            protagonist = marrowick::find_active_protagonist();
        });
        const std::string label = fmt::format("played {:#x}, partner {:#x}", c.played, c.partner);
        // Must stop here on a failure, since the lines below read through the result.
        ASSERT_TRUE(inventory) << inventory.error();
        EXPECT_EQ(inventory->inventory, c.inventory) << label;
        EXPECT_EQ(inventory->recognised, c.recognised) << label;
        ASSERT_TRUE(protagonist) << protagonist.error();
        EXPECT_EQ(*protagonist, c.protagonist) << label;
    }
}

TEST_F(InventoryCharacters, BothInventoriesComeFirstProtagonistFirst) {
    marrowick::Result<std::array<uint64_t, 2>> inventories = marrowick::fail("not run");
    run([&] { inventories = marrowick::get_character_inventories(); });
    ASSERT_TRUE(inventories) << inventories.error();
    EXPECT_THAT(*inventories, ElementsAre(kFirstInventory, kSecondInventory));
    std::vector<uint64_t> asked;
    for (const auto& call : natives().calls_of(kInventoryOf))
        asked.push_back(call.arguments[0]);
    // The order of the asking is checked as well as the order of the answer.
    EXPECT_THAT(asked, ElementsAre(kFirst, kSecond));
}

TEST_F(InventoryCharacters, AFailedCharacterNativeIsTheAnswer) {
    // Both calls below need a protagonist's inventory first, so both pass on the text of this one
    // failed native.
    break_native(kInventoryOf);
    marrowick::Result<bool> held = false;
    marrowick::Result<marrowick::PlayerInventory> player = marrowick::fail("not run");
    run([&] {
        held = marrowick::is_item_held(kGarage);
        player = marrowick::get_player_inventory();
    });
    EXPECT_EQ(show(held), "error: " + testing_support::broken_text(1, 1));
    ASSERT_FALSE(player);
    EXPECT_EQ(player.error(), testing_support::broken_text(1, 1));
}

TEST_F(InventoryCharacters, AnItemIsHeldWhenEitherProtagonistHoldsIt) {
    // Starts as true, so the "false" below can only come from the call.
    marrowick::Result<bool> held = true;
    run([&] { held = marrowick::is_item_held(kGarage); });
    EXPECT_EQ(show(held), "false");
    EXPECT_THAT(held_inventories(), ElementsAre(kFirstInventory, kSecondInventory));

    give(kSecondInventory, 50, kGarage);
    // Empties the call log, so that what is read from it afterwards belongs to the next run alone.
    natives().clear_calls();
    run([&] { held = marrowick::is_item_held(kGarage); });
    EXPECT_EQ(show(held), "true");

    give(kFirstInventory, 51, kGarage);
    natives().clear_calls();
    run([&] { held = marrowick::is_item_held(kGarage); });
    EXPECT_EQ(show(held), "true");
    // Both protagonists hold the item by now, yet only the first inventory is asked: the search
    // stops at the first yes.
    EXPECT_THAT(held_inventories(), ElementsAre(kFirstInventory)) << "the first holder answers";
}

TEST_F(InventoryCharacters, AGarageIsOwnedThroughItsOneReceipt) {
    EXPECT_EQ(garage(), "error: Garage is not owned");
    give(kSecondInventory, 50, kGarage);
    // Rows of another kind in both inventories must neither count as a second receipt nor hide the
    // real one.
    give(kSecondInventory, 60, 0x999);
    give(kFirstInventory, 61, 0x999);
    EXPECT_EQ(garage(), "receipt 50") << "found in the second protagonist's inventory";
}

TEST_F(InventoryCharacters, TwoReceiptsCannotBeVerified) {
    give(kFirstInventory, 50, kGarage);
    // With two rows of the garage's kind in one inventory neither is picked; the answer is an
    // error, not the first match.
    give(kFirstInventory, 51, kGarage);
    EXPECT_EQ(garage(), "error: Cannot verify the garage receipt");
}

TEST_F(InventoryCharacters, AReceiptWithoutGuidOrQuantityCannotBeVerified) {
    // The held native says yes whatever the rows hold, so that only the receipt decides.
    natives().set_handler(kHeld, [](sim::NativeContext& call) { call.results[0] = 1; });
    sim::Item& receipt = give(kFirstInventory, 50, kGarage);
    // One field is spoiled at a time. Here the GUID is still good, so the zero quantity alone
    // causes the refusal.
    receipt.quantity = 0;
    EXPECT_EQ(garage(), "error: Cannot verify the garage receipt");
    receipt.quantity = 1;
    // The quantity is back at 1, which leaves the empty GUID as the only reason.
    receipt.guid = {};
    EXPECT_EQ(garage(), "error: Cannot verify the garage receipt");
    // With both fields good the same row is accepted, which shows that the two refusals came from
    // the fields and not from the replaced held native.
    receipt.guid = sim::make_guid(50);
    EXPECT_EQ(garage(), "receipt 50");
}

}  // namespace
