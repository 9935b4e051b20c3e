// Panel frames: the canvas's premultiplied words as the straight RGBA bytes the host takes, in
// blocks, a frame made again in part that shares the blocks it did not change, and the serial of
// each frame.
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

// The bytes of pixel (x, y) as a word, red in the high byte.
uint32_t bytes_at(const marrowick::PanelFrame& frame, int32_t x, int32_t y) {
    const uint8_t* p = marrowick::frame_pixel(frame, x, y);
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

TEST(PanelFrame, InBlocksAndMadeAgainInPartItSharesTheBlocksThatDidNotChange) {
    // 5 × 3 pixels in blocks of 2 × 2: three columns, two rows, the last ones narrower.
    std::vector<uint32_t> words(15);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = 0xFF000000u | static_cast<uint32_t>(i) << 16 | 0x0700u | 0x80u;
    const marrowick::PanelFrame frame = make_panel_frame(4, 5, 5, 3, words, 2, 2);
    ASSERT_TRUE(marrowick::is_well_formed(frame));
    ASSERT_EQ(frame.blocks.size(), 6u);
    using marrowick::FrameArea;
    EXPECT_EQ(marrowick::block_area(frame, 2), (FrameArea{4, 0, 1, 2}));
    EXPECT_EQ(marrowick::block_area(frame, 4), (FrameArea{2, 2, 2, 1}));
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 5; ++x) {
            const auto i = static_cast<uint32_t>(y * 5 + x);
            EXPECT_EQ(bytes_at(frame, x, y), i << 24 | 0x0780FFu) << x << "," << y;
        }
    }

    // Pixels (1, 1) and (2, 1) change: blocks 0 and 1 are made again, the others shared.
    std::vector<uint32_t> changed = words;
    changed[6] = 0x80404040;
    changed[7] = 0xFF123456;
    const marrowick::PanelFrame after =
        marrowick::remake_panel_frame(frame, changed, FrameArea{1, 1, 2, 1});
    ASSERT_TRUE(marrowick::is_well_formed(after));
    EXPECT_GT(after.serial, frame.serial);
    EXPECT_EQ(after.x, 4);
    EXPECT_EQ(after.y, 5);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(after.blocks[i] == frame.blocks[i], i >= 2) << "block " << i;
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 5; ++x) {
            uint32_t expected = bytes_at(frame, x, y);
            if (y == 1 && x == 1) expected = 0x80808080;
            if (y == 1 && x == 2) expected = 0x123456FF;
            EXPECT_EQ(bytes_at(after, x, y), expected) << x << "," << y;
        }
    }
    EXPECT_EQ(bytes_at(frame, 1, 1), 6u << 24 | 0x0780FFu) << "the frame before is kept as it was";

    // Words that do not match the size: one block of them all, which is not well formed.
    const marrowick::PanelFrame broken = make_panel_frame(0, 0, 5, 3, {words.data(), 14}, 2, 2);
    EXPECT_EQ(broken.blocks.size(), 1u);
    EXPECT_FALSE(marrowick::is_well_formed(broken));
}

}  // namespace
