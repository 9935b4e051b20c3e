// The player-state gates: the mission flag, the game's switches, and failures as reasons.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "gates/player_gates.hpp"
#include "support/unit/world_test.hpp"
#include "wyndrel/script_hook.hpp"

namespace {

using marrowick::BlockReason;
using ::testing::IsEmpty;
using testing_support::show;

namespace native = sim::native;
// These hashes identify the natives in the recorded call list, so the order test further down can
// compare that list with an expected sequence.
constexpr uint64_t kMission = native::kGateMission.hash;
constexpr uint64_t kSwitch = native::kGateCharacterSwitch.hash;
constexpr uint64_t kCutscene = native::kGateCutscene.hash;
constexpr uint64_t kLoading = native::kGateLoading.hash;
constexpr uint64_t kPause = native::kGatePauseMenu.hash;
constexpr uint64_t kBlocked = native::kGatePlayerBlocked.hash;
constexpr uint64_t kControl = native::kGatePlayerControl.hash;
constexpr uint64_t kFree = native::kGatePlayerFree.hash;

// An empty reason means that nothing blocks. It becomes "none" here, so the tables can compare a
// free gate and a blocked one as plain text.
std::string reason(const BlockReason& reason) {
    return reason.value_or("none");
}

class PlayerGates : public testing_support::WorldTest {
protected:
    // The flag's address straight from the image layout, for tests that hand it to a gate
    // themselves; ask() goes through find_mission_flag instead.
    uint64_t flag() const { return game.image->address(sim::kMissionFlag); }
    // The natives that one gate asked, in order.
    std::vector<uint64_t> asked_by(const std::function<void(uint64_t flag)>& gate) {
        // Calls recorded earlier are dropped first, otherwise they would stand in front of this
        // gate's own in the returned list.
        natives().clear_calls();
        run([&] { gate(flag()); });
        return called();
    }
    // The case tables fill this by position, so the order of the fields is part of each row: a
    // field moved or inserted here shifts the meaning of every expected row.
    struct Answers {
        std::string busy, blocked, in_play, pause_menu, can_act, blocked_player, going_on;
    };
    // Puts all the gates to the same world state within one run. Their native calls end up mixed
    // in the record, which is why the order of asking is tested through asked_by() instead.
    Answers ask() {
        Answers answers;
        run([&] {
            auto found = marrowick::find_mission_flag(game.image->address());
            // The assertion leaves only the lambda, not ask(). The answers then stay empty
            // strings, which match no expected text, so the caller's comparisons fail too.
            ASSERT_TRUE(found) << found.error();
            answers.busy = reason(marrowick::player_busy_reason(*found));
            answers.blocked = reason(marrowick::player_blocked_reason(*found));
            // show() flattens a result to "true", "false" or "error: " with the message, so a
            // failed gate stays distinct from one that answers no.
            answers.in_play = show(marrowick::is_game_in_play());
            answers.pause_menu = show(marrowick::is_pause_menu_usable(*found));
            answers.can_act = show(marrowick::can_player_act());
            answers.blocked_player = show(marrowick::is_player_blocked());
            answers.going_on = show(marrowick::is_play_going_on());
        });
        return answers;
    }
};

TEST_F(PlayerGates, AnUnreadableOrSetMissionFlagBlocksWithoutAskingTheGame) {
    // Sets the flag in the game's memory, which matters for the third address below;
    // world.gates.mission is instead what the mission native answers.
    game.game->sites.set_mission_active(true);
    run([&] {
        // No address, an address that cannot be read, and the real flag while it is set: all three
        // must give the same reason, so an unknown state counts as an active mission.
        for (std::optional<uint64_t> address :
             {std::optional<uint64_t>{}, std::optional<uint64_t>{8},
              std::optional<uint64_t>{flag()}}) {
            EXPECT_EQ(reason(marrowick::player_busy_reason(address)), "mission active or unknown");
            EXPECT_EQ(reason(marrowick::player_blocked_reason(address)),
                      "mission active or unknown");
            EXPECT_EQ(show(marrowick::is_pause_menu_usable(address)),
                      "error: mission active or unknown");
        }
    });
    // The list covers all nine gate calls above, three gates for each of three addresses: the flag
    // alone decided them.
    EXPECT_THAT(called(), IsEmpty());
}

TEST_F(PlayerGates, EachSwitchOfTheGame) {
    struct Case {
        const char* what;
        std::function<void(sim::Gates&)> set;
        Answers expected;
    };
    // An open pause menu blocks the player, yet it is what makes the menu usable: that row expects
    // "cutscene, load or pause" together with "true". Loading, a cutscene or a blocked player on
    // top turns the "true" into "false", and a closed menu is "false" as well.
    const Case cases[] = {
        {"free", [](sim::Gates&) {}, {"none", "none", "true", "false", "true", "false", "true"}},
        {"mission",
         [](sim::Gates& g) { g.mission = true; },
         {"mission active or unknown", "mission active or unknown", "true",
          "error: mission active or unknown", "true", "false", "true"}},
        {"character switch",
         [](sim::Gates& g) { g.character_switch = true; },
         {"character switch", "character switch", "true", "error: character switch", "true",
          "false", "true"}},
        {"cutscene",
         [](sim::Gates& g) { g.cutscene = true; },
         {"none", "cutscene, load or pause", "false", "false", "true", "false", "true"}},
        {"loading",
         [](sim::Gates& g) { g.loading = true; },
         {"none", "cutscene, load or pause", "false", "false", "true", "false", "true"}},
        {"pause menu",
         [](sim::Gates& g) { g.pause_menu = true; },
         {"none", "cutscene, load or pause", "false", "true", "true", "false", "true"}},
        {"pause menu and loading",
         [](sim::Gates& g) { g.pause_menu = g.loading = true; },
         {"none", "cutscene, load or pause", "false", "false", "true", "false", "true"}},
        {"pause menu and cutscene",
         [](sim::Gates& g) { g.pause_menu = g.cutscene = true; },
         {"none", "cutscene, load or pause", "false", "false", "true", "false", "true"}},
        {"pause menu, player blocked",
         [](sim::Gates& g) { g.pause_menu = g.player_blocked = true; },
         {"none", "cutscene, load or pause", "false", "false", "false", "true", "true"}},
        {"no control",
         [](sim::Gates& g) { g.player_control = false; },
         {"none", "none", "true", "false", "false", "false", "true"}},
        {"not free",
         [](sim::Gates& g) { g.player_free = false; },
         {"none", "none", "true", "false", "false", "false", "true"}},
        {"play interrupted",
         [](sim::Gates& g) { g.play_going_on = false; },
         {"none", "none", "true", "false", "true", "false", "false"}},
    };
    for (const Case& c : cases) {
        // Back to the defaults before each case, so a switch set by one row cannot leak into the
        // next and each setter names only its difference from the free state.
        world.gates = sim::Gates{};
        c.set(world.gates);
        const Answers got = ask();
        // One check for each field, labelled with the row, so a failure names the case and the
        // gate and the remaining checks still run.
        EXPECT_EQ(got.busy, c.expected.busy) << c.what;
        EXPECT_EQ(got.blocked, c.expected.blocked) << c.what;
        EXPECT_EQ(got.in_play, c.expected.in_play) << c.what;
        EXPECT_EQ(got.pause_menu, c.expected.pause_menu) << c.what;
        EXPECT_EQ(got.can_act, c.expected.can_act) << c.what;
        EXPECT_EQ(got.blocked_player, c.expected.blocked_player) << c.what;
        EXPECT_EQ(got.going_on, c.expected.going_on) << c.what;
    }
}

TEST_F(PlayerGates, EachGateAsksInItsOwnOrderAndStopsAtTheFirstAnswerThatDecides) {
    using namespace marrowick;
    using Gate = std::function<void(uint64_t)>;
    // The wrappers give the gates one signature. Answers are dropped because only the natives
    // asked count here; gates that take no address ignore the argument.
    const Gate busy = [](uint64_t f) { (void)player_busy_reason(f); };
    const Gate blocked = [](uint64_t f) { (void)player_blocked_reason(f); };
    const Gate in_play = [](uint64_t) { (void)is_game_in_play(); };
    const Gate pause_menu = [](uint64_t f) { (void)is_pause_menu_usable(f); };
    const Gate can_act = [](uint64_t) { (void)can_player_act(); };
    struct Case {
        const char* what;
        // Points at one of the local wrappers above, which outlive the table.
        const Gate* gate;
        std::function<void(sim::Gates&)> set;
        std::vector<uint64_t> asked;
    };
    auto none = [](sim::Gates&) {};
    // The blocked gate asks the busy gate's two natives, then the three of the in-play gate. The
    // pause menu gate stops at kPause when the menu is closed; when it is open it goes on with
    // kBlocked, kLoading and kCutscene, so loading comes before the cutscene there, the reverse of
    // the in-play gate.
    const Case cases[] = {
        {"busy, free", &busy, none, {kMission, kSwitch}},
        {"busy, mission", &busy, [](sim::Gates& g) { g.mission = true; }, {kMission}},
        {"in play, free", &in_play, none, {kCutscene, kLoading, kPause}},
        {"in play, cutscene", &in_play, [](sim::Gates& g) { g.cutscene = true; }, {kCutscene}},
        {"in play, loading",
         &in_play,
         [](sim::Gates& g) { g.loading = true; },
         {kCutscene, kLoading}},
        {"blocked, free", &blocked, none, {kMission, kSwitch, kCutscene, kLoading, kPause}},
        {"blocked, switching",
         &blocked,
         [](sim::Gates& g) { g.character_switch = true; },
         {kMission, kSwitch}},
        {"pause menu, closed", &pause_menu, none, {kMission, kSwitch, kPause}},
        {"pause menu, open",
         &pause_menu,
         [](sim::Gates& g) { g.pause_menu = true; },
         {kMission, kSwitch, kPause, kBlocked, kLoading, kCutscene}},
        {"pause menu, open and blocked",
         &pause_menu,
         [](sim::Gates& g) { g.pause_menu = g.player_blocked = true; },
         {kMission, kSwitch, kPause, kBlocked}},
        {"pause menu, open and loading",
         &pause_menu,
         [](sim::Gates& g) { g.pause_menu = g.loading = true; },
         {kMission, kSwitch, kPause, kBlocked, kLoading}},
        {"can act, free", &can_act, none, {kBlocked, kControl, kFree}},
        {"can act, blocked", &can_act, [](sim::Gates& g) { g.player_blocked = true; }, {kBlocked}},
        {"can act, no control",
         &can_act,
         [](sim::Gates& g) { g.player_control = false; },
         {kBlocked, kControl}},
    };
    for (const Case& c : cases) {
        world.gates = sim::Gates{};
        c.set(world.gates);
        // The whole sequence must match, so one more native asked after the deciding answer fails
        // the case even if the gate's result is unchanged.
        EXPECT_EQ(asked_by(*c.gate), c.asked) << c.what;
    }
}

TEST_F(PlayerGates, AFailingFirstNativeIsTheReason) {
    // The flag in memory is clear here, so the gates get past it and reach the broken native.
    break_native(kMission);
    const Answers got = ask();
    // A failure counts as a reason to block, with its own text, and never as "none".
    EXPECT_EQ(got.busy, testing_support::broken_text(0, 1));
    EXPECT_EQ(got.blocked, testing_support::broken_text(0, 1));
    EXPECT_EQ(got.pause_menu, "error: " + testing_support::broken_text(0, 1));
}

TEST_F(PlayerGates, AFailingPlayTestIsTheBlockedReason) {
    // The busy gate never asks this native and stays free. The blocked gate passes its first two
    // checks, then reports the failure's text in place of the usual "cutscene, load or pause".
    break_native(kCutscene);
    const Answers got = ask();
    EXPECT_EQ(got.busy, "none");
    EXPECT_EQ(got.blocked, testing_support::broken_text(0, 1));
    EXPECT_EQ(got.in_play, "error: " + testing_support::broken_text(0, 1));
}

}  // namespace
