// A look's changes of its interior's pieces: the queries of the pieces table, the changes of
// the place that a look takes back, and their application to the double's model hides and set
// entities, counted by what changed in the world.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>

#include "built/model_hides.hpp"
#include "placing/pieces_table.hpp"
#include "placing/preset_pieces.hpp"
#include "support/unit/world_test.hpp"

namespace {

using marrowick::PieceAdd;
using marrowick::PieceChange;
using marrowick::PieceCounts;
using marrowick::PieceHide;
using marrowick::PieceMove;
using marrowick::Vector3;
using testing::ElementsAre;
using testing::IsEmpty;

// Checks which changes a look asks for and which of its place it takes back, then applies such
// lists to a simulated interior and counts what really changed. The queries read the shared pieces
// table, which their test fills itself under the lock. The application tests pass their lists
// directly, and successive calls build on each other: the world and the remembered place of each
// set entity carry over from one call to the next.
constexpr uint32_t kHome = 0x1a2b0001;
constexpr uint32_t kInterior = 0x1291;
constexpr uint32_t kSet = 0x5E7A;
constexpr uint64_t kLamp = 0x1A4B;
constexpr uint64_t kBuilt = 0xB0117;
constexpr uint32_t kNoSet = marrowick::kNoEntitySet;

// With `kNoSet` the change works through the model hides; the lamp's changes name a set and act on
// that set's entity.
const PieceChange kHideBuilt{PieceHide{}, kBuilt, kNoSet, {1, 1, 1}};
const PieceChange kHideLamp{PieceHide{}, kLamp, kSet, {4, 4, 0}};
const PieceChange kMoveLamp{PieceMove{{1, 0, 0}, 0, 90}, kLamp, kSet, {4, 4, 0}};
const PieceChange kAddVase{PieceAdd{45, 3}, 0xA5E, 0, {2, 2, 0}};

TEST(PresetPieceQueries, TheLooksChangesThePlacesAndThoseTakenBack) {
    {
        marrowick::PiecesTable& table = marrowick::pieces_table();
        std::unique_lock lock(table.lock);
        // One row has another key and one differs only in the capital of `Warm`, so the queries
        // must match the key exactly and the look by case.
        table.rows = {
            {kHome, "warm", kHideBuilt}, {kHome, "cool", kMoveLamp}, {kHome + 1, "warm", kHideLamp},
            {kHome, "warm", kAddVase},   {kHome, "Warm", kHideLamp},
        };
    }
    EXPECT_THAT(marrowick::find_look_changes(kHome, "warm"), ElementsAre(kHideBuilt, kAddVase));
    const std::vector<PieceChange> place = marrowick::find_place_changes(kHome);
    EXPECT_THAT(place, ElementsAre(kHideBuilt, kMoveLamp, kAddVase, kHideLamp));
    const std::vector<PieceChange> look{kAddVase};
    std::vector<PieceChange> twice = place;
    // `kMoveLamp` is now in the list twice, yet must come out once; `kAddVase` drops out because
    // the look still has it.
    twice.push_back(kMoveLamp);
    EXPECT_THAT(marrowick::changes_taken_back(look, twice),
                ElementsAre(kHideBuilt, kMoveLamp, kHideLamp))
        << "the place's order, each once, none of the look's";
}

class PresetPieces : public testing_support::WorldTest {
protected:
    sim::Entity& add_lamp() {
        sim::Entity entity;
        entity.type = sim::kObjectType;
        entity.model = 0x5EED000000000000 | kLamp;  // noise above the model's hash
        // Slightly off the changes' {4, 4, 0}, by 0.03, 0.04 and 0.02 on the axes, which still
        // counts as the same place.
        entity.position = {4.03f, 3.96f, 0.02f};
        sim::Entity& lamp = world.entities.add(entity);
        world.entity_sets[{kInterior, kSet}].push_back(lamp.handle);
        return lamp;
    }
    // Makes the changes of `look` and undoes those of `back` in one call, and turns counts or
    // error into one string to compare.
    std::string apply(std::vector<PieceChange> look, std::vector<PieceChange> back) {
        std::string answer;
        run([&] {
            auto counts = marrowick::apply_preset_pieces(kInterior, look, back);
            answer = counts
                         ? fmt::format("{} made, {} taken back", counts->made, counts->taken_back)
                         : "error: " + counts.error();
        });
        return answer;
    }
};

TEST_F(PresetPieces, AHideAlreadyThereOrOneNotThereCountsNothing) {
    EXPECT_EQ(apply({kHideBuilt}, {}), "1 made, 0 taken back");
    EXPECT_EQ(apply({kHideBuilt}, {}), "0 made, 0 taken back") << "the hide is there already";
    EXPECT_FALSE(world.model_hides.is_drawn(kBuilt, {1, 1, 1}));
    EXPECT_EQ(apply({}, {kHideBuilt}), "0 made, 1 taken back");
    EXPECT_TRUE(world.model_hides.is_drawn(kBuilt, {1, 1, 1}));
    EXPECT_EQ(apply({}, {kHideBuilt}), "0 made, 0 taken back") << "no hide to take back";
    EXPECT_THAT(marrowick::copy_model_hides(), IsEmpty());
}

TEST_F(PresetPieces, TheSetsEntitiesNearTheirFirstSeenPlaceAreChangedAndPutBack) {
    sim::Entity& lamp = add_lamp();
    // Only the hide is counted: an add changes nothing here.
    EXPECT_EQ(apply({kHideLamp, kAddVase}, {}), "1 made, 0 taken back");
    EXPECT_FALSE(lamp.visible);
    // One call undoes the hide and makes the move on the same entity, and both count.
    EXPECT_EQ(apply({kMoveLamp}, {kHideLamp}), "1 made, 1 taken back");
    EXPECT_TRUE(lamp.visible);
    EXPECT_EQ(lamp.position, (sim::Vector3{5, 4, 0})) << "its built place and the move's offset";
    EXPECT_NEAR(lamp.heading, 90 * marrowick::kDegreesToRadians, 1e-5);
    // The lamp stands where it was moved, but it is recognised by where it was first seen.
    EXPECT_EQ(apply({}, {kMoveLamp}), "0 made, 1 taken back");
    // Put back at the change's own place, not at the 4.03, 3.96, 0.02 where the entity began.
    EXPECT_EQ(lamp.position, (sim::Vector3{4, 4, 0}));

    PieceChange elsewhere = kHideLamp;
    // The x asked for is now 4.09 against the 4.03 first seen, too far to be taken for the lamp.
    elsewhere.at.x += 0.09f;
    EXPECT_EQ(apply({elsewhere}, {}), "0 made, 0 taken back") << "0.06 from where it was seen";
}

}  // namespace
