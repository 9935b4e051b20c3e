// Quick warp through the real library, over the shipped tables and in the game double's own
// world (play goes on there as the game has it): the owner of 14 Larkspur Rise, out in the
// street, puts the map's waypoint on the home, pauses and presses the editor key; the directory
// opens on the home with Quick warp chosen, Enter warps, the landing puts the owner at the
// entrance, and the owner walks off up the front path within the landing's watch: they have
// arrived, and stay where they walked.
//
// The library's clock is the test's (replaced through the library's own `replace_clock`, found
// in its symbol table before its entry): the frames are 0.1 s apart on it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>

#include "game/world/shipped_homes.hpp"
#include "game/world/world.hpp"
#include "host/library_symbols.hpp"
#include "host/overlay.hpp"
#include "lib/clock.hpp"
#include "support/game_fixture.hpp"
#include "support/library.hpp"
#include "support/stepped_clock.hpp"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;
using testing_support::built_library_path;

constexpr uint32_t kHome = 0x1a2b0001;  // 14 Larkspur Rise
constexpr uint8_t kEnter = 13;
// Out in the street, on the flat ground at 30.
constexpr sim::Vector3 kStreet{-1150, -300, 31};
constexpr float kStreetGround = 30;

using testing_support::SteppedClock;

using ReplaceClock = void (*)(marrowick::ClockSource* clock);

class QuickWarpEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::stand_up_shipped_rise(game, world, MARROWICK_SOURCE_DIR "/data");
        // Quick warp on (no feature flag set).
        game.root.write("profile/marrowick-settings.tsv",
                        "# marrowick settings 2\n100\t100\t6\t0\t72\n# end\n");
        // The street's flat ground, and the home's front path at the entrance's floor.
        world.probes.ground_z = kStreetGround;
        const sim::Vector3& entrance = home().entrance;
        world.probes.patches.push_back(
            {entrance.x - 3, entrance.y - 8, entrance.x + 3, entrance.y + 2, entrance.z - 1});
        world.entities.player().position = kStreet;
        game.host.set_screen_size(640, 360);
        game.write_natives();

        library.symbol<ReplaceClock>(sim::kReplaceClockSymbol)(clock);
        ASSERT_EQ(library.enter(&game.host.table(), &game.host.callbacks()), 1);
        ASSERT_TRUE(game.wait_for_start_up_end());
        ASSERT_THAT(game.host.log_texts(),
                    Contains("script tick installed: runs after the game's script update"));
    }
    void TearDown() override {
        EXPECT_THAT(world.problems.list(), IsEmpty());
        EXPECT_THAT(game.game->natives.layout_errors(), IsEmpty());
    }
    static const sim::ShippedPlace& home() { return sim::shipped_place(kHome); }
    std::vector<std::string> lines(std::string_view prefix) const {
        std::vector<std::string> found;
        for (const std::string& line : game.host.log_texts()) {
            if (line.starts_with(prefix)) found.push_back(line);
        }
        return found;
    }
    // One frame, 0.1 s after the one before; a little real time for the directory's panel.
    void frame() {
        clock->advance(0.1);
        game.game->thread.run_frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Frames until the test holds, at most that many.
    bool frames_until(const std::function<bool()>& done, int most = 300) {
        for (int i = 0; i < most && !done(); ++i)
            frame();
        return done();
    }
    // A key down for two frames, then up for two; the host's key event each way.
    void press(uint8_t key) {
        game.host.set_key_down(key, true);
        game.host.callbacks().on_key(nullptr, key, 1, 0);
        frame();
        frame();
        game.host.set_key_down(key, false);
        game.host.callbacks().on_key(nullptr, key, 0, 0);
        frame();
        frame();
    }
    bool logged_start(const std::string& start) const { return !lines(start).empty(); }

    testing_support::GameFixture game;
    sim::World world;
    testing_support::LoadedLibrary library{built_library_path()};
    // Like the host double, the clock outlives the test: the library's threads may read it
    // until the process ends.
    SteppedClock* clock = new SteppedClock();
    // A small screen: the directory's panel covers it whole.
    sim::HostOverlay overlay{640, 360};
};

TEST_F(QuickWarpEndToEnd, AnOwnerWhoWalksOffAfterTheWarpHasArrived) {
    const sim::Vector3& entrance = home().entrance;
    sim::Entity& player = world.entities.player();
    sim::OverlayFramePump frames(overlay, game.host.callbacks().on_draw,
                                 std::chrono::milliseconds(10));
    // Free roam first, long enough for the directory's idle check to see it.
    for (int i = 0; i < 10; ++i)
        frame();
    world.waypoint.at = entrance;
    world.gates.pause_menu = true;
    frame();
    press('H');
    ASSERT_TRUE(frames_until([&] { return logged_start("directory: opened"); }))
        << testing::PrintToString(game.host.log_texts());
    EXPECT_THAT(game.host.log_texts(), Contains("directory: map selected owned home 1a2b0001"));

    // Quick warp has the focus: Enter warps once the directory has left the pause menu and its
    // panel is on screen (the directory takes an input only once its panel shows its state; the
    // panel paints on a thread of its own, so this is waited for in real time).
    ASSERT_TRUE(frames_until([&] { return game.host.has_logged("directory: selected"); }));
    ASSERT_TRUE(game.host.wait_for_log(
        [](const std::string& line) {
            return line.starts_with("overlay: a 640x360 panel is on screen at 0,0 in ");
        },
        20.0));
    for (int i = 0; i < 5; ++i)
        frame();
    press(kEnter);
    ASSERT_TRUE(frames_until([&] { return logged_start("quick warp: 1a2b0001 land at "); }))
        << testing::PrintToString(game.host.log_texts());
    EXPECT_FALSE(world.gates.pause_menu);

    // Held at the entrance until its floor is met three times, then put on it.
    ASSERT_TRUE(frames_until([&] { return logged_start("land: put on the ground met at "); }))
        << testing::PrintToString(lines("land: "));
    EXPECT_FALSE(player.frozen);
    const sim::Vector3 put = player.position;
    EXPECT_EQ(put, (sim::Vector3{entrance.x, entrance.y, entrance.z}));

    // A second on the path where put, then a walk of 4 m towards the street at 1.5 m/s: past
    // 1 m from where put, within the 3-s watch, the landing is over.
    for (int i = 0; i < 10; ++i)
        frame();
    const sim::Vector3 walked{put.x, put.y - 4, put.z};
    world.walk_player_to(walked, 0.15f);
    ASSERT_TRUE(frames_until([&] { return !world.is_player_walking(); }));
    ASSERT_TRUE(frames_until([&] { return logged_start("land: landed: "); }, 40))
        << testing::PrintToString(lines("land: "));

    EXPECT_THAT(
        lines("land: "),
        ElementsAre(
            StartsWith("land: put on the ground met at -1196.8 -337.9 38.4 "),
            "land: landed: the player stands at -1196.8 -339.4 38.4, interior none, 1.5 m from "
            "where put, no fall"));
    EXPECT_EQ(player.position, walked) << "still where they walked";
    EXPECT_FALSE(player.frozen);
    // No put-back, and no notice that the entrance was out of reach.
    for (int i = 0; i < 40; ++i)
        frame();
    EXPECT_EQ(player.position, walked);
    EXPECT_THAT(game.host.log_texts(), Not(Contains(HasSubstr("put back"))));
    EXPECT_THAT(game.host.log_texts(), Not(Contains(HasSubstr("Could not reach this entrance"))));
    for (const sim::HudTip& tip : world.hud.tips)
        EXPECT_THAT(tip.text, Not(HasSubstr("Could not reach this entrance")));
}

}  // namespace
