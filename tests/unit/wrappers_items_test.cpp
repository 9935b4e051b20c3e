// The wrappers that read items, characters, sets and the safe's moves.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "inventory/player_character.hpp"
#include "inventory/property_holding.hpp"
#include "natives/entity_sets.hpp"
#include "natives/item_record.hpp"
#include "natives/item_value.hpp"
#include "natives/safe_move.hpp"
#include "support/unit/world_test.hpp"

namespace {

using marrowick::EntityHandle;
using marrowick::PropertyIdentity;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_support::show;

// The wrappers run inside a tick, by way of run, against a world double whose inventories,
// entities and sets each test fills first. What they return is copied out of the tick and compared
// afterwards, and in the inventory tests the recorded native calls show which inventories were
// asked and in what order. These two values stand for the two inventories that the fixture hands
// out.
constexpr uint64_t kFirstInventory = 0x1111'0000'0001;
constexpr uint64_t kSecondInventory = 0x2222'0000'0002;
constexpr uint64_t kHeld = 0x368842118780fa2;
constexpr uint64_t kItemValue = 0x3b546f7668ff1710;

class WrappersItems : public testing_support::WorldTest {
protected:
    WrappersItems() {
        world.inventories.inventory_of = {{0x72b3ff4, kFirstInventory},
                                          {0xd058819f, kSecondInventory}};
    }
    // The answer is turned into text inside the tick, so a failed result shows up as its error
    // text and cannot pass for "false".
    std::string held(const PropertyIdentity& property, std::vector<uint32_t> owned) {
        const std::array<uint64_t, 2> inventories{kFirstInventory, kSecondInventory};
        std::string answer;
        run([&] {
            answer = show(marrowick::is_item_in_inventories(property, inventories, owned));
        });
        return answer;
    }
};

TEST_F(WrappersItems, AListedHomeIsHeldThroughTheOwnedKeysAlone) {
    // With 0 in the first field, the third field, 0x500, is looked up among the owned keys:
    // {0x400, 0x500} has it, {0x400} does not. No native is called for any of the three.
    EXPECT_EQ(held({0, 0x6a6a, 0x500}, {}), "false");
    EXPECT_EQ(held({0, 0x6a6a, 0x500}, {0x400, 0x500}), "true");
    EXPECT_EQ(held({0, 0x6a6a, 0x500}, {0x400}), "false");
    EXPECT_THAT(called(), IsEmpty());
}

TEST_F(WrappersItems, APlaceIsHeldThroughTheFirstInventoryThatHoldsIt) {
    EXPECT_EQ(held({1, 0x6a6a, 0x500}, {0x500}), "false") << "the owned keys do not count";
    // Nothing holds the item yet, so the search goes through both inventories before it answers
    // false: two calls.
    EXPECT_EQ(natives().calls_of(kHeld).size(), 2u);
    world.inventories.add(kSecondInventory, {sim::make_guid(1), 0x6a6a, 0, {}, 0, 1});
    // The two calls of the first question are dropped, so the list below holds those of the second
    // question alone.
    natives().clear_calls();
    EXPECT_EQ(held({2, 0x6a6a, 0x500}, {}), "true");
    std::vector<uint64_t> asked;
    for (const auto& call : natives().calls_of(kHeld))
        asked.push_back(call.arguments[0]);
    EXPECT_THAT(asked, ElementsAre(kFirstInventory, kSecondInventory));
}

TEST_F(WrappersItems, AnItemsValueOnlyForTheAskedGuid) {
    world.inventories.add(kFirstInventory,
                          {sim::make_guid(4), 0x44, 0, sim::make_guid(5), 9, 1234});
    // Both start as failures, so a tick that never ran the work cannot look like an empty answer.
    marrowick::Result<std::optional<marrowick::GameItemRecord>> found = marrowick::fail("not run"),
                                                                missing =
                                                                    marrowick::fail("not run");
    run([&] {
        found = marrowick::read_vehicle_value(kFirstInventory, sim::make_guid(4));
        missing = marrowick::read_vehicle_value(kFirstInventory, sim::make_guid(6));
    });
    // An item that is not there is a successful result with an empty optional, not an error; that
    // is why missing must pass here and have no value below.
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
        // The first byte becomes 0x99 and the rest stays 0, so the record's guid differs from the
        // one asked for. The wrapper has to compare guids and not rely on the 1 returned; the
        // mismatch gives an empty optional, not an error.
        marrowick::ItemRecordBytes record{};
        record[0] = 0x99;
        std::memcpy(reinterpret_cast<void*>(call.arguments[2]), record.data(), record.size());
        call.results[0] = 1;
    });
    run([&] { found = marrowick::read_vehicle_value(kFirstInventory, sim::make_guid(4)); });
    ASSERT_TRUE(found) << found.error();
    EXPECT_FALSE(found->has_value());
}

TEST_F(WrappersItems, ThePlayerCharacterNeedsEveryPartKnown) {
    sim::Entity& ped = world.entities.player();
    ped.model = 0x2222;
    const EntityHandle player = ped.handle;
    struct Case {
        const char* what;
        std::function<void()> arrange;
        EntityHandle ped;
        const char* answer;
    };
    // The cases run in order on one world, and what an arrange changes stays changed. "no ped"
    // therefore puts the model back, and "partner tells" still has 0x1234 as the played character:
    // the partner's key belongs to the second inventory, so the player is taken to be the other
    // one and gets the first. A new case has to go where the state left by those before it suits
    // it.
    const Case cases[] = {
        {"known", [] {}, player, "known"},
        {"no model", [&] { world.entities.player().model = 0; }, player, "unknown character"},
        {"no ped", [&] { world.entities.player().model = 0x2222; }, EntityHandle{},
         "unknown character"},
        {"not a protagonist", [&] { world.inventories.played = 0x1234; }, player,
         "unknown character"},
        {"partner tells", [&] { world.inventories.partner = 0xd058819f; }, player, "known"},
        {"no inventory", [&] { world.inventories.inventory_of.clear(); }, player,
         "unknown character"},
    };
    for (const Case& c : cases) {
        c.arrange();
        marrowick::Result<marrowick::PlayerCharacter> character = marrowick::fail("not run");
        run([&] { character = marrowick::find_player_character(c.ped); });
        EXPECT_EQ(character ? std::string("known") : character.error(), c.answer) << c.what;
        if (character) {
            EXPECT_EQ(character->ped, player) << c.what;
            EXPECT_EQ(character->model, 0x2222u) << c.what;
            EXPECT_EQ(character->inventory, kFirstInventory) << c.what;
        }
    }
}

TEST_F(WrappersItems, ASafeMoveTooShortForItsWordIsNotSubmitted) {
    // An eight-byte word at byte 64 would end at byte 72, so 71 bytes are one too few. The request
    // must be refused before it reaches the game, which the empty list of safe moves confirms.
    alignas(8) std::array<uint8_t, 71> request{};
    std::string answer;
    run([&] { answer = show(marrowick::submit_safe_move(request)); });
    EXPECT_EQ(answer, "error: a safe move request of 71 bytes holds no word at byte 64");
    EXPECT_THAT(world.safe_moves, IsEmpty());
}

TEST_F(WrappersItems, ASetsEntitiesAreReadFromTheGamesList) {
    world.entity_sets[{1, 2}] = {{1, 2}, {3, 4}};
    world.entity_sets[{1, 3}] = std::vector<EntityHandle>(4097, EntityHandle{5, 6});
    // The other two are copied from two, which is initialised first because the declarators run
    // from left to right.
    marrowick::Result<std::vector<marrowick::EntityListEntry>> two = marrowick::fail("not run"),
                                                               none = two, too_many = two;
    run([&] {
        two = marrowick::read_set_entity_array(1, 2);
        none = marrowick::read_set_entity_array(1, 9);
        too_many = marrowick::read_set_entity_array(1, 3);
    });
    // Set 9 was never added, and its list is still a success with no entries. The list of 4097 is
    // refused as a whole; it is not cut down to a shorter one.
    ASSERT_TRUE(two && none);
    EXPECT_THAT(*two,
                ElementsAre(marrowick::EntityListEntry{1, 2}, marrowick::EntityListEntry{3, 4}));
    EXPECT_THAT(*none, IsEmpty());
    EXPECT_EQ(show(too_many),
              "error: the list of a set's entities holds 4097 of 16 bytes, not entities");
}

}  // namespace
