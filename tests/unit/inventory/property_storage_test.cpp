// Adding a property's game item to the character's property storage.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "inventory/item_ownership.hpp"
#include "inventory/property_storage.hpp"
#include "support/unit/world_test.hpp"

namespace {

using ::testing::IsEmpty;
using testing_support::show;

// Adds an item through add_to_property_storage and checks both the request the game received and
// the row that results. The call first looks for a storage row in the inventory, then asks the
// game to put the item below it and returns the transaction number. The fixture adds no storage by
// itself, so a test that wants the add to be asked calls add_storage first.
constexpr uint64_t kInventory = 0xabc0;
constexpr uint64_t kAdd = sim::native::kAddItem.hash;
constexpr uint32_t kGarage = 0x6a6a0001;

class InventoryStorage : public testing_support::WorldTest {
protected:
    InventoryStorage() {
        // The second protagonist gets an inventory as well, since a lookup of held items works on
        // both.
        world.inventories.inventory_of = {{sim::kFirstProtagonist, kInventory},
                                          {sim::kSecondProtagonist, 0xdef0}};
    }
    sim::Guid add_storage(uint64_t number) {
        return world.inventories
            .add(kInventory, {sim::make_guid(number), sim::kPropertyStorageKind, 0, {}, 0, 1})
            .guid;
    }
    marrowick::Result<uint32_t> add(uint32_t item) {
        marrowick::Result<uint32_t> added = marrowick::fail("not run");
        run([&] { added = marrowick::add_to_property_storage(kInventory, item); });
        return added;
    }
};

TEST_F(InventoryStorage, TheItemIsPutBelowTheFirstStorage) {
    const sim::Guid storage = add_storage(1);
    // A second storage, so that the test shows which of the two is chosen.
    add_storage(2);
    auto added = add(kGarage);
    ASSERT_TRUE(added) << added.error();
    ASSERT_EQ(world.inventories.adds.size(), 1u);
    EXPECT_EQ(*added, world.inventories.adds[0].transaction);
    EXPECT_EQ(world.inventories.adds[0].item, kGarage);
    EXPECT_EQ(world.inventories.adds[0].storage, storage);
    // The new row is the last one in the inventory, after the two storage rows.
    const sim::Item& item = world.inventories.items[kInventory].back();
    EXPECT_EQ(item.kind, kGarage);
    EXPECT_EQ(item.parent, storage);
    EXPECT_EQ(item.quantity, 1);

    marrowick::Result<bool> held = false;
    run([&] { held = marrowick::is_item_held(kGarage); });
    EXPECT_EQ(show(held), "true") << "the game now holds it";
}

TEST_F(InventoryStorage, WithoutStorageNothingIsAsked) {
    EXPECT_EQ(show(add(kGarage)), "error: the inventory has no property storage");
    // The missing storage is noticed before the add native is reached.
    EXPECT_THAT(natives().calls_of(kAdd), IsEmpty());
}

TEST_F(InventoryStorage, ARefusedAddAddsNothing) {
    add_storage(1);
    // Here the native runs and the game says no; in the last test the call itself fails. The two
    // give different errors.
    world.inventories.refuse_add = true;
    EXPECT_EQ(show(add(kGarage)), "error: the game refused the add request");
    EXPECT_THAT(world.inventories.adds, IsEmpty());
    // The one row left is the storage itself.
    EXPECT_EQ(world.inventories.items[kInventory].size(), 1u);
}

TEST_F(InventoryStorage, AFailedCallIsTheAnswer) {
    add_storage(1);
    break_native(kAdd);
    EXPECT_EQ(show(add(kGarage)), "error: " + testing_support::broken_text(2, 1));
}

}  // namespace
