// Whether a property is held: through the owned keys or the first inventory that holds it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "inventory/property_holding.hpp"
#include "support/unit/world_test.hpp"

namespace {

using marrowick::PropertyIdentity;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_support::show;

// Checks is_item_in_inventories for the three property sources. A home is looked up by key in the
// list of owned keys without touching the game, while a garage or place is looked up by item
// through the held native, one inventory after the other until one says yes.
constexpr uint64_t kFirstInventory = 0x1111'0000'0001;
constexpr uint64_t kSecondInventory = 0x2222'0000'0002;
constexpr uint64_t kHeld = sim::native::kItemHeld.hash;

class PropertyHolding : public testing_support::WorldTest {
protected:
    PropertyHolding() {
        world.inventories.inventory_of = {{sim::kFirstProtagonist, kFirstInventory},
                                          {sim::kSecondProtagonist, kSecondInventory}};
    }
    std::string held(const PropertyIdentity& property, std::vector<uint32_t> owned) {
        const std::array<uint64_t, 2> inventories{kFirstInventory, kSecondInventory};
        std::string answer;
        run([&] {
            answer = show(marrowick::is_item_in_inventories(property, inventories, owned));
        });
        return answer;
    }
};

// All three identities share item and key, so only the source can make their answers differ.
constexpr PropertyIdentity kHome{.source = 0, .item = 0x6a6a, .key = 0x500};
// A garage's kind is 4 and a place's may be anything, 0 included: the source decides.
constexpr PropertyIdentity kGarage{.source = 1, .item = 0x6a6a, .key = 0x500};
constexpr PropertyIdentity kPlace{.source = 2, .item = 0x6a6a, .key = 0x500};

TEST_F(PropertyHolding, AListedHomeIsHeldThroughTheOwnedKeysAlone) {
    EXPECT_EQ(held(kHome, {}), "false");
    EXPECT_EQ(held(kHome, {0x400, 0x500}), "true");
    EXPECT_EQ(held(kHome, {0x400}), "false");
    // No native ran in any of the three lookups, so neither a listed nor an unlisted key falls
    // back to the inventories.
    EXPECT_THAT(called(), IsEmpty());
}

TEST_F(PropertyHolding, AGarageOrPlaceIsHeldThroughTheFirstInventoryThatHoldsIt) {
    EXPECT_EQ(held(kGarage, {0x500}), "false") << "the owned keys do not count";
    // Nothing holds the item yet, so both inventories have to be asked before the answer is no.
    EXPECT_EQ(natives().calls_of(kHeld).size(), 2u);
    world.inventories.add(kSecondInventory, {sim::make_guid(1), 0x6a6a, 0, {}, 0, 1});
    // Drops the two calls of the garage lookup, so that the list below shows the place lookup
    // alone.
    natives().clear_calls();
    EXPECT_EQ(held(kPlace, {}), "true");
    std::vector<uint64_t> asked;
    for (const auto& call : natives().calls_of(kHeld))
        asked.push_back(call.arguments[0]);
    EXPECT_THAT(asked, ElementsAre(kFirstInventory, kSecondInventory));
}

}  // namespace
