// The first gamepad, single keys and the any-input test, read through the host.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "lib/host.hpp"
#include "support/game_fixture.hpp"
#include "wyndrel/gamepad.hpp"

namespace {

using marrowick::HostPadRecord;
using marrowick::is_key_down;
using marrowick::read_gamepad;
using ::testing::ElementsAre;
using testing_support::GameFixture;

// The tests set pad records, key states and the active flag on the host double, then read them
// back through read_gamepad, is_key_down and has_any_input. Those functions reach the double
// through the host that SetUp claims, so the claim comes first. Services are removed from the
// host's table as well, and then the answer is no pad, key up or no input. A derived fixture puts
// a recorder in front of the key service to see which keys are asked for.
class Pad : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(marrowick::claim_host(&game.host.table())); }
    GameFixture game;
};

TEST_F(Pad, SticksTriggersAndButtons) {
    EXPECT_EQ(read_gamepad(), std::nullopt) << "no reading";
    HostPadRecord record{};
    // Values beyond the range are clamped before they are scaled: 1.5 becomes 1 and so 32767, -1.5
    // becomes -32767 and not -32768. Triggers are held between 0 and 1, so 1.2 gives 255 and -0.3
    // gives 0.
    record.left_x = 1.5f;
    record.left_y = -1.5f;
    record.right_x = 0.5f;
    record.right_y = -0.25f;
    record.left_trigger = 1.2f;
    record.right_trigger = -0.3f;
    record.buttons = 0xFFFF;
    game.host.set_pad(record);
    auto pad = read_gamepad();
    ASSERT_TRUE(pad.has_value());
    EXPECT_EQ(pad->left_x, 32767);
    EXPECT_EQ(pad->left_y, -32767);
    EXPECT_EQ(pad->right_x, 16384);  // 16383.5 rounds away from zero
    EXPECT_EQ(pad->right_y, -8192);  // -8191.75
    EXPECT_EQ(pad->left_trigger, 255);
    EXPECT_EQ(pad->right_trigger, 0);
    EXPECT_EQ(pad->buttons, 0xF3FF) << "host bits 14 and 15 are dropped; XInput 10 and 11 unused";
}

TEST_F(Pad, ButtonMapping) {
    // The index is the host's bit number, so the order of this list is the mapping itself.
    const uint16_t expected[14] = {marrowick::kPadStart,
                                   marrowick::kPadBack,
                                   marrowick::kPadA,
                                   marrowick::kPadB,
                                   marrowick::kPadX,
                                   marrowick::kPadY,
                                   marrowick::kPadUp,
                                   marrowick::kPadDown,
                                   marrowick::kPadLeft,
                                   marrowick::kPadRight,
                                   marrowick::kPadLeftShoulder,
                                   marrowick::kPadRightShoulder,
                                   marrowick::kPadLeftStick,
                                   marrowick::kPadRightStick};
    for (int bit = 0; bit < 14; ++bit) {
        HostPadRecord record{};
        record.buttons = static_cast<uint16_t>(1u << bit);
        game.host.set_pad(record);
        // If there is no reading, the empty pad stands in and the comparison fails, where
        // dereferencing an empty optional would be undefined.
        EXPECT_EQ(read_gamepad().value_or(marrowick::PadState{}).buttons, expected[bit])
            << "host bit " << bit;
    }
}

TEST_F(Pad, WithoutTheServiceThereIsNoPad) {
    // A record is set first, so the missing service and not a missing reading is what leaves the
    // pad empty.
    game.host.set_pad(HostPadRecord{});
    game.host.remove(sim::Service::Gamepad);
    EXPECT_EQ(read_gamepad(), std::nullopt);
}

TEST_F(Pad, ModifierKeysCountByEitherSide) {
    // 0xA3 is the right Ctrl key: it makes Ctrl (17) count as down but leaves Shift (16) up.
    game.host.set_key_down(0xA3, true);
    EXPECT_TRUE(is_key_down(17));
    EXPECT_FALSE(is_key_down(16));
    game.host.set_key_down(0xA0, true);
    EXPECT_TRUE(is_key_down(16));
    game.host.set_key_down(0xA5, true);
    EXPECT_TRUE(is_key_down(18));
    // A key that names one side answers for that side alone: the right Ctrl is down, the left is
    // not.
    EXPECT_FALSE(is_key_down(0xA2));
    EXPECT_FALSE(is_key_down(300));
    // 300 & 0xFF is 44. If the code were cut to eight bits, key 44 would now answer for 300.
    game.host.set_key_down(300 & 0xFF, true);
    EXPECT_FALSE(is_key_down(300)) << "codes above 255 are never down";
    game.host.remove(sim::Service::KeyDown);
    EXPECT_FALSE(is_key_down(17));
}

// The host's key service, recording the keys it was asked for, in their order.
marrowick::HostKeyDownFn key_down_before = nullptr;
// Global, because the host's table holds a plain function pointer that cannot carry any state.
std::vector<uint8_t> keys_asked;

bool ask_and_record(uint8_t key) {
    keys_asked.push_back(key);
    return key_down_before(key);
}

class AskedKeys : public Pad {
protected:
    void SetUp() override {
        Pad::SetUp();
        // The old pointer is saved before it is replaced, since ask_and_record passes each
        // question on to it. Pad::SetUp has already claimed this same table, so the swap takes
        // effect for the calls that follow.
        key_down_before = game.host.table().key_down;
        game.host.table().key_down = ask_and_record;
    }
};

// Shift, Ctrl and Alt: the key itself, then its left key, then its right one.
TEST_F(AskedKeys, AModifierAsksItsLeftKeyBeforeItsRight) {
    struct Modifier {
        uint8_t key, left, right;
    };
    for (const Modifier& m :
         {Modifier{0x10, 0xA0, 0xA1}, Modifier{0x11, 0xA2, 0xA3}, Modifier{0x12, 0xA4, 0xA5}}) {
        // The list is shared by all questions, so it is emptied before each one that is checked.
        keys_asked.clear();
        EXPECT_FALSE(is_key_down(m.key));
        EXPECT_THAT(keys_asked, ElementsAre(m.key, m.left, m.right));
        game.host.set_key_down(m.left, true);
        keys_asked.clear();
        EXPECT_TRUE(is_key_down(m.key));
        EXPECT_THAT(keys_asked, ElementsAre(m.key, m.left)) << "the left key answers first";
        // Released so that the next modifier starts with no key down.
        game.host.set_key_down(m.left, false);
    }
}

// While the game is not active nothing counts, not even a pad in use, and no key is asked.
TEST_F(AskedKeys, AnInactiveGameCountsNoInputAndAsksNoKey) {
    HostPadRecord record{};
    record.buttons = 0x0004;
    game.host.set_pad(record);
    game.host.set_key_down(0x41, true);
    game.host.set_game_active(false);
    EXPECT_FALSE(marrowick::has_any_input());
    EXPECT_THAT(keys_asked, ::testing::IsEmpty());
}

TEST_F(Pad, AnyInput) {
    EXPECT_FALSE(marrowick::has_any_input());
    game.host.set_key_down('W', true);
    EXPECT_FALSE(marrowick::has_any_input()) << "W is not one of the keys";
    game.host.set_key_down(0xA4, true);  // left Alt
    EXPECT_TRUE(marrowick::has_any_input());
    game.host.set_game_active(false);
    EXPECT_FALSE(marrowick::has_any_input()) << "the game window is not active";
    game.host.set_game_active(true);
    game.host.set_key_down(0xA4, false);

    HostPadRecord record{};
    // Scaled by 32767 this comes back as 9000, and the stick has to be above that to count; 9002
    // is.
    record.left_x = 9000.0f / 32767.0f;
    game.host.set_pad(record);
    EXPECT_FALSE(marrowick::has_any_input()) << "9000 is not above 9000";
    record.left_x = 9002.0f / 32767.0f;
    game.host.set_pad(record);
    EXPECT_TRUE(marrowick::has_any_input());
    // The stick goes back to rest, so the trigger, 31 of 255, is the only input left.
    record = HostPadRecord{};
    record.right_trigger = 31.0f / 255.0f;
    game.host.set_pad(record);
    EXPECT_TRUE(marrowick::has_any_input());
    // The trigger is still pressed, but when the host cannot say whether the game is active, the
    // answer is the same as for an inactive game.
    game.host.remove(sim::Service::GameActive);
    EXPECT_FALSE(marrowick::has_any_input());
}

}  // namespace
