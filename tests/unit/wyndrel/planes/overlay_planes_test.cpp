// The hand-over of the panels to the host's overlay through the draw callback: the host double
// keeps the canvases, records every call and composites what is drawn.
//
// Sections:
//   1. The fixture: a host with its overlay, panels with a pattern
//   2. A new panel, a steady one, a repainted one, a resized and a removed one
//   3. Refusals: tiles, missing functions, uploads and draws
//   4. Order, opacity, malformed frames and the overlay's size
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/host_double.hpp"
#include "host/overlay.hpp"
#include "lib/host.hpp"
#include "wyndrel/callbacks.hpp"
#include "wyndrel/planes/overlay_planes.hpp"
#include "wyndrel/planes/panel_frame.hpp"
#include "wyndrel/planes/panel_registry.hpp"

namespace {

using marrowick::PanelFrame;
using sim::CanvasCall;
using sim::CanvasFunction;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// ---- 1. The fixture: a host with its overlay, panels with a pattern --------------------------

// An opaque pattern that differs at every pixel of a 1920 × 1080 panel, so that a row copied
// from the wrong place shows.
uint32_t pattern(int32_t x, int32_t y, uint32_t seed) {
    const uint32_t r = static_cast<uint32_t>(x) & 0xFF;
    const uint32_t g = static_cast<uint32_t>(y) & 0xFF;
    const uint32_t b =
        ((static_cast<uint32_t>(x) >> 8) | (static_cast<uint32_t>(y) >> 8) << 3) ^ seed;
    return 0xFF000000 | r << 16 | g << 8 | (b & 0xFF);
}

marrowick::SharedPanelFrame panel(int32_t x, int32_t y, int32_t width, int32_t height,
                                  uint32_t seed = 0) {
    std::vector<uint32_t> words(static_cast<size_t>(width) * height);
    for (int32_t row = 0; row < height; ++row) {
        for (int32_t column = 0; column < width; ++column)
            words[static_cast<size_t>(row) * width + column] = pattern(column, row, seed);
    }
    return std::make_shared<const PanelFrame>(
        marrowick::make_panel_frame(x, y, width, height, words));
}

// The pattern as the overlay's 0xRRGGBBAA.
uint32_t as_pixel(uint32_t word) {
    return (word & 0xFFFFFF) << 8 | 0xFF;
}

// A panel's words: the pattern, with the rectangles of `changes` in the pattern of another
// seed.
struct Change {
    int32_t x, y, width, height;
};
std::vector<uint32_t> changed_words(int32_t width, int32_t height,
                                    const std::vector<Change>& changes) {
    std::vector<uint32_t> words(static_cast<size_t>(width) * height);
    for (int32_t row = 0; row < height; ++row) {
        for (int32_t column = 0; column < width; ++column)
            words[static_cast<size_t>(row) * width + column] = pattern(column, row, 0);
    }
    for (const Change& c : changes) {
        for (int32_t row = c.y; row < c.y + c.height; ++row) {
            for (int32_t column = c.x; column < c.x + c.width; ++column)
                words[static_cast<size_t>(row) * width + column] = pattern(column, row, 0x3C);
        }
    }
    return words;
}

struct Call {
    CanvasFunction function;
    uint32_t a;  // create: width; upload: byte count / 4; draw: x
    uint32_t b;  // create: height; upload: stride; draw: y
    bool operator==(const Call&) const = default;
};

std::vector<Call> shape(const std::vector<CanvasCall>& calls) {
    std::vector<Call> shaped;
    for (const CanvasCall& c : calls) {
        switch (c.function) {
            case CanvasFunction::Create:
                shaped.push_back({c.function, c.width, c.height});
                break;
            case CanvasFunction::Upload:
                shaped.push_back({c.function, static_cast<uint32_t>(c.byte_count / 4), c.stride});
                break;
            case CanvasFunction::Draw:
                shaped.push_back(
                    {c.function, static_cast<uint32_t>(c.x), static_cast<uint32_t>(c.y)});
                break;
            case CanvasFunction::Release:
                shaped.push_back({c.function, c.handle, 0});
                break;
        }
    }
    return shaped;
}

constexpr auto kCreate = CanvasFunction::Create;
constexpr auto kUpload = CanvasFunction::Upload;
constexpr auto kDraw = CanvasFunction::Draw;
constexpr auto kRelease = CanvasFunction::Release;

class OverlayPlanes : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(marrowick::claim_host(&host.table())); }
    void TearDown() override { EXPECT_THAT(overlay.problems(), IsEmpty()); }

    void frame() { overlay.draw_frame(marrowick::on_draw); }

    std::vector<std::string> overlay_lines() const {
        std::vector<std::string> lines;
        for (const std::string& line : host.log_texts()) {
            if (line.starts_with("overlay:")) lines.push_back(line);
        }
        return lines;
    }

    // Every pixel of the panel at (0, 0) on the composited frame is its word.
    void expect_words_on_screen(const std::vector<uint32_t>& words, int32_t width) {
        const std::vector<uint8_t> frame = overlay.composited();
        size_t wrong = 0;
        for (size_t i = 0; i < words.size(); ++i) {
            const size_t row = i / static_cast<size_t>(width);
            const size_t column = i % static_cast<size_t>(width);
            const uint8_t* p = &frame[(row * overlay.width() + column) * 4];
            const uint32_t got =
                uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
            wrong += got != as_pixel(words[i]);
        }
        EXPECT_EQ(wrong, 0u) << "pixels of the panel that are not the frame's";
    }

    // Every pixel of the panel on the composited frame is the pattern.
    void expect_pattern_at(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t seed = 0) {
        const std::vector<uint8_t> frame = overlay.composited();
        size_t wrong = 0;
        for (int32_t row = 0; row < height; ++row) {
            for (int32_t column = 0; column < width; ++column) {
                const uint8_t* p =
                    &frame[(static_cast<size_t>(y + row) * overlay.width() + x + column) * 4];
                const uint32_t got =
                    uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
                wrong += got != as_pixel(pattern(column, row, seed));
            }
        }
        EXPECT_EQ(wrong, 0u) << "pixels of the panel that are not where they belong";
    }

    sim::HostDouble host;
    sim::HostOverlay overlay;
};

// ---- 2. A new panel, a steady one, a repainted one, a resized and a removed one ---------------

TEST_F(OverlayPlanes, ANewPanelIsCreatedUploadedAndDrawnThenOnlyDrawn) {
    marrowick::set_panel(7, panel(50, 40, 300, 200), 255);
    frame();
    EXPECT_THAT(
        shape(overlay.calls()),
        ElementsAre(Call{kCreate, 300, 200}, Call{kUpload, 300 * 200, 1200}, Call{kDraw, 50, 40}));
    const CanvasCall draw = overlay.calls_of(kDraw).at(0);
    EXPECT_EQ(draw.draw_width, 300);
    EXPECT_EQ(draw.draw_height, 200);
    EXPECT_EQ(draw.red + draw.green + draw.blue + draw.alpha, 4.0f) << "colour 1, 1, 1, alpha 1";
    expect_pattern_at(50, 40, 300, 200);
    EXPECT_TRUE(marrowick::is_panel_shown(7));

    overlay.clear_calls();
    frame();
    frame();
    EXPECT_THAT(shape(overlay.calls()), ElementsAre(Call{kDraw, 50, 40}, Call{kDraw, 50, 40}))
        << "a steady panel costs one draw a frame";
    EXPECT_THAT(overlay_lines(),
                ElementsAre("overlay: Wyndrel's first overlay frame, 1920x1080",
                            "overlay: a 300x200 panel is on screen at 50,40 in 1 canvases"));
    EXPECT_EQ(marrowick::overlay_frame_count(), 3u);
}

TEST_F(OverlayPlanes, ARepaintUploadsAndAResizeMakesNewCanvasesInTheSameFrame) {
    marrowick::set_panel(7, panel(0, 0, 64, 32), 255);
    frame();
    const uint32_t first = overlay.calls_of(kCreate).at(0).handle;

    overlay.clear_calls();
    marrowick::set_panel(7, panel(0, 0, 64, 32, 0x55), 255);
    frame();
    EXPECT_THAT(shape(overlay.calls()), ElementsAre(Call{kUpload, 64 * 32, 256}, Call{kDraw, 0, 0}))
        << "same size, new serial: no canvas is made";
    expect_pattern_at(0, 0, 64, 32, 0x55);

    overlay.clear_calls();
    marrowick::set_panel(7, panel(0, 0, 64, 32, 0x55), 255);
    frame();
    EXPECT_THAT(shape(overlay.calls()), ElementsAre(Call{kDraw, 0, 0}))
        << "a new frame of the same pixels is only drawn";

    overlay.clear_calls();
    marrowick::set_panel(7, panel(10, 10, 80, 32), 255);
    frame();
    EXPECT_THAT(shape(overlay.calls()),
                ElementsAre(Call{kRelease, first, 0}, Call{kCreate, 80, 32},
                            Call{kUpload, 80 * 32, 320}, Call{kDraw, 10, 10}));
    EXPECT_EQ(overlay.live_canvases(), 1u);

    // Another height alone is another size too.
    const uint32_t second = overlay.calls_of(kCreate).at(0).handle;
    overlay.clear_calls();
    marrowick::set_panel(7, panel(10, 10, 80, 48), 255);
    frame();
    EXPECT_THAT(shape(overlay.calls()),
                ElementsAre(Call{kRelease, second, 0}, Call{kCreate, 80, 48},
                            Call{kUpload, 80 * 48, 320}, Call{kDraw, 10, 10}));
    expect_pattern_at(10, 10, 80, 48);
}

// The handles of the accepted canvases, in the order they were made.
std::vector<uint32_t> made_canvases(const sim::HostOverlay& overlay) {
    std::vector<uint32_t> made;
    for (const CanvasCall& call : overlay.calls_of(kCreate)) {
        if (call.accepted) made.push_back(call.handle);
    }
    return made;
}

TEST_F(OverlayPlanes, ARepaintedPanelUploadsOnlyTheTilesWhosePixelsChanged) {
    // Four tiles: 960 × 960 at the top left (0) and right (1), 960 × 120 below them (2, 3).
    overlay.set_side_limit(1000);
    marrowick::set_panel(1, panel(0, 0, 1920, 1080), 255);
    frame();
    const std::vector<uint32_t> tiles = made_canvases(overlay);
    ASSERT_EQ(tiles.size(), 4u);
    const Change corner{1500, 10, 1, 1};
    const Change band{900, 1000, 100, 20};
    struct Case {
        const char* what;
        std::vector<Change> changes;  // against the plain pattern
        std::vector<size_t> uploaded;
    };
    const Case cases[] = {
        {"one pixel of the top right tile", {corner}, {1}},
        {"a band across the two lower tiles as well", {corner, band}, {2, 3}},
        {"a new frame of the same pixels", {corner, band}, {}},
        {"back to the plain pattern", {}, {1, 2, 3}},
        {"the top left corner pixel", {{0, 0, 1, 1}}, {0}},
        {"the bottom right corner pixel instead", {{1919, 1079, 1, 1}}, {0, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint32_t> words = changed_words(1920, 1080, c.changes);
        overlay.clear_calls();
        marrowick::set_panel(1,
                             std::make_shared<const PanelFrame>(
                                 marrowick::make_panel_frame(0, 0, 1920, 1080, words)),
                             255);
        frame();
        std::map<uint32_t, size_t> expected;
        for (size_t tile : c.uploaded)
            expected[tiles[tile]] = 1;
        EXPECT_EQ(overlay.uploads_by_canvas(), expected);
        EXPECT_EQ(overlay.calls_of(kDraw).size(), 4u);
        expect_words_on_screen(words, 1920);
    }
}

TEST_F(OverlayPlanes, ATileIsComparedWithWhatItWasLastGiven) {
    overlay.set_side_limit(1000);
    marrowick::set_panel(1, panel(0, 0, 1920, 1080), 255);
    frame();
    const std::vector<uint32_t> tiles = made_canvases(overlay);
    ASSERT_EQ(tiles.size(), 4u);
    // A frame that changes the two top tiles, of which the host takes only the first.
    overlay.set_upload_budget(1);
    marrowick::set_panel(1,
                         std::make_shared<const PanelFrame>(marrowick::make_panel_frame(
                             0, 0, 1920, 1080,
                             changed_words(1920, 1080, {{100, 100, 10, 10}, {1500, 100, 10, 10}}))),
                         255);
    overlay.clear_calls();
    frame();
    EXPECT_THAT(overlay.calls_of(kDraw), IsEmpty()) << "not drawn without all its pixels";
    // The panel goes back to the first pixels: the first tile holds the refused frame's and is
    // uploaded again, as is the second, whose upload was refused.
    overlay.set_upload_budget(std::nullopt);
    marrowick::set_panel(1, panel(0, 0, 1920, 1080), 255);
    overlay.clear_calls();
    frame();
    EXPECT_EQ(overlay.uploads_by_canvas(),
              (std::map<uint32_t, size_t>{{tiles[0], 1}, {tiles[1], 1}}));
    expect_pattern_at(0, 0, 1920, 1080);
    EXPECT_THAT(overlay_lines(),
                ::testing::Contains("overlay: Wyndrel refused the pixels of a 1920x1080 panel's "
                                    "canvas"));
}

TEST_F(OverlayPlanes, ARemovedPanelIsNoLongerShownAndItsCanvasGoesAtTheNextFrame) {
    marrowick::set_panel(3, panel(0, 0, 16, 16), 255);
    frame();
    ASSERT_TRUE(marrowick::is_panel_shown(3));
    const uint32_t handle = overlay.calls_of(kCreate).at(0).handle;

    marrowick::remove_panel(3);
    EXPECT_FALSE(marrowick::is_panel_shown(3)) << "at once, before any frame";
    EXPECT_EQ(overlay.live_canvases(), 1u);
    overlay.clear_calls();
    frame();
    EXPECT_THAT(shape(overlay.calls()), ElementsAre(Call{kRelease, handle, 0}));
    EXPECT_EQ(overlay.live_canvases(), 0u);
    marrowick::remove_panel(3);  // an unknown id changes nothing
    marrowick::remove_panel(99);

    // Shown again after its removal, the panel is on screen anew.
    marrowick::set_panel(3, panel(0, 0, 16, 16), 255);
    frame();
    EXPECT_THAT(overlay_lines(),
                ElementsAre("overlay: Wyndrel's first overlay frame, 1920x1080",
                            "overlay: a 16x16 panel is on screen at 0,0 in 1 canvases",
                            "overlay: a 16x16 panel is on screen at 0,0 in 1 canvases"));
}

// ---- 3. Refusals: tiles, missing functions, uploads and draws ---------------------------------

TEST_F(OverlayPlanes, RefusedCanvasesHalveTheTileSideDownToTheSmallest) {
    // A host that takes no canvas above 1000 pixels a side: the screen-sized panel is cut.
    overlay.set_side_limit(1000);
    marrowick::set_panel(1, panel(0, 0, 1920, 1080), 255);
    frame();
    EXPECT_THAT(
        shape(overlay.calls_of(kCreate)),
        ElementsAre(Call{kCreate, 1920, 1080}, Call{kCreate, 960, 960}, Call{kCreate, 960, 960},
                    Call{kCreate, 960, 120}, Call{kCreate, 960, 120}));
    EXPECT_THAT(shape(overlay.calls_of(kUpload)),
                ElementsAre(Call{kUpload, 960 * 960, 3840}, Call{kUpload, 960 * 960, 3840},
                            Call{kUpload, 960 * 120, 3840}, Call{kUpload, 960 * 120, 3840}));
    EXPECT_THAT(shape(overlay.calls_of(kDraw)),
                ElementsAre(Call{kDraw, 0, 0}, Call{kDraw, 960, 0}, Call{kDraw, 0, 960},
                            Call{kDraw, 960, 960}));
    expect_pattern_at(0, 0, 1920, 1080);
    EXPECT_EQ(marrowick::tile_side_limit(), 960);

    // A host that then takes nothing above 479: a new panel goes down to 480 and no further.
    overlay.set_side_limit(479);
    marrowick::set_panel(2, panel(0, 0, 1920, 1080, 9), 255);
    frame();
    frame();
    EXPECT_EQ(marrowick::tile_side_limit(), 480);
    EXPECT_FALSE(marrowick::is_panel_shown(2));
    EXPECT_TRUE(marrowick::is_panel_shown(1)) << "the panel already in tiles stays";
    EXPECT_THAT(
        overlay_lines(),
        ElementsAre("overlay: Wyndrel's first overlay frame, 1920x1080",
                    "overlay: Wyndrel refused a 1920x1080 canvas; panels are drawn in "
                    "canvases of at most 960 px a side",
                    "overlay: a 1920x1080 panel is on screen at 0,0 in 4 canvases",
                    "overlay: Wyndrel refused a 960x960 canvas; panels are drawn in "
                    "canvases of at most 480 px a side",
                    "overlay: Wyndrel refused even a 480x480 canvas, so no panel can show"));
    const std::vector<CanvasCall> creates = overlay.calls_of(kCreate);
    EXPECT_EQ(creates.back().width, 480u) << "the hidden panel is tried again at every frame";
    EXPECT_EQ(creates.back().frame, 3u);
}

TEST_F(OverlayPlanes, ARefusalHalvesTheLargerSideAndA512TileIsNotTheSmallest) {
    // A tall panel on a host that takes nothing above 511 pixels a side: each refusal halves the
    // refused tile's larger side, its height, through 1024 and 512 to 256.
    overlay.set_side_limit(511);
    marrowick::set_panel(1, panel(0, 0, 512, 2048), 255);
    frame();
    EXPECT_THAT(overlay_lines(),
                ElementsAre("overlay: Wyndrel's first overlay frame, 1920x1080",
                            "overlay: Wyndrel refused a 512x2048 canvas; panels are drawn in "
                            "canvases of at most 1024 px a side",
                            "overlay: Wyndrel refused a 512x1024 canvas; panels are drawn in "
                            "canvases of at most 512 px a side",
                            "overlay: Wyndrel refused a 512x512 canvas; panels are drawn in "
                            "canvases of at most 256 px a side",
                            "overlay: a 512x2048 panel is on screen at 0,0 in 16 canvases"));
    EXPECT_EQ(marrowick::tile_side_limit(), 256);
    expect_pattern_at(0, 0, 512, 1080);
}

TEST_F(OverlayPlanes, ARefusalPartWayReleasesTheCanvasesMadeSoFarInOrder) {
    overlay.set_side_limit(1000);
    overlay.set_canvas_budget(2);
    marrowick::set_panel(1, panel(0, 0, 1920, 1080), 255);
    frame();
    const std::vector<CanvasCall> calls = overlay.calls();
    std::vector<uint32_t> made;
    std::vector<uint32_t> released;
    for (const CanvasCall& call : calls) {
        if (call.function == kCreate && call.accepted) made.push_back(call.handle);
        if (call.function == kRelease) released.push_back(call.handle);
    }
    // Two 960 tiles made, the third refused; then two 480 tiles made, the third refused.
    ASSERT_EQ(made.size(), 4u);
    EXPECT_EQ(released, made);
    EXPECT_EQ(overlay.live_canvases(), 0u);
    EXPECT_THAT(
        overlay_lines(),
        ElementsAre("overlay: Wyndrel's first overlay frame, 1920x1080",
                    "overlay: Wyndrel refused a 1920x1080 canvas; panels are drawn in "
                    "canvases of at most 960 px a side",
                    "overlay: Wyndrel refused a 960x120 canvas; panels are drawn in "
                    "canvases of at most 480 px a side",
                    "overlay: Wyndrel refused even a 480x480 canvas, so no panel can show"));
}

TEST_F(OverlayPlanes, AHostWithoutACanvasFunctionIsToldOnceAndNeverCalled) {
    marrowick::set_panel(1, panel(0, 0, 8, 8), 255);
    for (CanvasFunction missing : {kCreate, kUpload, kDraw, kRelease}) {
        sim::HostOverlay without;
        without.remove(missing);
        without.draw_frames(marrowick::on_draw, 3);
        EXPECT_THAT(without.calls(), IsEmpty()) << static_cast<int>(missing);
    }
    EXPECT_THAT(overlay_lines(),
                ElementsAre("overlay: Wyndrel's first overlay frame, 1920x1080",
                            "overlay: Wyndrel's overlay has no canvases, so no panel can show"));
}

TEST_F(OverlayPlanes, RefusedUploadsAndDrawsAreToldOnceAndTriedAgainNextFrame) {
    marrowick::set_panel(1, panel(0, 0, 8, 8), 255);
    overlay.refuse_uploads(true);
    frame();
    frame();
    EXPECT_THAT(shape(overlay.calls()),
                ElementsAre(Call{kCreate, 8, 8}, Call{kUpload, 64, 32}, Call{kUpload, 64, 32}))
        << "no draw without the pixels; the upload is tried again";
    overlay.refuse_uploads(false);
    overlay.refuse_draws(true);
    overlay.clear_calls();
    frame();
    const uint32_t handle = overlay.calls_of(kUpload).at(0).handle;
    EXPECT_THAT(shape(overlay.calls()),
                ElementsAre(Call{kUpload, 64, 32}, Call{kDraw, 0, 0}, Call{kRelease, handle, 0}));
    EXPECT_FALSE(marrowick::is_panel_shown(1));
    frame();
    overlay.refuse_draws(false);
    overlay.clear_calls();
    frame();
    EXPECT_THAT(shape(overlay.calls()),
                ElementsAre(Call{kCreate, 8, 8}, Call{kUpload, 64, 32}, Call{kDraw, 0, 0}))
        << "refused draws drop the canvases; they are made anew";
    EXPECT_TRUE(marrowick::is_panel_shown(1));
    EXPECT_THAT(overlay_lines(),
                ElementsAre("overlay: Wyndrel's first overlay frame, 1920x1080",
                            "overlay: Wyndrel refused the pixels of a 8x8 panel's canvas",
                            "overlay: Wyndrel refused to draw a 8x8 panel's canvas",
                            "overlay: a 8x8 panel is on screen at 0,0 in 1 canvases"));
}

// ---- 4. Order, opacity, malformed frames and the overlay's size -------------------------------

TEST_F(OverlayPlanes, PanelsAreDrawnInIdOrderSoTheBannerIsDrawnLast) {
    const uint64_t banner = marrowick::new_panel_id() | marrowick::kPanelTagNotice;
    const uint64_t editor = marrowick::new_panel_id() | marrowick::kPanelTagHome;
    const uint64_t directory = marrowick::new_panel_id();
    marrowick::set_panel(banner, panel(20, 20, 10, 10, 3), 255);
    marrowick::set_panel(editor, panel(10, 10, 20, 20, 2), 255);
    marrowick::set_panel(directory, panel(0, 0, 40, 40, 1), 255);
    frame();
    EXPECT_THAT(shape(overlay.calls_of(kDraw)),
                ElementsAre(Call{kDraw, 0, 0}, Call{kDraw, 10, 10}, Call{kDraw, 20, 20}));
    EXPECT_EQ(overlay.pixel(25, 25), as_pixel(pattern(5, 5, 3))) << "the banner is on top";
    EXPECT_EQ(overlay.pixel(15, 15), as_pixel(pattern(5, 5, 2)));
    EXPECT_EQ(overlay.pixel(5, 5), as_pixel(pattern(5, 5, 1)));
}

TEST_F(OverlayPlanes, TheOpacityIsTheDrawsAlpha) {
    const uint32_t backdrop = overlay.pixel(0, 0);
    struct Case {
        uint8_t opacity;
        float alpha;
    };
    for (const Case c : {Case{0, 0.0f}, Case{128, 128.0f / 255.0f}, Case{255, 1.0f}}) {
        marrowick::set_panel(1, panel(0, 0, 4, 4), c.opacity);
        overlay.clear_calls();
        frame();
        const std::vector<CanvasCall> draws = overlay.calls_of(kDraw);
        ASSERT_EQ(draws.size(), 1u) << "opacity 0 is still drawn";
        EXPECT_FLOAT_EQ(draws[0].alpha, c.alpha);
    }
    EXPECT_EQ(overlay.pixel(0, 0), as_pixel(pattern(0, 0, 0)));
    marrowick::set_panel(1, panel(0, 0, 4, 4), 0);
    frame();
    EXPECT_EQ(overlay.pixel(0, 0), backdrop);
}

TEST_F(OverlayPlanes, AFrameWhoseBytesDoNotMatchItsSizeIsSkippedWithoutAWord) {
    auto short_frame = std::make_shared<PanelFrame>(*panel(0, 0, 8, 8));
    auto short_block = std::make_shared<std::vector<uint8_t>>(*short_frame->blocks[0]);
    short_block->pop_back();
    short_frame->blocks[0] = short_block;
    marrowick::set_panel(1, short_frame, 255);
    auto empty = std::make_shared<PanelFrame>(*panel(0, 0, 8, 8));
    empty->width = 0;
    marrowick::set_panel(2, empty, 255);
    frame();
    EXPECT_THAT(overlay.calls(), IsEmpty());
    EXPECT_THAT(overlay_lines(), ElementsAre("overlay: Wyndrel's first overlay frame, 1920x1080"));
}

TEST_F(OverlayPlanes, TheOverlaySizeComesFromFramesThatGiveBothSides) {
    EXPECT_EQ(marrowick::overlay_size(), std::nullopt);
    overlay.report_size(-5.0f, std::numeric_limits<float>::quiet_NaN());
    frame();
    EXPECT_EQ(marrowick::overlay_size(), std::nullopt);
    overlay.report_size(1280.7f, 0.0f);
    frame();
    EXPECT_EQ(marrowick::overlay_size(), std::nullopt);
    overlay.report_size(1280.7f, 720.0f);
    frame();
    EXPECT_EQ(marrowick::overlay_size(), (marrowick::ScreenSize{1280, 720}));
    overlay.report_size(1e12f, 3840.0f);
    frame();
    EXPECT_EQ(marrowick::overlay_size(), (marrowick::ScreenSize{4294967295u, 3840}));
    EXPECT_THAT(overlay_lines(), ElementsAre("overlay: Wyndrel's first overlay frame, 0x0"));
    EXPECT_EQ(marrowick::overlay_frame_count(), 4u);
}

}  // namespace
