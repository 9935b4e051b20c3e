// The objects that looks add, against the double's creation tasks, entities and rooms: asked for
// once, taken away when no look adds them, taken from the finished creations by their own
// model and place only, asked for again after 15 s three times at most; and the placing tick's
// room checks every 0.3 s, the search toward the player and around the spot, the spot it finds
// kept with the object's change, and its pause after a failure.
//
// Sections:
//   1. The world of the objects
//   2. Asking and taking away
//   3. Rooms

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "game/game_build.hpp"
#include "lib/game_image.hpp"
#include "making/creation_tasks.hpp"
#include "placing/placed_objects.hpp"
#include "support/unit/making_world.hpp"

namespace {

using marrowick::PieceAdd;
using marrowick::PieceChange;
using marrowick::PlacedObject;
using marrowick::PlacingStage;
using marrowick::Vector3;
using testing::ElementsAre;
using testing::IsEmpty;

// ---- 1. The world of the objects --------------------------------------------------------------

constexpr uint32_t kHome = 0x1a2b0001;
constexpr uint64_t kVase = 0xA5E;
constexpr Vector3 kSpot{2, 2, 0};
const PieceChange kAddVase{PieceAdd{45, 3}, kVase, 0, kSpot};
const PieceChange kAddBowl{PieceAdd{0, 0}, 0xB0E1, 0, {3, 3, 0}};

class PlacedObjects : public testing_support::MakingTest {
protected:
    PlacedObjects() { marrowick::preset_objects_game_image().set(base()); }

    std::string sync(marrowick::PropertyKey key, std::vector<PieceChange> changes) {
        std::string answer;
        in_tick([&] {
            auto lines = marrowick::sync_preset_objects(key, changes);
            if (!lines) {
                answer = "error: " + lines.error();
                return;
            }
            for (const std::string& line : *lines)
                answer += (answer.empty() ? "" : "; ") + line;
        });
        return answer;
    }
    // A placing tick after the given seconds.
    void tick(double seconds = 0.3) {
        clock.advance(marrowick::seconds_f(seconds));
        in_tick(marrowick::placing_tick);
    }
    // The game makes what was asked for, and the placing tick takes it.
    void make() {
        frames(6);
        tick(0);
    }
    PlacedObject object(size_t index = 0) const {
        return marrowick::copy_placed_objects().at(index);
    }
    sim::Entity& entity_of(const PlacedObject& placed) {
        sim::Entity* found = world.entities.find(placed.entity.value());
        EXPECT_NE(found, nullptr);
        return *found;
    }
    std::vector<std::string> placing_lines() const {
        std::vector<std::string> lines;
        for (const std::string& line : game.host.log_texts()) {
            if (line.starts_with("placing: ")) lines.push_back(line);
        }
        return lines;
    }
};

// ---- 2. Asking and taking away ------------------------------------------------------------------

TEST_F(PlacedObjects, AnAddIsAskedForOnceAndItsObjectTakesNoOtherFeaturesCreation) {
    EXPECT_EQ(sync(kHome, {kAddVase}), "piece 000a5e asked for");
    EXPECT_EQ(sync(kHome, {kAddVase}), "") << "asked for already";
    frames(6);
    // Two finished creations of other features: the vase's model elsewhere, another model at
    // the vase's spot.
    ASSERT_EQ(testing_support::show(ask(testing_support::creation_task(
                  marrowick::CreationKind::Object, kVase, {9, 9, 0}))),
              "ok");
    frames(6);
    ASSERT_EQ(testing_support::show(ask(testing_support::creation_task(
                  marrowick::CreationKind::HomePiece, 0xB0E1, kSpot))),
              "ok");
    frames(6);
    tick(0);

    const PlacedObject vase = object();
    ASSERT_TRUE(vase.entity);
    sim::Entity& made = entity_of(vase);
    EXPECT_EQ(made.position, (sim::Vector3{2, 2, 0}));
    EXPECT_EQ(made.tint, 3u);
    EXPECT_NEAR(made.heading, 45 * marrowick::kDegreesToRadians, 1e-5);
    EXPECT_EQ(world.creations.requests.size(), 3u);
    in_tick([] {
        EXPECT_TRUE(marrowick::take_object_creation(kVase, {9, 9, 0}));
        EXPECT_TRUE(marrowick::take_object_creation(0xB0E1, kSpot));
    });
}

TEST_F(PlacedObjects, ALookWithoutItsAddTakesTheObjectAwayAlsoWhenItNeverArrived) {
    EXPECT_EQ(sync(kHome + 1, {kAddBowl}), "piece 00b0e1 asked for");
    make();
    world.creations.give_no_task = true;
    EXPECT_EQ(sync(kHome, {kAddVase}), "piece 000a5e asked for");
    frames(4);  // the game gave no task: nothing comes
    EXPECT_EQ(sync(kHome, {}), "piece 000a5e taken away") << "it never arrived";
    world.creations.give_no_task = false;
    EXPECT_EQ(sync(kHome, {kAddVase}), "piece 000a5e asked for");
    make();
    sim::Entity& made = entity_of(object(1));
    EXPECT_EQ(sync(kHome, {kAddBowl}), "piece 000a5e taken away; piece 00b0e1 asked for")
        << "another place's bowl is not this place's";
    EXPECT_TRUE(made.deleted);
    ASSERT_EQ(marrowick::copy_placed_objects().size(), 2u);
    EXPECT_EQ(object(0).key, kHome + 1) << "the other place's object stays";
    EXPECT_TRUE(object(0).entity);
}

TEST_F(PlacedObjects, AnObjectThatArrivesAfterItsLookDroppedItIsDeleted) {
    EXPECT_EQ(sync(kHome, {kAddVase}), "piece 000a5e asked for");
    EXPECT_EQ(sync(kHome, {}), "piece 000a5e taken away") << "before the game made it";
    make();
    ASSERT_EQ(world.creations.requests.size(), 1u);
    size_t made_objects = 0;
    for (const sim::Entity& entity : world.entities.all()) {
        if (entity.model_hash != kVase) continue;
        ++made_objects;
        EXPECT_TRUE(entity.deleted) << "no record wants it: it does not stay in the world";
    }
    EXPECT_EQ(made_objects, 1u);
    EXPECT_THAT(
        placing_lines(),
        ElementsAre("placing: piece 000a5e came after its look no longer added it: deleted"));
    EXPECT_THAT(marrowick::copy_placed_objects(), IsEmpty());

    // Wanted again: the object that comes now is the look's.
    EXPECT_EQ(sync(kHome, {kAddVase}), "piece 000a5e asked for");
    make();
    ASSERT_TRUE(object().entity);
    EXPECT_FALSE(entity_of(object()).deleted);
    EXPECT_EQ(placing_lines().size(), 1u);
}

TEST_F(PlacedObjects, AFailingDeleteKeepsEveryObjectNotYetTakenAway) {
    break_native(sim::native::kEntityClaim.hash);
    EXPECT_EQ(sync(kHome, {kAddVase, kAddBowl}), "piece 000a5e asked for")
        << "one creation at a time: the bowl waits for the next call";
    make();
    EXPECT_EQ(sync(kHome, {kAddVase, kAddBowl}), "piece 00b0e1 asked for");
    make();
    EXPECT_EQ(sync(kHome, {}), "error: " + testing_support::broken_text(4, 0));
    EXPECT_EQ(marrowick::copy_placed_objects().size(), 2u) << "tried again at the next call";
}

TEST_F(PlacedObjects, AnObjectThatNeverArrivesIsAskedForAgainAfter15SecondsThreeTimesAtMost) {
    creation().set_tasks_finish(false);
    auto never_made = [&] {
        frames(1);
        clock.advance(std::chrono::seconds(5));
        frames(2);  // the making side gives the task up
    };
    EXPECT_EQ(sync(kHome, {kAddVase}), "piece 000a5e asked for");
    never_made();
    clock.advance(std::chrono::seconds(9));
    EXPECT_EQ(sync(kHome, {kAddVase}), "") << "14 s after it was asked for";
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(sync(kHome, {kAddVase}), "piece 000a5e asked for again");
    never_made();
    clock.advance(std::chrono::seconds(10));
    EXPECT_EQ(sync(kHome, {kAddVase}), "piece 000a5e asked for again");
    never_made();
    clock.advance(std::chrono::seconds(60));
    EXPECT_EQ(sync(kHome, {kAddVase}), "") << "asked for three times";
    EXPECT_EQ(world.creations.requests.size(), 3u);
    EXPECT_EQ(object().attempts, 3u);
}

// ---- 3. Rooms -----------------------------------------------------------------------------------

TEST_F(PlacedObjects, ThreeChecksInNoRoomMoveTheObjectTowardThePlayerIntoARoom) {
    world.entities.player().position = {3, 2, 0};
    world.entities.rooms.push_back({{2.02f, 1, -1}, {3, 3, 1}, 7});
    ASSERT_EQ(sync(kHome, {kAddVase}), "piece 000a5e asked for");
    make();  // the first check
    sim::Entity& made = entity_of(object());
    const uint32_t placed = made.placements;
    tick(0.1);
    EXPECT_EQ(object().no_room_checks, 1u) << "checked every 0.3 s, not sooner";
    tick(0.2);
    EXPECT_EQ(made.placements, placed) << "two checks in no room";
    tick();
    EXPECT_EQ(made.position, (sim::Vector3{2.025f, 2, 0})) << "0.025 toward the player";
    EXPECT_EQ(object().state, PlacingStage::Searching);
    tick();
    EXPECT_EQ(object().state, PlacingStage::Settled);
    EXPECT_EQ(object().wanted, (Vector3{2.025f, 2, 0}));
    EXPECT_THAT(placing_lines(), ElementsAre("placing: piece 000a5e at 2.00 2.00 0.00 was in no "
                                             "room, so not drawn: now at 2.025 2.000 0.00"));
}

TEST_F(PlacedObjects, NoSpotWithin10CentimetresInARoomPutsItBackWithOneLine) {
    ASSERT_EQ(sync(kHome, {kAddVase}), "piece 000a5e asked for");
    make();
    sim::Entity& made = entity_of(object());
    for (int check = 2; check <= 30; ++check)
        tick();
    EXPECT_EQ(object().state, PlacingStage::GivenUp) << "27 spots tried";
    EXPECT_EQ(made.position, (sim::Vector3{2, 2, 0}));
    const uint32_t placed = made.placements;
    for (int check = 0; check < 5; ++check)
        tick();
    EXPECT_EQ(made.placements, placed) << "no further move";
    EXPECT_THAT(placing_lines(),
                ElementsAre("placing: piece 000a5e at 2.00 2.00 0.00 is in no room and no place "
                            "within 10 cm is: the game does not draw it there"));
}

// The spot a search finds may lie 0.1 from where the look adds the object: the object still
// belongs to its change, and a new copy of it, asked for at the change's spot, is taken.
TEST_F(PlacedObjects, AnObjectThatASearchMovedFarStaysWithItsChange) {
    world.entities.player().position = {2, -3, 0};
    world.entities.rooms.push_back({{1.99f, 2.09f, -1}, {2.01f, 2.11f, 1}, 7});
    ASSERT_EQ(sync(kHome, {kAddVase}), "piece 000a5e asked for");
    make();
    for (int check = 0; check < 40 && object().state != PlacingStage::Settled; ++check)
        tick();
    ASSERT_EQ(object().wanted, (Vector3{2, 2.1f, 0})) << "0.1 beyond, on the third ring";
    sim::Entity& first = entity_of(object());

    EXPECT_EQ(sync(kHome, {kAddVase}), "") << "neither taken away nor asked for again";
    EXPECT_FALSE(first.deleted);
    first.present = false;  // the game let it go
    clock.advance(std::chrono::seconds(15));
    EXPECT_EQ(sync(kHome, {kAddVase}), "piece 000a5e asked for again");
    make();
    const PlacedObject again = object();
    ASSERT_TRUE(again.entity) << "the new copy is the object's";
    EXPECT_NE(*again.entity, first.handle);
    EXPECT_EQ(entity_of(again).position, (sim::Vector3{2, 2.1f, 0})) << "at the spot found";
    in_tick([] { EXPECT_FALSE(marrowick::take_any_creation()); });
}

TEST_F(PlacedObjects, AFailingCheckPausesTheChecksFor30Seconds) {
    break_native(sim::native::kEntityRoom.hash);
    ASSERT_EQ(sync(kHome, {kAddVase}), "piece 000a5e asked for");
    make();
    tick();
    tick(29.6);
    tick(0.1);
    const std::string line =
        "placing: the placed pieces' rooms are not kept: " + testing_support::broken_text(2, 1);
    EXPECT_THAT(placing_lines(), ElementsAre(line, line)) << "at the first check and 30 s later";
}

}  // namespace
