// Notices through the real library: a notice posted inside a tick reaches the game's HUD as a
// tip; with the HUD refusing it, the banner is painted by the library's worker and composited
// by the host's overlay where the banner's geometry puts it.
//
// The library posts no notice of its own yet (the purchase and the other features that post
// them are not built), so the game's language native, which the first step of every tick asks,
// posts one through the library's own `post_notice_text`, found in the library's symbol table;
// the library exports nothing but its entry.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "game/game_language.hpp"
#include "game/world/world.hpp"
#include "host/library_symbols.hpp"
#include "host/overlay.hpp"
#include "support/canvas_images.hpp"
#include "support/game_fixture.hpp"
#include "support/library.hpp"

namespace {

using ::testing::Contains;
using ::testing::IsEmpty;
using testing_support::built_library_path;

// The library's own `marrowick::post_notice_text(NoticeKind, uint32_t, std::string_view,
// std::string_view)`; the kind is one byte.
using PostNoticeText = void (*)(uint8_t kind, uint32_t key, std::string_view text,
                                std::string_view detail);
constexpr const char* kPostNoticeText =
    "_ZN9marrowick16post_notice_textENS_10NoticeKindEjSt17basic_string_viewIcSt11char_"
    "traitsIcEES4_";
constexpr uint8_t kPurchased = 0;
constexpr uint8_t kSold = 1;

struct Post {
    uint8_t kind;
    uint32_t key;
    std::string text;
    std::string detail;
};

class Notices : public ::testing::Test {
protected:
    void SetUp() override {
        world.install(game.game->natives);
        // The language native asks nothing of the tick; it posts what the test asks for.
        game.game->natives.set_handler(
            sim::native::kGameLanguage.hash, [this](sim::NativeContext& call) {
                call.results[0] = game.game->language.id();
                if (pending && post) {
                    post(pending->kind, pending->key, pending->text, pending->detail);
                    pending.reset();
                    posted_in_a_tick = true;
                }
            });
        game.write_natives();
        std::filesystem::copy_file(std::string(MARROWICK_SOURCE_DIR) + "/data/marrowick-keys.png",
                                   game.mod_folder + "/marrowick-keys.png");
        ASSERT_EQ(library.enter(&game.host.table(), &game.host.callbacks()), 1);
        ASSERT_TRUE(game.wait_for_start_up_end());
        ASSERT_THAT(game.host.log_texts(),
                    Contains("script tick installed: runs after the game's script update"));
        const auto address =
            sim::find_library_symbol(built_library_path(), library.entry(), kPostNoticeText);
        ASSERT_TRUE(address) << "the library's symbol table has no post_notice_text";
        post = reinterpret_cast<PostNoticeText>(*address);
    }
    void TearDown() override {
        EXPECT_THAT(world.problems.list(), IsEmpty());
        EXPECT_THAT(game.game->natives.layout_errors(), IsEmpty());
        EXPECT_THAT(overlay.problems(), IsEmpty());
    }

    testing_support::GameFixture game;
    sim::World world;
    testing_support::LoadedLibrary library{built_library_path()};
    sim::HostOverlay overlay;
    PostNoticeText post = nullptr;
    std::optional<Post> pending;
    bool posted_in_a_tick = false;
};

TEST_F(Notices, ANoticePostedInATickReachesTheHudAsATip) {
    pending = Post{kSold, 0x2a, "Hollyfen Hills Villa", "$1,250,000 added to your credit."};
    game.game->thread.run_frames(1);
    ASSERT_TRUE(posted_in_a_tick);
    ASSERT_EQ(world.hud.tips.size(), 1u) << "shown by the last step of the same tick";
    EXPECT_EQ(world.hud.tips[0].text,
              "~bold~PROPERTY SOLD~bold~~n~Hollyfen Hills Villa~n~$1,250,000 added to your "
              "credit.");
    EXPECT_FLOAT_EQ(world.hud.tips[0].display_seconds, 4.2f);
    EXPECT_TRUE(game.host.has_logged("notices: Sold 0000002a HUD tip 256"));

    // Once the game says the tip is over, the queue is empty and the tick asks the HUD nothing
    // more (the other steps of the tick go on asking their own natives).
    world.hud.set_state(0x100, sim::TipState::Over);
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    game.game->thread.run_frames(1);
    game.game->natives.clear_calls();
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    game.game->thread.run_frames(1);
    for (const sim::NativeCallRecord& call : game.game->natives.calls()) {
        for (uint64_t hud :
             {sim::kHelpTextNative, sim::kTipStateNative, sim::kWithdrawTipNative,
              sim::kHudMessageNative, sim::kPromptTextNative, sim::kMapIconLabelNative})
            EXPECT_NE(call.hash, hud) << std::hex << call.hash;
    }
    EXPECT_EQ(world.hud.tips.size(), 1u);
}

TEST_F(Notices, WithTheHudRefusingTheBannerIsCompositedWhereItsGeometrySays) {
    world.hud.refuse_tips = true;
    // A text short enough for one line in any font.
    pending = Post{kPurchased, 0x2a, "Villa", "Paid $1,250,000 from checking."};
    // The game and the overlay run side by side until the banner is on screen.
    const std::string on_screen = "overlay: a 960x307 panel is on screen at 480,725 in 1 canvases";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!game.host.has_logged(on_screen) && std::chrono::steady_clock::now() < deadline) {
        game.game->thread.run_frames(1);
        overlay.draw_frame(game.host.callbacks().on_draw);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(game.host.has_logged(on_screen));
    EXPECT_TRUE(game.host.has_logged("notices: Purchased 0000002a: HUD declined tip"));

    const std::string saved = game.root.path() + "/banner-frame.png";
    ASSERT_TRUE(overlay.save_png(saved));
    int width = 0, height = 0;
    const std::vector<uint8_t> frame = canvas_test::read_png_file(saved, width, height);
    ASSERT_EQ(width, 1920);
    ASSERT_EQ(height, 1080);
    auto pixel = [&](int x, int y) {
        const uint8_t* p = &frame[(static_cast<size_t>(y) * width + x) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // The backdrop of the host double, and the banner's panel (0xF2211629) composited over it.
    const std::array<int, 3> backdrop = pixel(0, 0);
    const double a = 0xF2 / 255.0;
    const std::array<int, 3> panel = {
        static_cast<int>(std::lround(0x21 * a + backdrop[0] * (1 - a))),
        static_cast<int>(std::lround(0x16 * a + backdrop[1] * (1 - a))),
        static_cast<int>(std::lround(0x29 * a + backdrop[2] * (1 - a)))};
    auto near = [](std::array<int, 3> got, std::array<int, 3> want) {
        for (int c = 0; c < 3; ++c) {
            if (std::abs(got[c] - want[c]) > 1) return false;
        }
        return true;
    };
    // At 1920 × 1080 the banner is 960 × 307 at (480, 725); its panel lies 48 px inside it,
    // 864 × 211, and its margin is clear.
    for (auto [x, y] : {std::pair{479, 800},
                        {1440, 800},
                        {960, 724},
                        {960, 1079},
                        {490, 735},
                        {1430, 1022},
                        {500, 1000}}) {
        EXPECT_EQ(pixel(x, y), backdrop) << "outside the panel at " << x << "," << y;
    }
    for (auto [x, y] : {std::pair{1380, 975}, {1380, 785}, {1000, 980}, {900, 982}}) {
        EXPECT_TRUE(near(pixel(x, y), panel)) << "the panel at " << x << "," << y;
    }
    // The keys at the panel's left, the title's check mark colour in its row.
    int keys = 0;
    for (int y = 760; y < 990; ++y) {
        for (int x = 515; x < 745; ++x)
            keys += !near(pixel(x, y), panel) && !near(pixel(x, y), backdrop);
    }
    EXPECT_GT(keys, 2000) << "the key picture is drawn";
    int title = 0;
    for (int y = 801; y < 833; ++y) {
        for (int x = 762; x < 1300; ++x)
            title += near(pixel(x, y), {0x84, 0xE5, 0xC5});
    }
    EXPECT_GT(title, 50) << "the title is drawn in its colour beside the keys";
}

}  // namespace
