// The answers that one tick shares: the player's ped and whether the player is blocked are asked
// once inside a tick and shared by its later askers, asked afresh in the next tick, and asked
// every time outside a tick.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "gates/player_gates.hpp"
#include "natives/ped_wrappers.hpp"
#include "natives/tick_answers.hpp"
#include "support/unit/world_test.hpp"

namespace {

namespace native = sim::native;
using testing_support::show;

class TickAnswers : public testing_support::WorldTest {
protected:
    size_t asked(uint64_t hash) const {
        const std::vector<uint64_t> hashes = called();
        return static_cast<size_t>(std::count(hashes.begin(), hashes.end(), hash));
    }
    // The player's ped as the mod sees it, in an entity's two cells.
    static std::string ped_text() {
        auto ped = marrowick::get_player_ped();
        if (!ped) return "error: " + ped.error();
        return fmt::format("{:x} {:x}", ped->index, ped->tag);
    }
    std::string game_ped_text() {
        const sim::EntityHandle handle = world.entities.player_handle();
        return fmt::format("{:x} {:x}", handle.index, handle.tag);
    }
};

TEST_F(TickAnswers, ATickAsksEachOnceAndTheNextTickAsksAgain) {
    const std::string first_ped = game_ped_text();
    natives().clear_calls();
    run([&] {
        marrowick::TickAnswersScope tick;
        EXPECT_EQ(ped_text(), first_ped);
        EXPECT_EQ(show(marrowick::is_player_blocked()), "false");
        // The game switches both under the tick, as it never does: the tick keeps its answers.
        world.entities.switch_player();
        world.gates.player_blocked = true;
        EXPECT_EQ(ped_text(), first_ped);
        EXPECT_EQ(show(marrowick::get_player_position()), show(marrowick::get_player_position()));
        EXPECT_EQ(show(marrowick::can_player_act()), "true") << "the blocked answer it has";
        EXPECT_EQ(show(marrowick::is_player_blocked()), "false");
    });
    EXPECT_EQ(asked(native::kPlayerPed.hash), 1u);
    EXPECT_EQ(asked(native::kGatePlayerBlocked.hash), 1u);

    natives().clear_calls();
    run([&] {
        marrowick::TickAnswersScope tick;
        EXPECT_EQ(ped_text(), game_ped_text());
        EXPECT_NE(ped_text(), first_ped);
        EXPECT_EQ(show(marrowick::can_player_act()), "false");
        EXPECT_EQ(show(marrowick::is_player_blocked()), "true");
    });
    EXPECT_EQ(asked(native::kPlayerPed.hash), 1u);
    EXPECT_EQ(asked(native::kGatePlayerBlocked.hash), 1u);
}

TEST_F(TickAnswers, OutsideATickEveryQuestionGoesToTheGame) {
    run([&] {
        { marrowick::TickAnswersScope tick_before; }
        natives().clear_calls();
        const std::string before = ped_text();
        world.entities.switch_player();
        EXPECT_NE(ped_text(), before);
        EXPECT_EQ(show(marrowick::is_player_blocked()), "false");
        world.gates.player_blocked = true;
        EXPECT_EQ(show(marrowick::is_player_blocked()), "true");
    });
    EXPECT_EQ(asked(native::kPlayerPed.hash), 2u);
    EXPECT_EQ(asked(native::kGatePlayerBlocked.hash), 2u);
}

}  // namespace
