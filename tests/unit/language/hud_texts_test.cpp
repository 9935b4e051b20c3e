// Texts handed to the game's HUD natives, read back by the world's HUD from the records it is
// given.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "language/hud_texts.hpp"
#include "support/unit/world_test.hpp"

namespace {

using namespace std::string_literals;
using ::testing::ElementsAre;
using testing_support::show;

// Calls the text functions inside run() and, once it has returned, reads what arrived from the
// records of world.hud. Results pass through show(), so a handle, a plain success and an error are
// all compared as strings. Failures are set up on the world before run(), either by a flag of the
// HUD or by removing a native.
class HudTexts : public testing_support::WorldTest {};

TEST_F(HudTexts, AHelpTextTipCarriesItsTextAndDisplayTime) {
    run([] {
        EXPECT_EQ(show(marrowick::show_help_text("~bold~Sold~bold~~n~a\0b"s, 4.2f)), "256");
        // The second tip gets its own handle, 512, which the next line uses to ask for that tip's
        // state.
        EXPECT_EQ(show(marrowick::show_help_text("second", 5.2f)), "512");
        EXPECT_EQ(show(marrowick::read_hud_tip_state(512)), "4") << "the HUD shows it";
    });
    ASSERT_EQ(world.hud.tips.size(), 2u);
    EXPECT_EQ(world.hud.tips[0].text, "~bold~Sold~bold~~n~ab") << "the NUL is removed, not a cut";
    EXPECT_FLOAT_EQ(world.hud.tips[0].display_seconds, 4.2f);
    EXPECT_FLOAT_EQ(world.hud.tips[1].display_seconds, 5.2f);
}

TEST_F(HudTexts, ADeclinedTipAndAMissingNativeAreFailures) {
    // The two failures surface differently: the declined tip comes back as an error, while the
    // withdrawal's missing native is found in the log. 0x300 appears there in decimal, as 768.
    world.hud.refuse_tips = true;
    natives().remove(sim::kWithdrawTipNative);
    run([] {
        EXPECT_EQ(show(marrowick::show_help_text("no", 4.2f)), "error: HUD declined tip");
        marrowick::withdraw_hud_tip(0x300);
    });
    EXPECT_TRUE(game.host.has_logged(
        "notices: cannot withdraw HUD tip 768: no native 028F05B3DB4CB0FA in this build"));
}

TEST_F(HudTexts, MessagesPromptsAndMapIconLabelsReachTheHud) {
    run([] {
        // The s suffix carries the text past its NUL, so "Cola x2" arriving below shows that the
        // NUL alone was dropped and the rest kept.
        EXPECT_EQ(show(marrowick::show_hud_message("Cola\0 x2"s)), "ok");
        EXPECT_EQ(show(marrowick::set_prompt_text(0x5EED00000000A001, "Buy \0Villa"s)), "ok");
        EXPECT_EQ(show(marrowick::set_map_icon_label(0x5EED00000000B002, "Villa")), "ok");
    });
    EXPECT_THAT(world.hud.messages, ElementsAre("Cola x2"));
    // Asserted before indexing, since prompts[0] of an empty list would be undefined behaviour.
    ASSERT_EQ(world.hud.prompts.size(), 1u);
    EXPECT_EQ(world.hud.prompts[0].handle, 0x5EED00000000A001u) << "the handle's cell as given";
    EXPECT_EQ(world.hud.prompts[0].text, "Buy Villa");
    ASSERT_EQ(world.hud.icon_labels.size(), 1u);
    EXPECT_EQ(world.hud.icon_labels[0].handle, 0x5EED00000000B002u);
    EXPECT_EQ(world.hud.icon_labels[0].text, "Villa");
}

}  // namespace
