// Where the game keeps a vehicle's ownership item, followed through the protagonists'
// inventories, and the texts of the links.
#include <gtest/gtest.h>

#include "parking/inventory_link.hpp"
#include "support/unit/world_test.hpp"

namespace {

using marrowick::InventoryLink;

// Both must fit in 32 bits, as link_of takes the inventory number as uint32_t, and must differ
// from the 0, 0xFFFFFFFF and 0x3333 that EachOutcome passes for other outcomes.
constexpr uint64_t kFirstInventory = 0x1111;
constexpr uint64_t kSecondInventory = 0x2222;

TEST(InventoryLinks, TheirTexts) {
    struct Case {
        InventoryLink link;
        std::string text;
    };
    // A storage number prints as eight hex digits with leading zeros, so 0xab reads 000000ab; the
    // two numbers that read "impound" show no digits at all.
    const Case cases[] = {
        {marrowick::NoInventoryLink{}, "no inventory link"},
        {marrowick::PersonalInventoryLink{{1, 2}}, "personal inventory"},
        {marrowick::GameStorageLink{0x87d55cde}, "game storage 87d55cde"},
        {marrowick::GameStorageLink{0xab}, "game storage 000000ab"},
        {marrowick::GameStorageLink{0x46e1135f}, "impound"},
        {marrowick::GameStorageLink{0x5919b7d0}, "impound"},
        {marrowick::UnconfirmedLink{"missing item"}, "unconfirmed inventory link (missing item)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(marrowick::format_inventory_link(c.link), c.text);
    const InventoryLink one = marrowick::PersonalInventoryLink{{1, 2}};
    // The same two halves swapped, so a comparison that ignored their order would fail here.
    const InventoryLink other = marrowick::PersonalInventoryLink{{2, 1}};
    const InventoryLink same = marrowick::PersonalInventoryLink{{1, 2}};
    EXPECT_TRUE(one == same);
    EXPECT_FALSE(one == other) << "the GUID is the payload";
    EXPECT_TRUE(InventoryLink{marrowick::NoInventoryLink{}} == InventoryLink{});
}

class VehicleLinks : public testing_support::WorldTest {
protected:
    VehicleLinks() {
        // The first protagonist's inventory exists but gets no items, which is what lets a lookup
        // there end in "missing item".
        world.inventories.inventory_of = {{sim::kFirstProtagonist, kFirstInventory},
                                          {sim::kSecondProtagonist, kSecondInventory}};
        // A vehicle item under a personal storage, one under a garage's, one without parent.
        world.inventories.add(kSecondInventory,
                              {sim::make_guid(1), 0x77, 0, sim::make_guid(2), 0, 1});
        // The parent's second value settles the outcome: this one makes item 1 personal, while
        // item 4's makes item 3 game storage under that same number.
        world.inventories.add(kSecondInventory, {sim::make_guid(2), 0x9d966c16, 0, {}, 0, 1});
        world.inventories.add(kSecondInventory,
                              {sim::make_guid(3), 0x77, 0, sim::make_guid(4), 0, 1});
        world.inventories.add(kSecondInventory, {sim::make_guid(4), 0x87d55cde, 0, {}, 0, 1});
        // Item 9 is never added, so the item itself is found and only the step to its parent
        // fails.
        world.inventories.add(kSecondInventory,
                              {sim::make_guid(5), 0x77, 0, sim::make_guid(9), 0, 1});
    }
    // Puts a new vehicle into the shared world on each call and returns the link's text; a failed
    // lookup gets the prefix "error: ", so it can't pass for a link.
    std::string link_of(uint32_t inventory, sim::Guid guid) {
        sim::Entity vehicle;
        vehicle.type = sim::kVehicleType;
        vehicle.script_number = inventory;
        vehicle.script_name = guid;
        const marrowick::EntityHandle handle = world.entities.add(vehicle).handle;
        std::string text;
        run([&] {
            auto link = marrowick::vehicle_items_reason(handle);
            text = link ? marrowick::format_inventory_link(*link) : "error: " + link.error();
        });
        return text;
    }
};

TEST_F(VehicleLinks, EachOutcome) {
    EXPECT_EQ(link_of(0xFFFFFFFF, {}), "no inventory link");
    EXPECT_EQ(link_of(0, {}), "no inventory link");
    // Only the last byte is set, and the inventory is a valid one, so the GUID alone causes the
    // outcome.
    sim::Guid half{};
    half[15] = 1;
    EXPECT_EQ(link_of(kSecondInventory, half), "unconfirmed inventory link (incomplete item GUID)");
    EXPECT_EQ(link_of(0x3333, sim::make_guid(1)),
              "unconfirmed inventory link (outside the player inventories)");
    // Item 1 does exist, but in the second inventory: the search keeps to the inventory that the
    // vehicle names.
    EXPECT_EQ(link_of(kFirstInventory, sim::make_guid(1)),
              "unconfirmed inventory link (missing item)");
    EXPECT_EQ(link_of(kSecondInventory, sim::make_guid(5)),
              "unconfirmed inventory link (missing parent)");
    EXPECT_EQ(link_of(kSecondInventory, sim::make_guid(1)), "personal inventory");
    EXPECT_EQ(link_of(kSecondInventory, sim::make_guid(3)), "game storage 87d55cde");
}

TEST_F(VehicleLinks, ThePersonalLinkCarriesTheItemsGuid) {
    sim::Entity vehicle;
    vehicle.script_number = kSecondInventory;
    vehicle.script_name = sim::make_guid(1);
    const marrowick::EntityHandle handle = world.entities.add(vehicle).handle;
    // Starts as a failure, so the assertion below also catches a lambda that never ran.
    marrowick::Result<InventoryLink> link = marrowick::fail("not run");
    run([&] { link = marrowick::vehicle_items_reason(handle); });
    ASSERT_TRUE(link) << link.error();
    // The GUID carried is that of the vehicle's own item, 1, and not of its parent, 2.
    EXPECT_EQ(
        *link,
        InventoryLink{marrowick::PersonalInventoryLink{marrowick::guid_number(sim::make_guid(1))}});
}

}  // namespace
