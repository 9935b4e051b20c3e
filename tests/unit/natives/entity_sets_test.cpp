// The entities of an entity set, read from the game's list.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "natives/entity_sets.hpp"
#include "support/unit/world_test.hpp"

namespace {

using sim::EntityHandle;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_support::show;

using EntitySets = testing_support::WorldTest;

TEST_F(EntitySets, ASetsEntitiesAreReadFromTheGamesList) {
    world.entity_sets[{1, 2}] = {{1, 2}, {3, 4}};
    world.entity_sets[{1, 3}] = std::vector<EntityHandle>(4097, EntityHandle{5, 6});
    marrowick::Result<std::vector<marrowick::EntityListEntry>> two = marrowick::fail("not run"),
                                                               none = two, too_many = two;
    run([&] {
        two = marrowick::read_set_entity_array(1, 2);
        none = marrowick::read_set_entity_array(1, 9);
        too_many = marrowick::read_set_entity_array(1, 3);
    });
    ASSERT_TRUE(two && none);
    EXPECT_THAT(*two,
                ElementsAre(marrowick::EntityListEntry{1, 2}, marrowick::EntityListEntry{3, 4}));
    EXPECT_THAT(*none, IsEmpty());
    EXPECT_EQ(show(too_many),
              "error: the list of a set's entities holds 4097 of 16 bytes, not entities");
}

}  // namespace
