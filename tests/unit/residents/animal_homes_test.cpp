// A dog or cat in its home: the saved interior it belongs to, with its layout replayed, and the
// live piece of a saved addition that it may use. The home state's world owns Home (with an
// interior at its room point, room 7) and Bungalow.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <fmt/format.h>

#include "layouts/home_registry.hpp"
#include "residents/animal_homes.hpp"
#include "support/unit/home_state_world.hpp"

namespace {

using marrowick::AnimalHome;
using marrowick::HomeState;
using marrowick::LayoutRow;
using marrowick::Pose;
using marrowick::Vector3;

constexpr uint64_t kBowl = 0xc7416b1de292f417;  // the drinking design
constexpr uint64_t kBowlInstance = 7;

class AnimalHomes : public testing_support::HomeStateTest {
protected:
    AnimalHome home() const { return {kHome, kBoughtAt, kPrice, interior}; }
    std::string saved_interior() {
        marrowick::Result<marrowick::SavedInterior> answer = marrowick::fail("not run");
        in_tick([&] { answer = marrowick::require_saved_interior(home()); });
        if (!answer) return answer.error();
        return fmt::format("{:08x} in {}", answer->visit.key, answer->interior == interior);
    }
    void change_state(const std::function<void(HomeState&)>& change) {
        ASSERT_TRUE(marrowick::with_home_state(change));
    }
    // The player in Home's room, the home state settled on it.
    void in_home() {
        start();
        stand_at(kRoom);
        for (int i = 0; i < 4; ++i)
            tick(1);
    }
    // Home's saved edits as the registry holds them: one addition of the bowl in its room.
    void register_bowl() {
        marrowick::HomeLayout layout;
        layout.key = kHome;
        layout.receipt_time = kBoughtAt;
        layout.rows.push_back(bowl_row());
        marrowick::put_home_registry_layout(layout);
    }
    static LayoutRow bowl_row() {
        LayoutRow row;
        row.key.instance_id = kBowlInstance;
        row.key.model = kBowl;
        row.key.room_point = kRoom;
        row.key.position = kBowlAt;
        row.target = Pose{kBowlAt, 90};
        return row;
    }
    // The bowl standing in the room: its entity, the home's saved row and the live piece.
    void place_bowl() {
        sim::Entity bowl;
        bowl.type = sim::kObjectType;
        bowl.model = kBowl;
        bowl.position = {kBowlAt.x, kBowlAt.y, kBowlAt.z};
        bowl.heading = 1.5707964f;
        bowl_entity = world.entities.add(bowl).handle;
        // The home state entered the home, as it does once the home has saved edits.
        marrowick::Result<marrowick::HomeVisit> visit = marrowick::fail("not run");
        in_tick([&] { visit = marrowick::require_owned_property_here(base(), interior); });
        ASSERT_TRUE(visit) << visit.error();
        change_state([&](HomeState& state) {
            state.visit = *visit;
            state.world.anchor = kRoom;
            state.layout.rows.push_back(bowl_row());
            marrowick::LivePiece live;
            live.entity = bowl_entity;
            live.key = bowl_row().key;
            live.pose = Pose{kBowlAt, 90};
            state.world.live_pieces.push_back(live);
            state.world.replay_logged = true;
        });
    }
    sim::EntityHandle add_cat(sim::Vector3 at) {
        sim::Entity cat;
        cat.position = at;
        cat.interior = interior;
        return world.entities.add(cat).handle;
    }
    std::string furniture(sim::EntityHandle animal, uint64_t design = kBowl,
                          uint64_t instance = 0) {
        marrowick::Result<marrowick::AnimalFurniture> answer = marrowick::fail("not run");
        in_tick(
            [&] { answer = marrowick::find_animal_furniture(home(), animal, design, instance); });
        if (!answer) return answer.error();
        return fmt::format("{} at {}", answer->entity == bowl_entity ? "the bowl" : "another",
                           marrowick::format_pose(answer->pose));
    }

    static constexpr Vector3 kBowlAt{kRoom.x + 1, kRoom.y + 1, kRoom.z};
    sim::EntityHandle bowl_entity;
};

TEST_F(AnimalHomes, TheSavedInteriorIsTheRecordedHomesWithItsLayoutReplayed) {
    EXPECT_EQ(saved_interior(), "H unavailable");
    in_home();
    EXPECT_EQ(saved_interior(), "1a2b0001 in true");

    // Edits saved in the room that the world has not yet replayed.
    register_bowl();
    EXPECT_EQ(saved_interior(), "wait for layout replay");
    // The home state's world replayed them in that room.
    change_state([](HomeState& state) {
        state.world.anchor = kRoom;
        state.world.replay_logged = true;
        state.world.replay_confirmed = 1;
        state.world.replay_total = 1;
    });
    EXPECT_EQ(saved_interior(), "1a2b0001 in true");
    change_state([](HomeState& state) { state.world.replay_confirmed = 0; });
    EXPECT_EQ(saved_interior(), "wait for layout replay");

    // An editing step waiting, the player outdoors, in the other home, no layouts at all.
    change_state([](HomeState& state) {
        state.world.replay_confirmed = 1;
        state.editor_request.emplace();
    });
    EXPECT_EQ(saved_interior(), "wait for a saved interior");
    change_state([](HomeState& state) { state.editor_request.reset(); });
    stand_at({15, 15, 0});
    tick();
    EXPECT_EQ(saved_interior(), "wait for a saved interior");
    stand_at(kBungalowRoom);
    tick();
    EXPECT_EQ(saved_interior(), "another home");
    change_state([](HomeState& state) { state.store.reset(); });
    EXPECT_EQ(saved_interior(), "no saved layout");
}

// The ticks ask again and again, so the ownership comes from the owned keys' kept read, never
// from the file on the script thread: a sale made outside is seen once that read is looked at
// again (within a second), not by the check itself.
TEST_F(AnimalHomes, TheSavedInteriorsOwnershipIsTheKeptReadsOfTheOwnedFile) {
    in_home();
    ASSERT_EQ(saved_interior(), "1a2b0001 in true");
    save.write("marrowick-owned.tsv",
               "# marrowick owned 1: time, key, price, name\n"
               "1767225700\t1a2b0002\t212000\tBungalow\n");
    EXPECT_EQ(saved_interior(), "1a2b0001 in true");
    tick(1.1);
    EXPECT_EQ(saved_interior(), "Stand inside an owned property or near your home entrance");
}

TEST_F(AnimalHomes, TheAnimalUsesTheLivePieceOfASavedAdditionInItsRoom) {
    EXPECT_EQ(furniture({}), "H unavailable");
    in_home();
    const sim::EntityHandle cat = add_cat({kRoom.x - 1, kRoom.y, kRoom.z});
    change_state([](HomeState& state) { state.world.replay_logged = false; });
    EXPECT_EQ(furniture(cat), "wait for layout replay");
    change_state([](HomeState& state) { state.world.replay_logged = true; });
    EXPECT_EQ(furniture(cat), "use a saved addition in the same home interior") << "no visit";

    place_bowl();
    EXPECT_EQ(furniture(cat),
              "the bowl at Pose { at: Vector3 { x: 11.0, y: 41.0, z: 0.0 }, "
              "heading: 90.0 }");
    EXPECT_EQ(furniture(cat, kBowl, kBowlInstance), furniture(cat));
    EXPECT_EQ(furniture(cat, kBowl, 8), "no such addition here");
    EXPECT_EQ(furniture(cat, 0), "use a saved addition in the same home interior");
    EXPECT_EQ(furniture(cat, 0x791cd8be171477ca), "no such addition here");

    // The bowl moved in the world: not as its saved edit says.
    world.entities.find(bowl_entity)->position.x += 0.5f;
    EXPECT_EQ(furniture(cat), "furniture missing or still moving");
    world.entities.find(bowl_entity)->position.x -= 0.5f;

    // The animal elsewhere: in another interior, or in the interior but not in the bowl's room.
    world.entities.find(cat)->interior = bungalow_interior;
    EXPECT_EQ(furniture(cat), "use a saved addition in the same home interior");
    world.entities.find(cat)->interior = interior;
    world.entities.find(cat)->position = {kRoom.x + 8, kRoom.y, kRoom.z};
    world.entities.find(cat)->room = 8;
    EXPECT_EQ(furniture(cat), "use furniture in the animal's room");

    // The addition's row without a target: removed.
    change_state([](HomeState& state) { state.layout.rows.back().target.reset(); });
    EXPECT_EQ(furniture(cat), "removed");
}

}  // namespace
