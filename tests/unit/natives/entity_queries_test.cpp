// The entity wrappers' own rules: the script pair, the three tests, and removal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "natives/entity_actions.hpp"
#include "natives/entity_queries.hpp"
#include "support/unit/world_test.hpp"

namespace {

using marrowick::EntityHandle;
using ::testing::ElementsAre;
using testing_support::show;

constexpr uint64_t kClaim = sim::native::kEntityClaim.hash;
constexpr uint64_t kDelete = sim::native::kEntityDelete.hash;

class WrappersEntity : public testing_support::WorldTest {
protected:
    WrappersEntity() {
        sim::Entity made;
        made.type = sim::kObjectType;
        handle = world.entities.add(made).handle;
    }
    sim::Entity& entity() { return *world.entities.find(handle); }
    template <class F>
    std::string ask(F&& call) {
        std::string answer;
        run([&] { answer = show(call(handle)); });
        return answer;
    }
    EntityHandle handle;
};

TEST_F(WrappersEntity, AScriptPairIsANameOrAUsableNumber) {
    struct Case {
        uint32_t number;
        uint8_t name_byte;
        const char* answer;
    };
    const Case cases[] = {{0xFFFFFFFF, 0, "false"},
                          {0, 0, "false"},
                          {1, 0, "true"},
                          {0, 0x41, "true"},
                          {0xFFFFFFFF, 0x41, "true"}};
    for (const Case& c : cases) {
        entity().script_number = c.number;
        entity().script_name = {};
        entity().script_name[15] = c.name_byte;
        EXPECT_EQ(ask(marrowick::read_entity_script_pair), c.answer)
            << std::hex << c.number << " " << int(c.name_byte);
    }
}

TEST_F(WrappersEntity, EachOfTheThreeTestsMakesTheEntityUnfree) {
    EXPECT_EQ(ask(marrowick::check_entity_triple), "true");
    for (size_t i = 0; i < 3; ++i) {
        entity().triple = {};
        entity().triple[i] = true;
        EXPECT_EQ(ask(marrowick::check_entity_triple), "false") << "test " << i;
    }
}

TEST_F(WrappersEntity, AGoneEntityIsNotPresent) {
    EXPECT_EQ(ask(marrowick::is_entity_present), "true");
    entity().present = false;
    EXPECT_EQ(ask(marrowick::is_entity_present), "false");
}

TEST_F(WrappersEntity, RemovalClaimsTheEntityFirst) {
    EXPECT_EQ(ask(marrowick::delete_entity), "ok");
    EXPECT_TRUE(entity().claimed);
    EXPECT_TRUE(entity().deleted);
    EXPECT_THAT(called(), ElementsAre(kClaim, kDelete));
    const auto deletes = natives().calls_of(kDelete);
    EXPECT_NE(deletes[0].arguments[0], handle.index) << "the game gets the cells' address";
}

TEST_F(WrappersEntity, AFailedClaimRemovesNothing) {
    break_native(kClaim);
    EXPECT_EQ(ask(marrowick::delete_vehicle), "error: " + testing_support::broken_text(4, 0));
    EXPECT_FALSE(entity().deleted);
    EXPECT_THAT(called(), ::testing::IsEmpty());
}

}  // namespace
