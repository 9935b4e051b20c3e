// A vehicle's mod items read from the game's record, and the fitting of saved items onto a
// vehicle that was brought back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "parking/mod_items.hpp"
#include "support/unit/world_test.hpp"

namespace {

using marrowick::EntityHandle;
using marrowick::ItemFitting;
using ::testing::ElementsAre;
using testing_support::show;

constexpr uint64_t kFitItem = sim::native::kVehicleFitItem.hash;
constexpr uint64_t kModItems = sim::native::kVehicleModItems.hash;

// An error gets a prefix to stay apart from a read that found no items, which gives an empty
// string. Items are unpadded lower-case hex: {0x10, 0xdeadbeef} gives "10,deadbeef".
std::string show_items(const marrowick::Result<std::vector<uint32_t>>& items) {
    if (!items) return "error: " + items.error();
    return fmt::format("{:x}", fmt::join(*items, ","));
}

std::string show_step(const marrowick::Result<std::optional<std::string>>& step) {
    if (!step) return "error: " + step.error();
    return step->value_or("nothing");
}

class ModItems : public testing_support::WorldTest {
protected:
    // The reference is to the entity in the world, so tests change its record after adding it. One
    // test uses a first reference after a second add, so adding must not move earlier entities.
    sim::Entity& add_vehicle(std::vector<uint32_t> items) {
        sim::Entity vehicle;
        vehicle.type = sim::kVehicleType;
        vehicle.model = 0x2b;
        vehicle.mod_items = std::move(items);
        return world.entities.add(vehicle);
    }
    std::string read(EntityHandle vehicle) {
        std::string answer;
        run([&] { answer = show_items(marrowick::read_vehicle_mod_items(vehicle)); });
        return answer;
    }
    std::string step(ItemFitting& fitting, EntityHandle vehicle, std::vector<uint32_t> saved) {
        std::string answer;
        run([&] { answer = show_step(marrowick::fit_saved_mod_items(fitting, vehicle, saved)); });
        return answer;
    }
    std::vector<uint64_t> fitted() const {
        std::vector<uint64_t> items;
        for (const auto& call : game.game->natives.calls_of(kFitItem))
            items.push_back(call.arguments[2]);
        return items;
    }
};

TEST_F(ModItems, TheRecordsItemsInTheGamesOrder) {
    // 0x10 is there twice: duplicates are kept and nothing is sorted.
    EXPECT_EQ(read(add_vehicle({0x10, 0xdeadbeef, 0x10}).handle), "10,deadbeef,10");
    EXPECT_EQ(read(add_vehicle({}).handle), "");
    sim::Entity& bare = add_vehicle({0x10});
    bare.has_mod_record = false;
    EXPECT_EQ(read(bare.handle), "") << "address 0: no items";
    EXPECT_EQ(read(EntityHandle{77, 78}), "") << "the game knows no such vehicle";
}

TEST_F(ModItems, TheRecordsLimits) {
    sim::Entity& wide = add_vehicle({1, 2, 3});
    wide.mod_element_size = 8;
    EXPECT_EQ(read(wide.handle),
              "error: the vehicle's mod items are 3 of 8 bytes, not item hashes");
    sim::Entity& full = add_vehicle(std::vector<uint32_t>(1024, 0xabc));
    const std::string all = read(full.handle);
    EXPECT_EQ(std::count(all.begin(), all.end(), ','), 1023) << "a count of 1024 is read";
    // The vector still holds 1024 items; the record's count alone passes the limit, and the read
    // is refused whole, not cut to 1024.
    full.mod_count = 1025;
    EXPECT_EQ(read(full.handle),
              "error: the vehicle's mod items are 1025 of 4 bytes, not item hashes");
    // The switch is on the world, not on one vehicle, so it comes last: even a well-formed record
    // fails now.
    world.vehicles.unreadable_records = true;
    EXPECT_EQ(read(add_vehicle({1}).handle),
              "error: the vehicle's mod items at 0x18 cannot be read");
}

TEST_F(ModItems, FittingTheMissingItemsThenReporting) {
    sim::Entity& vehicle = add_vehicle({0x22});
    ItemFitting fitting{true, vehicle.handle, 3};
    // 0x22 is already there, so two fit calls are made for one try. The report waits for a later
    // step, which reads the record again to see what was really fitted.
    EXPECT_EQ(step(fitting, vehicle.handle, {0x11, 0x22, 0x33}), "nothing");
    EXPECT_THAT(fitted(), ElementsAre(0x11, 0x33)) << "only the missing ones, in saved order";
    EXPECT_TRUE(fitting.pending);
    EXPECT_EQ(fitting.tries, 2);
    // Without this, fitted() below would still list the two calls of the first step.
    natives().clear_calls();
    EXPECT_EQ(step(fitting, vehicle.handle, {0x11, 0x22, 0x33}), "3 of 3 saved mod items fitted");
    EXPECT_FALSE(fitting.pending);
    EXPECT_TRUE(fitted().empty());
    EXPECT_EQ(step(fitting, vehicle.handle, {0x11, 0x22, 0x33}), "nothing") << "no longer pending";
}

TEST_F(ModItems, WithNoTriesLeftTheReportShowsWhatIsThere) {
    sim::Entity& vehicle = add_vehicle({0x22});
    // With 0 tries the step makes no fit call, yet it still reads the record and counts 0x22 as 1
    // of 3.
    ItemFitting fitting{true, vehicle.handle, 0};
    EXPECT_EQ(step(fitting, vehicle.handle, {0x11, 0x22, 0x33}), "1 of 3 saved mod items fitted");
    EXPECT_FALSE(fitting.pending);
    EXPECT_TRUE(fitted().empty());
    // Items the game refuses use up the tries.
    world.vehicles.refused_items = {0x33};
    // The first step fits 0x11 and asks for 0x33 in vain (tries 2 to 1), the second finds 0x33
    // still missing (1 to 0), and the third reports 0x11 and 0x22 as 2 of 3.
    ItemFitting again{true, vehicle.handle, 2};
    EXPECT_EQ(step(again, vehicle.handle, {0x11, 0x22, 0x33}), "nothing");
    EXPECT_EQ(step(again, vehicle.handle, {0x11, 0x22, 0x33}), "nothing");
    EXPECT_EQ(step(again, vehicle.handle, {0x11, 0x22, 0x33}), "2 of 3 saved mod items fitted");
}

TEST_F(ModItems, NothingToFitEndsTheFitting) {
    sim::Entity& vehicle = add_vehicle({});
    sim::Entity& other = add_vehicle({});
    ItemFitting fitting{true, vehicle.handle, 3};
    EXPECT_EQ(step(fitting, other.handle, {0x11}), "nothing") << "another vehicle";
    EXPECT_FALSE(fitting.pending);
    // The step above cleared pending, so the fitting is armed anew. Ending without a fit call
    // costs no try: 3 stays 3.
    fitting = {true, vehicle.handle, 3};
    EXPECT_EQ(step(fitting, vehicle.handle, {}), "nothing") << "no saved items";
    EXPECT_FALSE(fitting.pending);
    EXPECT_EQ(fitting.tries, 3);
    EXPECT_TRUE(fitted().empty());
}

TEST_F(ModItems, AFailedReadKeepsTheFittingPending) {
    break_native(kModItems);
    sim::Entity& vehicle = add_vehicle({});
    ItemFitting fitting{true, vehicle.handle, 2};
    // The failed read costs a try, 2 to 1, but leaves pending set, so a later step can read again.
    EXPECT_EQ(step(fitting, vehicle.handle, {0x11}),
              "error: " + testing_support::broken_text(3, 0));
    EXPECT_TRUE(fitting.pending);
    EXPECT_EQ(fitting.tries, 1);
}

}  // namespace
