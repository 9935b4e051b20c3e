// Panel frames: the canvas's premultiplied words as the straight RGBA bytes the host takes, and
// the serial of each frame.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "wyndrel/planes/panel_frame.hpp"
#include "wyndrel/planes/panel_registry.hpp"

namespace {

using marrowick::make_panel_frame;

TEST(PanelFrame, EveryWordBecomesStraightRgbaRoundedToNearest) {
    struct Case {
        uint32_t word;
        std::array<uint8_t, 4> rgba;
    };
    const Case cases[] = {
        {0x80808080, {255, 255, 255, 128}},  // the colour at its alpha is full white
        {0x80404040, {128, 128, 128, 128}},  // 64 × 255 / 128 rounds up from 127.5
        {0x00FFFFFF, {0, 0, 0, 0}},          // no alpha: nothing, whatever the channels say
        {0xFF123456, {0x12, 0x34, 0x56, 0xFF}},
        {0x03020100, {170, 85, 0, 3}},    // small alphas: 2 × 255 / 3, 1 × 255 / 3 rounded
        {0x10FF0000, {255, 0, 0, 0x10}},  // a channel above its alpha is held at 255
    };
    std::vector<uint32_t> words;
    for (const Case& c : cases)
        words.push_back(c.word);
    const marrowick::PanelFrame frame =
        make_panel_frame(-3, 7, static_cast<int32_t>(words.size()), 1, words);
    EXPECT_EQ(frame.x, -3);
    EXPECT_EQ(frame.y, 7);
    ASSERT_EQ(frame.blocks.size(), 1u);
    const std::vector<uint8_t>& rgba = *frame.blocks[0];
    ASSERT_EQ(rgba.size(), words.size() * 4);
    for (size_t i = 0; i < words.size(); ++i) {
        const std::array<uint8_t, 4> got = {rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2],
                                            rgba[i * 4 + 3]};
        EXPECT_EQ(got, cases[i].rgba) << std::hex << cases[i].word;
    }
}

TEST(PanelFrame, SerialsAndPanelIdsCountFromOne) {
    const std::vector<uint32_t> pixel = {0xFF000000};
    EXPECT_EQ(make_panel_frame(0, 0, 1, 1, pixel).serial, 1u);
    EXPECT_EQ(make_panel_frame(5, 5, 1, 1, pixel).serial, 2u) << "one counter for every panel";
    EXPECT_EQ(make_panel_frame(0, 0, 1, 1, pixel).serial, 3u);
    EXPECT_EQ(marrowick::new_panel_id(), 1u);
    EXPECT_EQ(marrowick::new_panel_id() | marrowick::kPanelTagNotice, (uint64_t{1} << 49) | 2);
    EXPECT_LT(marrowick::new_panel_id(), marrowick::new_panel_id() | marrowick::kPanelTagHome);
    EXPECT_LT(marrowick::kPanelTagHome, marrowick::kPanelTagNotice)
        << "the home editor is drawn before the banner";
}

}  // namespace
