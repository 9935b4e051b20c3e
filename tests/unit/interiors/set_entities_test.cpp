// The entities of a set with the positions at which they were first seen: a moved entity keeps
// its first position, one whose model the game replaced starts anew, and entities no longer
// listed leave the registry.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "interiors/set_entities.hpp"
#include "support/unit/world_test.hpp"

namespace {

using marrowick::read_set_entities;
using marrowick::Vector3;

constexpr uint32_t kInterior = 0x1291;
constexpr uint32_t kSet = 0xBEEF;

class SetEntities : public testing_support::WorldTest {
protected:
    // The entity is added to the world first, because that yields its handle; only then can the
    // set list it. The handle is returned so that a test can move or change the entity later.
    marrowick::EntityHandle add(uint64_t model, sim::Vector3 at) {
        sim::Entity entity;
        entity.type = sim::kObjectType;
        entity.model = model;
        entity.position = at;
        const marrowick::EntityHandle handle = world.entities.add(entity).handle;
        world.entity_sets[{kInterior, kSet}].push_back({handle.index, handle.tag});
        return handle;
    }
    // Copies the states out of the run. A failed read leaves only the lambda, so the caller then
    // gets an empty list.
    std::vector<marrowick::SetEntityState> read(uint32_t limit = 4096) {
        std::vector<marrowick::SetEntityState> states;
        run([&] {
            auto read = read_set_entities(kInterior, kSet, limit);
            ASSERT_TRUE(read) << read.error();
            states = *read;
        });
        return states;
    }
};

TEST_F(SetEntities, AMovedEntityKeepsItsFirstPositionAndAReplacedModelStartsAnew) {
    // This model has bits above the lower 32, so a reader that cut it to 32 bits would return 0xA1
    // and fail.
    const auto chair = add(0x5EED0000000000A1, {1, 2, 3});
    const auto lamp = add(0xA2, {4, 5, 6});
    auto first = read();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0],
              (marrowick::SetEntityState{chair, 0x5EED0000000000A1, {1, 2, 3}, {1, 2, 3}}))
        << "the model as the native's whole cell";

    world.entities.find(chair)->position = {1.5f, 2, 3};
    world.entities.find(lamp)->position = {7, 7, 7};
    // The lamp changes both place and model before the next read. Its first position becomes (7,
    // 7, 7), where the new model was seen, not the old (4, 5, 6).
    world.entities.find(lamp)->model = 0xB3;
    auto moved = read();
    EXPECT_EQ(moved[0].position, (Vector3{1.5f, 2, 3}));
    EXPECT_EQ(moved[0].first_seen, (Vector3{1, 2, 3}));
    EXPECT_EQ(moved[1].first_seen, (Vector3{7, 7, 7})) << "another model: seen anew";

    // The chair leaves the set and comes back: the registry forgot it meanwhile.
    world.entity_sets[{kInterior, kSet}].erase(world.entity_sets[{kInterior, kSet}].begin());
    // This read is needed: it is what makes the registry drop the chair. Without it the chair
    // would come back with its old first position, (1, 2, 3).
    EXPECT_EQ(read().size(), 1u);
    world.entity_sets[{kInterior, kSet}].push_back({chair.index, chair.tag});
    EXPECT_EQ(read().back().first_seen, (Vector3{1.5f, 2, 3}));
}

TEST_F(SetEntities, TheLimitBoundsTheWalkAndEachSetKeepsItsOwnEntries) {
    const auto first = add(0xA1, {1, 0, 0});
    add(0xA2, {2, 0, 0});
    ASSERT_EQ(read().size(), 2u);
    world.entities.find(first)->position = {9, 0, 0};
    // A limit of 1 returns only the first entity listed, and its first position still holds
    // although it now stands at (9, 0, 0).
    auto limited = read(1);
    ASSERT_EQ(limited.size(), 1u);
    EXPECT_EQ(limited[0].first_seen, (Vector3{1, 0, 0}));
    // The first call stores the position given. The second, for the same handle and model, returns
    // the stored (5, 5, 5) and ignores its own (6, 6, 6).
    EXPECT_EQ(marrowick::remember_set_entity(kInterior, kSet, {0x99, 0x98}, 1, {5, 5, 5}),
              (Vector3{5, 5, 5}));
    EXPECT_EQ(marrowick::remember_set_entity(kInterior, kSet, {0x99, 0x98}, 1, {6, 6, 6}),
              (Vector3{5, 5, 5}));
    EXPECT_EQ(marrowick::remember_set_entity(kInterior, kSet + 1, {0x99, 0x98}, 1, {6, 6, 6}),
              (Vector3{6, 6, 6}))
        << "another set keeps its own entry";
}

}  // namespace
