// The UI event hub, read through the game double's hub: which keys count as registered, and
// every way the hub cannot be read.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>

#include "lib/host.hpp"
#include "support/game_fixture.hpp"
#include "ui/ui_hub.hpp"

namespace {

// Every test shapes the hub of the game double and then asks is_ui_event_absent, through the
// helper absent, about one key at the game image's address. Three outcomes are kept apart: true
// when no occupied entry has the key, false when one has it, and an error text when the hub cannot
// be read. SetUp claims the host before the first question.
constexpr uint32_t kKey = 0x26B62001;

class UiHub : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(marrowick::claim_host(&game.host.table())); }
    marrowick::Result<bool> absent(uint32_t key = kKey) const {
        return marrowick::is_ui_event_absent(game.image->address(), key);
    }
    sim::UiHub& hub() { return game.game->hub; }

    testing_support::GameFixture game;
};

TEST_F(UiHub, OnlyAnOccupiedEntryOfTheKeyCounts) {
    struct Case {
        const char* what;
        std::function<void(sim::UiHub&)> make;
        bool absent;
    };
    const Case cases[] = {
        {"a map of no groups", [](sim::UiHub& h) { h.make_hub(0); }, true},
        {"the key among others",
         [](sim::UiHub& h) {
             h.make_hub(3);
             // Key 23 of the 40 is replaced by kKey, so the lookup has to pass over other entries.
             // The multiplier repeats the number in all four bytes: 2 becomes 0x02020202.
             for (uint32_t key = 1; key <= 40; ++key)
                 h.add_key(key == 23 ? kKey : key * 0x01010101);
         },
         false},
        {"other keys only",
         [](sim::UiHub& h) {
             h.make_hub(2);
             for (uint32_t key = 1; key <= 20; ++key)
                 h.add_key(key);
         },
         true},
        {"the key in an empty slot",
         [](sim::UiHub& h) {
             h.make_hub(1);
             // The slot holds the right key, but its control byte 0x80 says empty; a lookup that
             // compared keys alone would answer false here.
             h.put_slot(0, 5, 0x80, kKey);
         },
         true},
        {"the key in a deleted slot",
         [](sim::UiHub& h) {
             h.make_hub(1);
             h.put_slot(0, 15, 0xFE, kKey);
         },
         true},
        {"the key in the last slot of the last of 256 groups",
         [](sim::UiHub& h) {
             h.make_hub(256);
             // 0x7F is the highest control byte with the top bit clear, so the slot is occupied,
             // while 0x80 and 0xFE have that bit set. Group 255, slot 15 also catches a walk that
             // stops one short.
             h.put_slot(255, 15, 0x7F, kKey);
         },
         false},
    };
    for (const Case& c : cases) {
        c.make(hub());
        EXPECT_EQ(absent(), c.absent) << c.what;
    }
}

TEST_F(UiHub, AHubThatCannotBeReadIsNamed) {
    const uint64_t load = game.image->address() + sim::ui_hub::kHubLoad;
    EXPECT_EQ(absent().error(), "no UI event hub yet");
    hub().make_hub(2);
    hub().remove_hub();
    EXPECT_EQ(absent().error(), "no UI event hub yet") << "the variable is 0 again";

    hub().make_hub(2);
    hub().set_group_count(257);
    EXPECT_EQ(absent().error(), "the hub's map at +0x38 has 257 groups");
    // The count goes back to 2 so that the unreadable groups are the sole cause of the next error.
    hub().set_group_count(2);
    hub().make_groups_unreadable();
    EXPECT_EQ(absent().error(), fmt::format("the hub's map at +0x38 cannot be read at {:#x}",
                                            hub().groups_address()));
    hub().make_hub(1);
    hub().make_hub_unreadable();
    EXPECT_EQ(absent().error(), "the hub cannot be read");

    // The hub is still unreadable at this point, yet the error names the instruction: the code is
    // checked before the hub is read.
    hub().change_load_opcode();
    EXPECT_EQ(absent().error(),
              fmt::format("the code at {:#x} is not the instruction this build has", load));
}

}  // namespace
