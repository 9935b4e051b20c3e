// The notice banner: its geometry on screens of several sizes, its pictures in English and
// Japanese, and its worker, timed against the fake clock round by round while the host's
// overlay draws it.
//
// Sections:
//   1. Painting: geometry, the text's size and lines, the goldens
//   2. The worker: its rounds held by the test
//   3. The banner's time on screen and a pause
//   4. Banners that cannot be shown
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include "game/world/hud.hpp"
#include "host/overlay.hpp"
#include "language/ui_language.hpp"
#include "notices/notice_banner.hpp"
#include "notices/notice_queue.hpp"
#include "notices/notices.hpp"
#include "support/fake_clock.hpp"
#include "support/unit/golden_images.hpp"
#include "support/unit/world_test.hpp"
#include "wyndrel/callbacks.hpp"

namespace {

using marrowick::Notice;
using marrowick::NoticeDisplayState;
using marrowick::NoticeKind;
using marrowick::paint_notice_banner;
using marrowick::ScreenSize;
using sim::CanvasFunction;
using ::testing::ElementsAre;

const std::string kKeyPicture = std::string(MARROWICK_SOURCE_DIR) + "/data/marrowick-keys.png";

// The banner's colour 0xF2211629 as the canvas holds it at full coverage (premultiplied).
constexpr uint32_t kPanelPixel = 0xF21F1527;

// ---- 1. Painting: geometry, the text's size and lines, the goldens ---------------------------

TEST(NoticeBanner, ItsSizeAndPlaceFollowTheScreen) {
    testing_support::use_test_fonts();
    struct Case {
        NoticeKind kind;
        ScreenSize screen;
        int32_t width, height, x, y;
    };
    const Case cases[] = {
        // At 1920 × 1080 the scale is 1: 710 + 96 wide, 96 + 211 high, 48 above the bottom.
        {NoticeKind::Sold, {1920, 1080}, 806, 307, 557, 725},
        {NoticeKind::Sold, {3840, 2160}, 1612, 614, 1114, 1450},
        {NoticeKind::Purchased, {1920, 1080}, 960, 307, 480, 725},
        {NoticeKind::Purchased, {3840, 2160}, 1920, 614, 960, 1450},
        // The smaller of the two scales: an ultra-wide screen keeps the 1080 size.
        {NoticeKind::Sold, {2560, 1080}, 806, 307, 877, 725},
        {NoticeKind::Sold, {1280, 720}, 538, 205, 371, 483},
    };
    for (const Case& c : cases) {
        auto banner =
            paint_notice_banner({"Villa", std::string("Credit"), 1, c.kind}, c.screen, kKeyPicture);
        ASSERT_TRUE(banner) << banner.error();
        const std::string where = fmt::format("{} at {}x{}", marrowick::notice_kind_name(c.kind),
                                              c.screen.width, c.screen.height);
        EXPECT_EQ(banner->canvas.width, c.width) << where;
        EXPECT_EQ(banner->canvas.height, c.height) << where;
        EXPECT_EQ(banner->x, c.x) << where;
        EXPECT_EQ(banner->y, c.y) << where;
        // The margin is clear; the panel's lower right, beside the text, has its colour.
        const float s = static_cast<float>(c.height) / 307.0f;
        const auto at = [&](float x, float y) {
            return banner->canvas
                .pixels[static_cast<size_t>(y) * banner->canvas.width + static_cast<size_t>(x)];
        };
        EXPECT_EQ(at(0, 0), 0u) << where;
        EXPECT_EQ(at(47 * s, 150 * s), 0u) << where;
        EXPECT_EQ(at(c.width - 60 * s, c.height - 60 * s), kPanelPixel) << where;
        EXPECT_EQ(at(49 * s + 2, 150 * s), kPanelPixel) << where;
    }
}

TEST(NoticeBanner, ALongTextTakesTwoLinesAndShrinksNoFurtherThanItMust) {
    testing_support::use_test_fonts();
    auto height_of = [](std::string text) {
        auto banner = paint_notice_banner({std::move(text), std::string(), 1, NoticeKind::Safe},
                                          {1920, 1080}, kKeyPicture);
        EXPECT_TRUE(banner) << banner.error();
        return banner ? banner->canvas.height : 0;
    };
    EXPECT_EQ(height_of("Villa"), 307);
    // Two lines that fit at the full size: 1.1 × 63.36 taller.
    EXPECT_EQ(height_of("Hollyfen Hills villa with terrace"), 377);
    // One word too wide for a line shrinks, but stays one line.
    EXPECT_EQ(height_of("Supercalifragilisticexpialidociousness"), 307);
    // Two lines still far too wide: the size stops at 58 %, 1.1 × 36.75 taller.
    EXPECT_EQ(
        height_of("Supercalifragilisticexpialidociousness Supercalifragilisticexpialidocious"),
        348);
}

TEST(NoticeBanner, AShortcutHintIsForTheHudOnly) {
    auto banner = paint_notice_banner(
        {"Villa", marrowick::EditFurnitureHint{}, 1, NoticeKind::Home}, {1920, 1080}, kKeyPicture);
    ASSERT_FALSE(banner);
    EXPECT_EQ(banner.error(), "Shortcut hints only appear in the HUD");
}

TEST(NoticeBanner, PurchasedInEnglishAsTheGoldenHasIt) {
    testing_support::use_test_fonts();
    auto banner =
        paint_notice_banner({"Hollyfen Hills Villa", std::string("Paid $1,250,000 from checking."),
                             1, NoticeKind::Purchased},
                            {1920, 1080}, kKeyPicture);
    ASSERT_TRUE(banner) << banner.error();
    testing_support::expect_golden(banner->canvas, "notice_banner_en");
}

TEST(NoticeBanner, PurchasedInJapaneseAsTheGoldenHasIt) {
    testing_support::use_test_fonts();
    marrowick::set_current_language(marrowick::UiLanguage::Japanese);
    auto banner = paint_notice_banner(
        {"ホリーフェン・ヒルズの邸宅", std::string("当座預金から$1,250,000を支払いました。"), 1,
         NoticeKind::Purchased},
        {1920, 1080}, kKeyPicture);
    ASSERT_TRUE(banner) << banner.error();
    testing_support::expect_golden(banner->canvas, "notice_banner_ja");
}

// ---- 2. The worker: its rounds held by the test ----------------------------------------------

// Holds the notices worker at each of its sleeps (the only sleeps of these tests) until the
// test lets it go on, so that the fake clock moves 50 ms a round and no further.
class WorkerRounds {
public:
    explicit WorkerRounds(testing_support::FakeClock& clock) {
        clock.on_sleep([this] { hold(); });
    }
    ~WorkerRounds() { release(); }

    // Waits (real time, 20 s at most) until the worker took every round it was given and sleeps
    // again, or the banner is over (the worker then ends without sleeping).
    bool wait() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::unique_lock lock(mutex_);
        while (std::chrono::steady_clock::now() < deadline) {
            if (rounds_ == 0 && sleeping_) return true;
            if (marrowick::notice_display_state() != NoticeDisplayState::Banner) return true;
            changed_.wait_for(lock, std::chrono::milliseconds(5));
        }
        return false;
    }
    // Lets the sleeping worker run one more round.
    void next() {
        std::lock_guard lock(mutex_);
        ++rounds_;
        changed_.notify_all();
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    void hold() {
        std::unique_lock lock(mutex_);
        sleeping_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return rounds_ > 0 || released_; });
        if (rounds_ > 0) --rounds_;
        sleeping_ = false;
        changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    int rounds_ = 0;
    bool sleeping_ = false;
    bool released_ = false;
};

// The threads of the process named as the notices worker (the system keeps 15 bytes of it).
int notices_workers() {
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        count += name == "Marrowick notic";
    }
    return count;
}

class NoticeBannerWorker : public testing_support::WorldTest {
protected:
    void SetUp() override {
        testing_support::use_test_fonts();
        ::setenv("VUNT_DATA_DIR", game.save_folder.c_str(), 1);
        marrowick::load_key_icons(std::string(MARROWICK_SOURCE_DIR) + "/data");
        world.hud.refuse_tips = true;
    }
    void TearDown() override {
        rounds.release();
        ::unsetenv("VUNT_DATA_DIR");
        WorldTest::TearDown();
    }

    void tick() {
        run([] { marrowick::notices_tick(); });
    }

    // Runs rounds of 50 ms, with a tick before each (the tick itself works every 0.1 s), until
    // the banner is over or `most` rounds passed; answers the rounds run.
    int run_rounds(int most, const std::function<void(int)>& each = {}) {
        int round = 0;
        for (; round < most; ++round) {
            if (marrowick::notice_display_state() != NoticeDisplayState::Banner) break;
            EXPECT_LE(notices_workers(), 1);
            if (each) each(round);
            tick();
            rounds.next();
            EXPECT_TRUE(rounds.wait()) << "the worker did not come back";
        }
        return round;
    }

    // The draws of one overlay frame.
    std::vector<sim::CanvasCall> draw_overlay_frame() {
        overlay.clear_calls();
        overlay.draw_frame(marrowick::on_draw);
        return overlay.calls_of(CanvasFunction::Draw);
    }

    testing_support::FakeClock clock;
    WorkerRounds rounds{clock};
    sim::HostOverlay overlay;
};

// ---- 3. The banner's time on screen and a pause ----------------------------------------------

TEST_F(NoticeBannerWorker, ABannerShowsForItsTimeOfPlayAndAPauseFreezesIt) {
    marrowick::post_notice_text(NoticeKind::Sold, 7, "Villa", "Credit");
    // The worker's first round shows the banner at once, before its first sleep.
    const double started = clock.seconds();
    tick();
    ASSERT_EQ(marrowick::notice_display_state(), NoticeDisplayState::Banner);
    ASSERT_TRUE(rounds.wait());
    std::vector<sim::CanvasCall> draws = draw_overlay_frame();
    ASSERT_EQ(draws.size(), 1u) << "the banner is on the overlay";
    EXPECT_EQ(draws[0].x, 557);
    EXPECT_EQ(draws[0].y, 725);
    EXPECT_EQ(draws[0].draw_width, 806);
    EXPECT_EQ(draws[0].draw_height, 307);

    // A second of play, then two seconds in the pause menu, then play again.
    run_rounds(20);
    world.gates.pause_menu = true;
    run_rounds(40, [&](int round) {
        if (round == 3) {
            EXPECT_TRUE(draw_overlay_frame().empty()) << "the banner is off while paused";
        }
    });
    world.gates.pause_menu = false;
    tick();
    run_rounds(200);
    const double shown = clock.seconds() - started;
    EXPECT_EQ(marrowick::notice_display_state(), NoticeDisplayState::Idle);
    EXPECT_TRUE(marrowick::queued_notices().empty());
    // 4.2 s of play and the 2 s of the pause, give or take the tick that sees the pause begin
    // and end (every 0.1 s).
    EXPECT_GE(shown, 4.2 + 2.0 - 0.1);
    EXPECT_LE(shown, 4.2 + 2.0 + 0.2);
    EXPECT_TRUE(draw_overlay_frame().empty()) << "the worker took its panel away";
    EXPECT_THAT(overlay.problems(), ::testing::IsEmpty());
}

TEST_F(NoticeBannerWorker, APurchaseShowsForFiveSecondsAndTwoTenths) {
    marrowick::post_notice_text(NoticeKind::Purchased, 7, "Villa", "");
    marrowick::post_notice_text(NoticeKind::Safe, 8, "Safe", "");
    const double started = clock.seconds();
    tick();
    ASSERT_TRUE(rounds.wait());
    run_rounds(200);
    const double shown = clock.seconds() - started;
    EXPECT_NEAR(shown, 5.2, 1e-6);
    ASSERT_EQ(marrowick::queued_notices().size(), 1u) << "the next notice waits for its tick";
    EXPECT_EQ(marrowick::queued_notices()[0].kind, NoticeKind::Safe);
}

// ---- 4. Banners that cannot be shown ---------------------------------------------------------

TEST_F(NoticeBannerWorker, AHintThatOnlyTheHudCanShowIsDroppedWithItsReason) {
    marrowick::post_notice(NoticeKind::Safe, 7, "Villa", marrowick::PauseAndOpenHint{});
    marrowick::post_notice_text(NoticeKind::Lamp, 8, "Lamp", "");
    tick();
    rounds.release();
    ASSERT_TRUE(game.host.wait_for_log(
        [](const std::string& line) {
            return line == "notices: Shortcut hints only appear in the HUD";
        },
        10));
    ASSERT_EQ(marrowick::queued_notices().size(), 1u);
    EXPECT_EQ(marrowick::queued_notices()[0].kind, NoticeKind::Lamp) << "the queue goes on";
}

TEST_F(NoticeBannerWorker, ABannerThatCannotBeRepaintedLeavesTheOverlay) {
    marrowick::post_notice_text(NoticeKind::Sold, 7, "Villa", "");
    tick();
    ASSERT_TRUE(rounds.wait());
    ASSERT_EQ(draw_overlay_frame().size(), 1u);
    // The overlay now reports a size that no canvas of the banner can cover.
    overlay.report_size(4e9f, 4e9f);
    draw_overlay_frame();
    run_rounds(3);
    const std::vector<std::string> lines = game.host.log_texts();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("notices: a picture of ");
    }));
    EXPECT_EQ(marrowick::notice_display_state(), NoticeDisplayState::Idle);
    EXPECT_TRUE(marrowick::queued_notices().empty());
    EXPECT_TRUE(draw_overlay_frame().empty()) << "the banner does not stay on the overlay";
    EXPECT_EQ(overlay.live_canvases(), 0u);
}

}  // namespace
