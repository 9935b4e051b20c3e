// The player's garages: the garage rows of the property table whose item is one of the game's
// garages, whose slot of the game's property slot table is in use, and which a protagonist
// holds; near the vehicle, or anywhere.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "catalogue/catalogue.hpp"
#include "game/code_sites.hpp"
#include "lib/game_image.hpp"
#include "marking/owned_garages.hpp"
#include "support/allocation_counter.hpp"
#include "support/unit/world_test.hpp"

namespace {

using marrowick::Property;
using marrowick::PropertySource;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr uint64_t kInventoryOf = sim::native::kCharacterInventory.hash;
constexpr uint64_t kHeld = sim::native::kItemHeld.hash;
constexpr uint64_t kFirstInventory = 0x51;
constexpr uint64_t kSecondInventory = 0x52;

Property garage(uint32_t key, uint32_t item, float x, float y) {
    return {"Lock-Up", 950, PropertySource::Garage, 4, key, item, x, y, 3};
}

class OwnedGarages : public testing_support::WorldTest {
protected:
    OwnedGarages() {
        using marrowick::kGarageItems;
        marrowick::install_property_table({
            garage(0x1a2b0003, kGarageItems[0], 40, 2),       // held, in use, near
            garage(0x1a2b0004, kGarageItems[1], 1000, 0),     // held, in use, far
            garage(0x1a2b0005, kGarageItems[2], 10, 0),       // held, its slot not in use
            garage(0x1a2b0006, kGarageItems[3], 10, 0),       // held, no slot
            garage(0x1a2b0007, kGarageItems[4], 10, 0),       // in use, not held
            garage(0x1a2b0008, 0x0badcafe, 10, 0),            // held, in use, not a garage item
            garage(0x1a2b0009, kGarageItems[6], 85, 0),       // 85 m away
            garage(0x1a2b000a, kGarageItems[7], 0, -85.01f),  // just beyond
            // A place of kind 1 with a garage's item is not a garage.
            {"Boathouse", 1, PropertySource::Place, 1, 0x1a2b000b, kGarageItems[5], 5, 0, 0},
        });
        std::vector<std::array<uint8_t, 64>> slots;
        for (uint32_t item : {kGarageItems[0], kGarageItems[1], kGarageItems[4], 0x0badcafeu,
                              kGarageItems[5], kGarageItems[6], kGarageItems[7]}) {
            slots.push_back(sim::make_property_slot(item, 0));
        }
        slots.push_back(sim::make_property_slot(kGarageItems[2], 1));
        game.game->sites.set_property_slots(slots, static_cast<uint16_t>(slots.size()), 64);

        sim::Inventories& inventories = world.inventories;
        inventories.inventory_of[sim::kFirstProtagonist] = kFirstInventory;
        inventories.inventory_of[sim::kSecondProtagonist] = kSecondInventory;
        uint64_t number = 1;
        for (uint32_t item : {kGarageItems[0], kGarageItems[1], kGarageItems[2], kGarageItems[3],
                              0x0badcafeu, kGarageItems[5], kGarageItems[6], kGarageItems[7]}) {
            // Every other one in the second protagonist's inventory.
            inventories.add(number % 2 ? kFirstInventory : kSecondInventory,
                            {sim::make_guid(number), item, 0, {}, 0, 1});
            ++number;
        }
    }
    // The log without the lines of the test's tick.
    std::vector<std::string> reported() const {
        std::vector<std::string> lines;
        for (const std::string& line : game.host.log_texts()) {
            if (!line.starts_with("natives: ") && !line.starts_with("script tick: ")) {
                lines.push_back(line);
            }
        }
        return lines;
    }
    // One look, in the room that the fixture keeps from one look to the next as the marking
    // does.
    std::vector<uint32_t> find(std::optional<marrowick::Vector3> point) {
        std::vector<uint32_t> keys{0xe0010001};
        run([&] { marrowick::find_owned_garages_near(keys, point, room); });
        return keys;
    }

    marrowick::GarageLookRoom room;
};

TEST_F(OwnedGarages, AGarageCountsWhenItsSlotIsInUseAndAProtagonistHoldsIt) {
    marrowick::parking_game_image().set(game.image->address());
    EXPECT_THAT(find(std::nullopt),
                ElementsAre(0xe0010001, 0x1a2b0003, 0x1a2b0004, 0x1a2b0009, 0x1a2b000a));
    EXPECT_THAT(find(marrowick::Vector3{0, 0, 500}),
                ElementsAre(0xe0010001, 0x1a2b0003, 0x1a2b0009))
        << "within 85 m on the ground plane";
    // The inventories are fetched once for all the garages.
    natives().clear_calls();
    (void)find(std::nullopt);
    EXPECT_EQ(natives().calls_of(kInventoryOf).size(), 2u);
    EXPECT_THAT(reported(), IsEmpty());
}

// Once its room has grown, a look allocates nothing, near a point and anywhere, and still
// answers as the first look did.
TEST_F(OwnedGarages, ALookInAKeptRoomAllocatesNothing) {
    marrowick::parking_game_image().set(game.image->address());
    natives().set_recording(false);
    (void)find(std::nullopt);
    std::vector<uint32_t> anywhere, near;
    anywhere.reserve(8);
    near.reserve(8);
    uint64_t allocations = 0;
    run([&] {
        testing_support::AllocationCounter counter;
        marrowick::find_owned_garages_near(anywhere, std::nullopt, room);
        marrowick::find_owned_garages_near(near, marrowick::Vector3{0, 0, 500}, room);
        allocations = counter.count();
    });
    EXPECT_EQ(allocations, 0u);
    EXPECT_THAT(anywhere, ElementsAre(0x1a2b0003, 0x1a2b0004, 0x1a2b0009, 0x1a2b000a));
    EXPECT_THAT(near, ElementsAre(0x1a2b0003, 0x1a2b0009));
}

TEST_F(OwnedGarages, WithoutTheSlotTableNoGarageCountsAndTheGameIsNotAsked) {
    // The parking table has not recorded the game image: the slot table reads as empty.
    EXPECT_THAT(find(std::nullopt), ElementsAre(0xe0010001));
    EXPECT_THAT(called(), IsEmpty());
}

// The inventories or the held native failing.
class OwnedGaragesWithABrokenNative : public OwnedGarages,
                                      public ::testing::WithParamInterface<uint64_t> {
protected:
    OwnedGaragesWithABrokenNative() { break_native(GetParam()); }
};

TEST_P(OwnedGaragesWithABrokenNative, AGarageThatCannotBeCheckedIsLeftOutQuietly) {
    marrowick::parking_game_image().set(game.image->address());
    EXPECT_THAT(find(std::nullopt), ElementsAre(0xe0010001));
    EXPECT_THAT(reported(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Natives, OwnedGaragesWithABrokenNative,
                         ::testing::Values(kInventoryOf, kHeld));

}  // namespace
