// One item's record read by its GUID.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "natives/item_record.hpp"
#include "natives/item_value.hpp"
#include "support/unit/world_test.hpp"

namespace {

constexpr uint64_t kFirstInventory = 0x1111'0000'0001;
constexpr uint64_t kItemValue = sim::native::kItemValue.hash;

using ItemValue = testing_support::WorldTest;

TEST_F(ItemValue, AnItemsValueOnlyForTheAskedGuid) {
    world.inventories.add(kFirstInventory,
                          {sim::make_guid(4), 0x44, 0, sim::make_guid(5), 9, 1234});
    marrowick::Result<std::optional<marrowick::GameItemRecord>> found = marrowick::fail("not run"),
                                                                missing =
                                                                    marrowick::fail("not run");
    run([&] {
        found = marrowick::read_item_value(kFirstInventory, sim::make_guid(4));
        missing = marrowick::read_item_value(kFirstInventory, sim::make_guid(6));
    });
    ASSERT_TRUE(found && missing);
    ASSERT_TRUE(found->has_value());
    EXPECT_EQ((*found)->guid, sim::make_guid(4));
    EXPECT_EQ((*found)->parent, sim::make_guid(5));
    EXPECT_EQ((*found)->kind, 0x44u);
    EXPECT_EQ((*found)->word, 9u);
    EXPECT_EQ((*found)->value, 1234u);
    EXPECT_FALSE(missing->has_value());

    // A game that says yes but fills in another item's record.
    natives().set_handler(kItemValue, [](sim::NativeContext& call) {
        std::array<uint8_t, sim::item_record::kSize> record{};
        record[0] = 0x99;
        std::memcpy(reinterpret_cast<void*>(call.arguments[2]), record.data(), record.size());
        call.results[0] = 1;
    });
    run([&] { found = marrowick::read_item_value(kFirstInventory, sim::make_guid(4)); });
    ASSERT_TRUE(found) << found.error();
    EXPECT_FALSE(found->has_value());
}

}  // namespace
