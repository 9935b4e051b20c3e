// The directory through the real library: the player pauses the game double and chooses the
// directory, the directory opens once the pause has lasted, its panel thread "Marrowick
// directory" paints the panel and the host's overlay, drawing frames on a thread of its own,
// shows it; Escape closes it, once it is released, and the panel leaves the overlay. The panel
// thread asks the game nothing meanwhile.
//
// The choice is made through the library's own `select_directory`, found in its symbol table
// (the library exports nothing but its entry), as the pause menu's row makes it.
//
// The owner of 14 Larkspur Rise, with the home's saved layout, presses the editor key while
// paused with the waypoint on the home: the directory opens on the home's page, which shows the
// saved layout's rows (Furniture & décor, Access) under the parking's, as lines of light text
// over the dark left of the backdrop.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "game/world/shipped_homes.hpp"
#include "game/world/world.hpp"
#include "host/library_symbols.hpp"
#include "host/overlay.hpp"
#include "support/game_fixture.hpp"
#include "support/library.hpp"

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using testing_support::built_library_path;

using SelectDirectory = void (*)();

class DirectoryEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        game.host.set_screen_size(640, 360);
        world.install(game.game->natives);
        game.write_natives();
        ASSERT_EQ(library.enter(&game.host.table(), &game.host.callbacks()), 1);
        ASSERT_TRUE(game.wait_for_start_up_end());
        ASSERT_THAT(game.host.log_texts(),
                    Contains("script tick installed: runs after the game's script update"));
        const auto address = sim::find_library_symbol(built_library_path(), library.entry(),
                                                      sim::kSelectDirectorySymbol);
        ASSERT_TRUE(address) << "the library's symbol table has no select_directory";
        select_directory = reinterpret_cast<SelectDirectory>(*address);
    }
    void TearDown() override {
        EXPECT_THAT(world.problems.list(), IsEmpty());
        EXPECT_THAT(game.game->natives.layout_errors(), IsEmpty());
        EXPECT_THAT(overlay.problems(), IsEmpty());
    }
    // The game runs its frames until the test holds or 20 s pass (real time: the library's
    // clock is the system's).
    bool run_until(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            game.game->thread.run_frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
    void run_for(std::chrono::milliseconds span) {
        const auto end = std::chrono::steady_clock::now() + span;
        run_until([&] { return std::chrono::steady_clock::now() >= end; });
    }
    bool logged(const std::string& line) const { return game.host.has_logged(line); }
    bool logged_start(const std::string& start) const {
        for (const std::string& line : game.host.log_texts()) {
            if (line.starts_with(start)) return true;
        }
        return false;
    }
    void press_escape(bool down) {
        game.host.set_key_down(27, down);
        game.host.callbacks().on_key(nullptr, 27, down ? 1 : 0, 0);
    }

    testing_support::GameFixture game;
    sim::World world;
    testing_support::LoadedLibrary library{built_library_path()};
    // A small screen: the panel covers it whole, and the host double composites every frame.
    sim::HostOverlay overlay{640, 360};
    SelectDirectory select_directory = nullptr;
};

TEST_F(DirectoryEndToEnd, ThePausedPlayerOpensTheDirectoryAndEscapeClosesIt) {
    sim::OverlayFramePump frames(overlay, game.host.callbacks().on_draw,
                                 std::chrono::milliseconds(10));
    // Free roam first, long enough for the directory's idle check to see it.
    run_for(std::chrono::milliseconds(400));
    world.gates.pause_menu = true;
    select_directory();
    ASSERT_TRUE(run_until([&] { return logged_start("directory: opened, "); }));
    ASSERT_TRUE(run_until([&] {
        return logged("overlay: a 640x360 panel is on screen at 0,0 in 1 canvases");
    })) << "the panel reaches the overlay";
    EXPECT_THAT(game.host.log_texts(), Contains("directory: selected"));

    // Escape goes down: the close waits for its release.
    press_escape(true);
    run_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(logged_start("directory: closed") || logged_start("directory: resume"))
        << "Escape is still held";
    press_escape(false);
    // The game's pause menu carries our row, so the close also leaves the game's pause menu.
    ASSERT_TRUE(run_until([&] { return logged("directory: resume from pause"); }));
    EXPECT_TRUE(run_until([&] { return overlay.live_canvases() == 0; }))
        << "the panel left the overlay";

    for (const sim::NativeCallRecord& call : game.game->natives.calls())
        EXPECT_NE(call.thread, "Marrowick direc") << std::hex << call.hash;
    EXPECT_THAT(game.host.log_texts(), Not(Contains(HasSubstr("unavailable"))));
}

// The shipped tables, the owner of 14 Larkspur Rise with a saved layout of the purchase, and
// quick warp on, so that the waypoint's owned home opens on its page.
class DirectoryListingEndToEnd : public ::testing::Test {
protected:
    static constexpr uint32_t kRise = 0x1a2b0001;
    static constexpr uint32_t kWidth = 640;
    static constexpr uint32_t kHeight = 360;

    void SetUp() override {
        game.host.set_screen_size(kWidth, kHeight);
        testing_support::stand_up_shipped_rise(game, world, MARROWICK_SOURCE_DIR "/data");
        game.root.write("profile/marrowick-settings.tsv",
                        "# marrowick settings 2\n100\t100\t6\t0\t72\n# end\n");
        game.write_natives();
    }
    void enter(const std::string& layouts) {
        game.root.write("profile/marrowick-layout.tsv", layouts);
        ASSERT_EQ(library.enter(&game.host.table(), &game.host.callbacks()), 1);
        ASSERT_TRUE(game.wait_for_start_up_end());
    }
    bool run_until(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            game.game->thread.run_frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
    // The home's page, opened from the pause menu with the waypoint on the home.
    void open_the_homes_page() {
        sim::OverlayFramePump frames(overlay, game.host.callbacks().on_draw,
                                     std::chrono::milliseconds(10));
        const auto free_roam = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
        run_until([&] { return std::chrono::steady_clock::now() >= free_roam; });
        world.waypoint.at = sim::shipped_place(kRise).entrance;
        world.gates.pause_menu = true;
        game.press_key('H');
        ASSERT_TRUE(run_until([&] {
            return game.host.has_logged("directory: map selected owned home 1a2b0001");
        })) << testing::PrintToString(game.host.log_texts());
        ASSERT_TRUE(run_until([&] {
            return game.host.has_logged(
                "overlay: a 640x360 panel is on screen at 0,0 in 1 canvases");
        }));
        // A few frames more, so that the frame composited is the page's.
        const auto settled = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        run_until([&] { return std::chrono::steady_clock::now() >= settled; });
    }

    // The pixels of the page's rows from y0 to y1, in the left column where its texts stand,
    // that are as light as its texts: the backdrop there is dark.
    size_t light_pixels(uint32_t y0, uint32_t y1) const {
        size_t count = 0;
        for (uint32_t y = y0; y < y1; ++y) {
            for (uint32_t x = 30; x < 300; ++x) {
                const uint32_t rgba = overlay.pixel(x, y);
                if ((rgba >> 24) >= 0xA0 && ((rgba >> 16) & 0xFF) >= 0xA0 &&
                    ((rgba >> 8) & 0xFF) >= 0xA0) {
                    ++count;
                }
            }
        }
        return count;
    }

    testing_support::GameFixture game;
    sim::World world;
    testing_support::LoadedLibrary library{built_library_path()};
    sim::HostOverlay overlay{kWidth, kHeight};
};

TEST_F(DirectoryListingEndToEnd, AnOwnedHomesPageShowsItsSavedLayout) {
    enter("# marrowick layout 2\nhome\t1a2b0001\t1767225600\t1\t0\t0\nend\n");
    ASSERT_TRUE(game.host.has_logged("home: 1 saved layouts in " + game.save_folder +
                                     ", home editor ready"));
    open_the_homes_page();
    // Below the Owned line and above the buttons: Parking, Vehicles, Furniture & décor and Access,
    // each a line of text with dark rows between.
    size_t lines = 0;
    bool in_line = false;
    for (uint32_t y = 160; y < 280; ++y) {
        const bool lit = light_pixels(y, y + 1) > 0;
        if (lit && !in_line) ++lines;
        in_line = lit;
    }
    EXPECT_EQ(lines, 4u) << "the page's rows, the saved layout's two among them";
}

}  // namespace
