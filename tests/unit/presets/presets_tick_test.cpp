// The presets tick over one owned home beside the player, its interior in the double's pool: a
// chosen look switched in once the interior's sets as found are known, the hold after a switch
// and the pieces applied once nothing is left to switch; a set the game does not turn, left
// after three switches until the interior is loaded again; the sets the place's looks govern
// back as the interior was found; and what keeps a look from being given, logged once while
// it stays the same.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "lib/activity_board.hpp"
#include "placing/pieces_table.hpp"
#include "presets/presets_tick.hpp"
#include "support/unit/presets_world.hpp"

namespace {

using marrowick::Preset;
using sim::SetSwitch;
using testing::ElementsAre;
using testing::IsEmpty;

class PresetsTick : public testing_support::PresetsWorld {
protected:
    // The interior starts with kSecondSet on and kFirstSet off, which is what the tick finds and
    // later goes back to.
    PresetsTick() : PresetsWorld({kSecondSet}) {}
};

TEST_F(PresetsTick, ALookIsSwitchedInThenHeldThenItsPiecesAreApplied) {
    set_presets({{"Warm", {kFirstSet}, {kSecondSet}, kHome, interior}});
    {
        marrowick::PiecesTable& table = marrowick::pieces_table();
        std::unique_lock lock(table.lock);
        // The row of Cool must have no effect while Warm is chosen: the log expected below counts
        // one piece change, not two.
        table.rows = {{kHome, "Warm", {marrowick::PieceHide{}, 0xB0117, 0xFFFFFFFF, {11, 11, 0}}},
                      {kHome, "Cool", {marrowick::PieceHide{}, 0xB0117, 0xFFFFFFFF, {12, 12, 0}}}};
    }
    choose("2026-01-01\t1a2b0001\tWarm\n");
    // Makes the double carry out the switches asked for. Without it a requested switch leaves the
    // active sets as they were, which the test of a set that does not take relies on.
    let_the_game_switch_sets();

    pass();
    EXPECT_THAT(world.world_parts.set_switches, IsEmpty()) << "the sets as found are not known";
    // The first pass only noted the sets, so this second one is the earliest that can switch. Both
    // differences are asked for in the same pass, the set to turn on before the set to turn off.
    pass();
    EXPECT_THAT(
        world.world_parts.set_switches,
        ElementsAre(SetSwitch{interior, kFirstSet, true}, SetSwitch{interior, kSecondSet, false}));
    // These two passes fall within the hold after the switch, so the piece is still drawn. The
    // next one is past it and hides the piece.
    pass();
    pass();
    EXPECT_TRUE(world.model_hides.is_drawn(0xB0117, {11, 11, 0})) << "held for 5 s";
    pass();
    EXPECT_FALSE(world.model_hides.is_drawn(0xB0117, {11, 11, 0}));
    pass();
    // Still the two switches of the second pass: once the sets match the look, later passes ask
    // for none.
    EXPECT_EQ(world.world_parts.set_switches.size(), 2u);
    EXPECT_THAT(presets_lines(),
                ElementsAre(fmt::format("presets: Home, Warm: switched on 5e7a0001, off 5e7a0002 "
                                        "(interior {:#x}, 1 sets were active)",
                                        interior),
                            "presets: Home, Warm: 1 piece changes made, 0 taken back"))
        << "a change already made counts nothing at the next pass";
}

TEST_F(PresetsTick, ASetThatDoesNotTakeIsLeftAfterThreeSwitchesUntilItsInteriorIsLoadedAgain) {
    set_presets({{"Bare", {}, {kSecondSet}, kHome, interior}});
    choose("2026-01-01\t1a2b0001\tBare\n");
    // Twenty passes, far more than three switches need, so a tick that kept on trying would show
    // up in the count. The game never turns the set here, so it stays on throughout.
    for (int second = 0; second < 40; second += 2)
        pass();
    EXPECT_EQ(world.world_parts.set_switches.size(), 3u);
    const std::string line =
        "presets: Home, Bare: set 5e7a0002 did not take after 3 switches; left until the interior "
        "is loaded again (2 sets of it disabled)";
    const std::vector<std::string> lines = presets_lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1);

    // The interior counts as not loaded while its state word is 0. The pass between the two writes
    // lets the tick see that; without it the word would be back before the tick ran. A single pass
    // after the return is then enough for a fourth switch.
    const uint32_t live = game.game->interiors.state_word(interior);
    game.game->interiors.set_state_word(interior, 0);
    pass();
    game.game->interiors.set_state_word(interior, live);
    pass();
    EXPECT_EQ(world.world_parts.set_switches.size(), 4u) << "tried again once loaded again";
}

TEST_F(PresetsTick, TheSetsALookDoesNotNameGoBackToHowTheInteriorWasFound) {
    set_presets(
        {{"Bright", {kFirstSet}, {}, kHome, interior}, {"Dim", {}, {kSecondSet}, kHome, interior}});
    let_the_game_switch_sets();
    choose("1\t1a2b0001\tDim\n");
    // The first pass notes the second set as on, and the next one switches it off for Dim. The
    // note has to come first, or there would be no state to go back to.
    pass();
    pass();
    choose("1\t1a2b0001\tBright\n");
    pass(6);
    // Bright names only the first set. The second is still governed, because Dim names it, so it
    // is turned on again as it was found.
    EXPECT_THAT(world.world_parts.set_switches, ElementsAre(SetSwitch{interior, kSecondSet, false},
                                                            SetSwitch{interior, kFirstSet, true},
                                                            SetSwitch{interior, kSecondSet, true}))
        << "the second set was found on";
    EXPECT_THAT(active, ElementsAre(kFirstSet, kSecondSet));
}

TEST_F(PresetsTick, WhatKeepsALookFromBeingGivenIsLoggedOnceWhileItStaysTheSame) {
    set_presets({{"Warm", {0x99}, {}, kHome, interior}});
    choose("1\t1a2b0001\tNope\n");
    pass();
    pass();
    // Another name makes another message, so Gone is logged although the place and the kind of
    // trouble are the same.
    choose("1\t1a2b0001\tGone\n");
    pass();
    choose("# no choice\n");
    pass();
    choose("1\t1a2b0001\tNope\n");
    pass();
    pass();
    choose("1\t1a2b0001\tWarm\n");
    pass();  // the sets as found become known
    pass();
    // The place being styled is left to the styling.
    marrowick::publish_styling(kHome);
    // Nothing is logged while the place is being styled. The pass after the styling ends reports
    // the same trouble again, which is why the last message is expected twice.
    pass();
    marrowick::publish_styling(std::nullopt);
    pass();
    const std::string missing =
        "presets: not given: Home: the chosen preset {} is not in presets.tsv";
    const std::string does_not_hold = fmt::format(
        "presets: not given: Home: preset Warm names sets interior {:#x} does not hold: 00000099",
        interior);
    // Ten passes give five lines: Nope, Gone, Nope again after a pass without a choice, then the
    // set the interior does not hold, before and after the styling.
    EXPECT_THAT(presets_lines(), ElementsAre(fmt::format(fmt::runtime(missing), "Nope"),
                                             fmt::format(fmt::runtime(missing), "Gone"),
                                             fmt::format(fmt::runtime(missing), "Nope"),
                                             does_not_hold, does_not_hold));
    EXPECT_THAT(world.world_parts.set_switches, IsEmpty());
}

TEST_F(PresetsTick, ABadLineOfTheChoicesIsLoggedOnceAndTheOtherRowsStillChoose) {
    set_presets({{"Warm", {kFirstSet}, {}, kHome, interior}});
    let_the_game_switch_sets();
    choose("bad line\n1\t1a2b0001\tWarm\n2\t1a2b0009\t\n");
    pass();
    pass();
    pass();
    EXPECT_THAT(world.world_parts.set_switches, ElementsAre(SetSwitch{interior, kFirstSet, true}));
    const std::string path = save.file("marrowick-presets.tsv");
    const std::string bad =
        "presets: " + path + " line {}: not a time, a key and a preset; passed over";
    std::vector<std::string> lines = presets_lines();
    // The switch of Warm is logged too, so its line is taken out to leave the messages about the
    // file.
    std::erase_if(lines,
                  [](const std::string& line) { return line.find("switched") != line.npos; });
    EXPECT_THAT(lines,
                ElementsAre(fmt::format(fmt::runtime(bad), 1), fmt::format(fmt::runtime(bad), 3)))
        << "once, however many passes read them";
    choose("1\t1a2b0001\tWarm\nbad line\n");
    pass();
    lines = presets_lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), fmt::format(fmt::runtime(bad), 2)) << "the file's bad lines changed";
}

}  // namespace
