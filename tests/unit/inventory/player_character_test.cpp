// The player's character: its ped, its model and the active protagonist's inventory.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "inventory/player_character.hpp"
#include "support/unit/world_test.hpp"

namespace {

using marrowick::EntityHandle;

// Runs find_player_character through a table of situations on one shared world. An answer needs a
// ped, its model and the inventory of a recognised protagonist; lacking any of these gives the
// same "unknown character" error. Each arrange step builds on the state the earlier ones left, so
// the order of the cases is part of the test.
constexpr uint64_t kFirstInventory = 0x1111'0000'0001;
constexpr uint64_t kSecondInventory = 0x2222'0000'0002;

class FindPlayerCharacter : public testing_support::WorldTest {
protected:
    FindPlayerCharacter() {
        world.inventories.inventory_of = {{sim::kFirstProtagonist, kFirstInventory},
                                          {sim::kSecondProtagonist, kSecondInventory}};
    }
};

TEST_F(FindPlayerCharacter, ThePlayerCharacterNeedsEveryPartKnown) {
    sim::Entity& ped = world.entities.player();
    ped.model = 0x2222;
    const EntityHandle player = ped.handle;
    struct Case {
        const char* what;
        std::function<void()> arrange;
        EntityHandle ped;
        const char* answer;
    };
    // Changes pile up from row to row. "no ped" puts the model back, so that only the empty handle
    // is at fault, and 0x1234 stays as the played character from "not a protagonist" on. "partner
    // tells" then works because the second protagonist as partner makes the first the active one.
    // Clearing the inventories comes last, since no later row restores them.
    const Case cases[] = {
        {"known", [] {}, player, "known"},
        {"no model", [&] { world.entities.player().model = 0; }, player, "unknown character"},
        {"no ped", [&] { world.entities.player().model = 0x2222; }, EntityHandle{},
         "unknown character"},
        {"not a protagonist", [&] { world.inventories.played = 0x1234; }, player,
         "unknown character"},
        {"partner tells", [&] { world.inventories.partner = sim::kSecondProtagonist; }, player,
         "known"},
        {"no inventory", [&] { world.inventories.inventory_of.clear(); }, player,
         "unknown character"},
    };
    for (const Case& c : cases) {
        c.arrange();
        marrowick::Result<marrowick::PlayerCharacter> character = marrowick::fail("not run");
        run([&] { character = marrowick::find_player_character(c.ped); });
        // The error text stands in for the answer on failure, so one column covers both outcomes.
        EXPECT_EQ(character ? std::string("known") : character.error(), c.answer) << c.what;
        if (character) {
            EXPECT_EQ(character->ped, player) << c.what;
            EXPECT_EQ(character->model, 0x2222u) << c.what;
            // Holds for "partner tells" as well: the inventory is the active protagonist's, not
            // the partner's.
            EXPECT_EQ(character->inventory, kFirstInventory) << c.what;
        }
    }
}

}  // namespace
