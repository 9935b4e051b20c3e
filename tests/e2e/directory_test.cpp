// The directory through the real library: the player pauses the game double and chooses the
// directory, the directory opens once the pause has lasted, its panel thread "Marrowick
// directory" paints the panel and the host's overlay, drawing frames on a thread of its own,
// shows it; Escape closes it, once it is released, and the panel leaves the overlay. The panel
// thread asks the game nothing meanwhile. Over the shipped tables, the keys a player presses
// save each page (Settings, an adoption on the Residents page, the partner's home) and set a
// waypoint, and the page takes the next keys after each. "Live here" on the Residents page
// settles the farm animal of Rise where its owner stands in the yard, and refuses beyond it.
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
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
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
    // The world of the game before the library starts.
    virtual void stand_up() {
        world.install(game.game->natives);
        world.install_gym(*game.image, game.game->natives);
    }
    void SetUp() override {
        game.host.set_screen_size(640, 360);
        stand_up();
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
        return logged("overlay: a 640x360 panel is on screen at 0,0 in 18 canvases");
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
    // Nothing is unavailable: the story controller's hook is installed too.
    for (const std::string& line : game.host.log_texts()) {
        EXPECT_THAT(line, Not(HasSubstr("unavailable")));
    }
}

// The directory over the shipped tables with 14 Larkspur Rise owned: the save of each page and
// the waypoint, through the keys that a player presses, each followed by the keys that show the
// page taking input again.
class DirectoryPagesEndToEnd : public DirectoryEndToEnd {
protected:
    static constexpr uint8_t kBackspace = 8;
    static constexpr uint8_t kTab = 9;
    static constexpr uint8_t kEnter = 13;
    static constexpr uint8_t kLeft = 37;
    static constexpr uint8_t kRight = 39;
    static constexpr uint8_t kDown = 40;

    // What the settings file holds once the price multiplier went up by one step.
    static constexpr const char* kSavedPriceStep = "\n110\t100\t";

    void stand_up() override {
        testing_support::stand_up_shipped_rise(game, world, MARROWICK_SOURCE_DIR "/data");
    }
    void open_directory() {
        frames.emplace(overlay, game.host.callbacks().on_draw, std::chrono::milliseconds(10));
        run_for(std::chrono::milliseconds(400));
        world.gates.pause_menu = true;
        select_directory();
        ASSERT_TRUE(run_until([&] { return logged_start("directory: opened, "); }));
        run_for(std::chrono::milliseconds(300));
    }
    // One key pressed and let go, then time for the panel to show what it did (a canvas upload
    // after the press, as the directory waits for the panel to show its state before it takes
    // the next input) and more than the directory's 135 ms between two inputs. A key that
    // changes nothing is given 3 s.
    void press(uint8_t key) {
        const size_t uploads = overlay.calls_of(sim::CanvasFunction::Upload).size();
        const auto pressed = std::chrono::steady_clock::now();
        game.host.set_key_down(key, true);
        game.host.callbacks().on_key(nullptr, key, 1, 0);
        game.game->thread.run_frames(2);
        game.host.set_key_down(key, false);
        game.host.callbacks().on_key(nullptr, key, 0, 0);
        const auto shown = [&] {
            return overlay.calls_of(sim::CanvasFunction::Upload).size() > uploads;
        };
        while (!shown() && std::chrono::steady_clock::now() - pressed < std::chrono::seconds(3)) {
            game.game->thread.run_frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        run_for(std::chrono::milliseconds(200));
    }
    void press(std::initializer_list<uint8_t> keys) {
        for (uint8_t key : keys)
            press(key);
    }
    std::string profile_file(const std::string& name) const {
        std::ifstream in(std::filesystem::path(game.save_folder) / name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // From a listing page or the Listings page: the next tabs up to Settings, where the price
    // multiplier goes one step up and the settings are saved.
    void save_a_price_step(int tabs) {
        for (int i = 0; i < tabs; ++i)
            press(kTab);
        press({kRight, kRight, kDown, kDown, kDown, kDown, kEnter});
    }
    // From the Listings page of For sale: My homes, and the listing page of Rise, its only card,
    // with the focus on its Pets button.
    void open_rise() { press({kTab, kEnter}); }

    std::optional<sim::OverlayFramePump> frames;
};

TEST_F(DirectoryPagesEndToEnd, TheSettingsPageSavesAStepOfThePriceMultiplier) {
    open_directory();
    save_a_price_step(3);  // For sale, then My homes, Garages and Settings
    EXPECT_THAT(profile_file("marrowick-settings.tsv"), HasSubstr(kSavedPriceStep));
}

TEST_F(DirectoryPagesEndToEnd, AnAdoptionOnTheResidentsPageSavesThePetAndThePageGoesOn) {
    open_directory();
    open_rise();
    // Adopt a pet, the dog, the Labrador, its first coat, the name Bruno, the review.
    press({kEnter, kEnter, kEnter, kEnter, kEnter, kEnter});
    press(kRight);                            // from Cancel to Adopt
    run_for(std::chrono::milliseconds(200));  // the review has been shown for 0.35 s
    press(kEnter);
    ASSERT_TRUE(run_until([&] { return logged("pets: saved Adopt at 1a2b0001"); }));
    EXPECT_THAT(
        profile_file("marrowick-pets.tsv"),
        HasSubstr("\t1a2b0001\t1767225600\t385000\t90672f82474e460f\t1a4c00010000b001\tBruno\n"));
    // Back from the Residents page's overview to Rise's page, and the tabs on to Settings.
    press(kBackspace);
    save_a_price_step(2);
    EXPECT_THAT(profile_file("marrowick-settings.tsv"), HasSubstr(kSavedPriceStep));
}

TEST_F(DirectoryPagesEndToEnd, LiveHereSettlesTheFarmAnimalWhereTheOwnerStandsInTheYard) {
    // A goat lives at Rise with no spot chosen; the owner stands on foot in its yard, on ground
    // at 38.2 m inside the lot's outline, outdoors.
    const std::string goat =
        "farm1\t0123456789abcdef00000000000000a1\t1a2b0001\t1767225600\t385000\t"
        "cafd90900985bff8\tnative\tMaple\t";
    game.root.write("profile/marrowick-farm.tsv", goat + "-\n");
    world.probes.ground_z = 38.2f;
    world.entities.player().position = {-1200.126f, -340.5f, 39.2f};
    open_directory();
    open_rise();
    press(kEnter);  // Pets: the yard's overview, on its animal
    press(kRight);  // to Live here
    press(kEnter);
    press(kRight);  // from Cancel to Live here
    run_for(std::chrono::milliseconds(200));
    press(kEnter);
    ASSERT_TRUE(run_until([&] { return logged("pets: saved Settle at 1a2b0001"); }));
    EXPECT_EQ(profile_file("marrowick-farm.tsv"), goat + "-1200.13 -340.50 38.20\n");

    // Beyond the lot's line the page refuses and the file stays as it is.
    world.entities.player().position = {-1217.5f, -340.5f, 39.2f};
    press(kRight);
    press(kEnter);
    press(kRight);
    run_for(std::chrono::milliseconds(200));
    press(kEnter);
    ASSERT_TRUE(run_until(
        [&] { return logged("pets: save declined (stand on foot in this home's yard)"); }));
    EXPECT_EQ(profile_file("marrowick-farm.tsv"), goat + "-1200.13 -340.50 38.20\n");
}

TEST_F(DirectoryPagesEndToEnd, ThePartnerVisitsThePlayersChoiceOfHome) {
    open_directory();
    open_rise();
    press({kLeft, kLeft});  // from Pets around to Back, then Partner visits
    press(kEnter);
    press(kRight);  // from Cancel to the choice
    run_for(std::chrono::milliseconds(200));
    press(kEnter);
    ASSERT_TRUE(run_until([&] { return logged("partner: saved home Some(\"1a2b0001\")"); }));
    EXPECT_EQ(profile_file("marrowick-partner.tsv"),
              "# marrowick partner 1\n1a2b0001\t1767225600\t385000\n");
    save_a_price_step(2);
    EXPECT_THAT(profile_file("marrowick-settings.tsv"), HasSubstr(kSavedPriceStep));
}

TEST_F(DirectoryPagesEndToEnd, AWaypointIsSetFromAListingPageAndThePageGoesOn) {
    open_directory();
    open_rise();
    press({kRight, kRight});  // from Pets past Pin to Set as waypoint
    press(kEnter);
    ASSERT_EQ(world.waypoint.requests.size(), 1u);
    EXPECT_TRUE(world.waypoint.at);
    save_a_price_step(2);
    EXPECT_THAT(profile_file("marrowick-settings.tsv"), HasSubstr(kSavedPriceStep));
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
                "overlay: a 640x360 panel is on screen at 0,0 in 18 canvases");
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
