// The furniture editor on screen through the real library, over the shipped tables: the owner
// of 14 Larkspur Rise opens the editor in the home's room; its worker "Marrowick home" paints
// the title, the toolbar and the selection bar, and the host's overlay, drawing frames on a
// thread of its own, shows all three where the layout puts them; the pointer moves onto the
// toolbar's Done and the left button clicks it: the editor closes and the panels leave the
// overlay. The worker calls no native. With the game's camera on the home's armchair, a press on
// it selects it, a drag moves it to the right and the move is saved; Ctrl+Z puts it back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <thread>

#include "game/world/shipped_homes.hpp"
#include "game/world/world.hpp"
#include "host/overlay.hpp"
#include "support/game_fixture.hpp"
#include "support/library.hpp"
#include "support/temp_dir.hpp"

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing_support::built_library_path;

constexpr uint32_t kHome = 0x1a2b0001;  // 14 Larkspur Rise

class EditorEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::stand_up_shipped_rise(game, world, MARROWICK_SOURCE_DIR "/data");
        game.game->creation.set_object_script();
        game.write_natives();
        game.host.set_screen_size(1280, 720);
        ASSERT_EQ(library.enter(&game.host.table(), &game.host.callbacks()), 1);
        ASSERT_TRUE(game.wait_for_start_up_end());
    }
    void TearDown() override {
        EXPECT_THAT(world.problems.list(), IsEmpty());
        EXPECT_THAT(game.game->natives.layout_errors(), IsEmpty());
        EXPECT_THAT(overlay.problems(), IsEmpty());
    }
    bool run_until(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            game.game->thread.run_frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
    bool logged(const std::string& line) const { return game.host.has_logged(line); }
    void press_editor_key() { game.press_key('H'); }
    void walk_to(const sim::Vector3& to) { game.walk_player_to(world, to); }
    void mouse(uint32_t buttons) { game.host.callbacks().on_mouse(nullptr, buttons, 0, 0, 0); }

    testing_support::GameFixture game;
    sim::World world;
    testing_support::LoadedLibrary library{built_library_path()};
    sim::HostOverlay overlay{1280, 720};
};

TEST_F(EditorEndToEnd, TheEditorsPanelsReachTheOverlayAndDoneClosesIt) {
    sim::OverlayFramePump frames(overlay, game.host.callbacks().on_draw,
                                 std::chrono::milliseconds(10));
    const sim::ShippedPlace& home = sim::shipped_place(kHome);
    world.entities.player().position = {home.entrance.x, home.entrance.y - 30, home.entrance.z};
    game.game->thread.run_frames(2);
    walk_to(home.rooms.at(0));
    game.game->natives.clear_calls();
    press_editor_key();
    ASSERT_TRUE(run_until([&] { return logged("home: opened 1a2b0001, 3 pieces"); }));

    // At 1280 by 720 the scale is 2/3: the title at (37, 32), the toolbar at the top right and
    // the selection bar centred at the bottom.
    for (const char* line : {"overlay: a 347x60 panel is on screen at 37,32 in 1 canvases",
                             "overlay: a 444x60 panel is on screen at 799,32 in 1 canvases",
                             "overlay: a 908x68 panel is on screen at 186,623 in 1 canvases"}) {
        EXPECT_TRUE(run_until([&] { return logged(line); })) << line;
    }

    // Done on the toolbar: 538..646 by 19..71 units from its corner.
    game.host.set_pointer(std::pair{799.0f + 600.0f * 2 / 3, 32.0f + 45.0f * 2 / 3});
    game.game->thread.run_frames(3);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    mouse(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    mouse(0);
    ASSERT_TRUE(run_until([&] { return logged("home: closed"); }));
    EXPECT_TRUE(run_until([&] { return overlay.live_canvases() == 0; }))
        << "the panels left the overlay";
    for (const sim::NativeCallRecord& call : game.game->natives.calls())
        EXPECT_NE(call.thread, "Marrowick home") << std::hex << call.hash;
    EXPECT_THAT(game.host.log_texts(), Not(Contains(::testing::StartsWith("home: window:"))));
}

TEST_F(EditorEndToEnd, AClickSelectsAPieceADragMovesItAndCtrlZPutsItBack) {
    sim::OverlayFramePump frames(overlay, game.host.callbacks().on_draw,
                                 std::chrono::milliseconds(10));
    const sim::ShippedPlace& home = sim::shipped_place(kHome);
    world.entities.player().position = {home.entrance.x, home.entrance.y - 30, home.entrance.z};
    game.game->thread.run_frames(2);
    walk_to(home.rooms.at(0));
    press_editor_key();
    ASSERT_TRUE(run_until([&] { return logged("home: opened 1a2b0001, 3 pieces"); }));

    // The game's camera looks along +y at the armchair, which stands in the middle of the view.
    const sim::Vector3 room = home.rooms.at(0);
    const sim::Vector3 before{room.x + 1.5f, room.y + 0.5f, room.z - 0.9f};
    world.camera.at = {before.x, before.y - 4, before.z + 0.4f};
    world.camera.heading = 0;
    world.camera.tan_half_fov = 1;
    const std::string layout_path = game.save_folder + "/marrowick-layout.tsv";
    auto frames_for = [&](int count) {
        for (int i = 0; i < count; ++i) {
            game.game->thread.run_frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    };
    // The pointer rests on it, a press selects it and begins its drag, the pointer drags it to
    // the right and the release ends the drag: the moved piece is saved.
    game.host.set_pointer(std::pair{640.0f, 360.0f});
    frames_for(20);
    mouse(1);
    frames_for(5);
    for (float x = 650; x <= 760; x += 10) {
        game.host.set_pointer(std::pair{x, 360.0f});
        frames_for(1);
    }
    mouse(0);
    ASSERT_TRUE(run_until([&] { return logged("home: layout revision 1 saved"); }))
        << ::testing::PrintToString(game.host.log_texts());
    // The armchair's row: its key as built, and its move to the right (+x) at the same height.
    const std::string moved = testing_support::read_text(layout_path);
    EXPECT_THAT(moved, HasSubstr("\t0000000085a0bcc1\t"));
    EXPECT_THAT(moved, ::testing::ContainsRegex("\tmove\t-119[0-9.]+\t-330.5\t38.69"));
    EXPECT_THAT(moved, ::testing::Not(HasSubstr("\tmove\t-1192\t"))) << moved;

    // Ctrl+Z puts it back where it stood: the home keeps no moved piece.
    game.host.set_key_down(17, true);
    game.host.set_key_down('Z', true);
    game.host.callbacks().on_key(nullptr, 'Z', 1, 0);
    frames_for(3);
    game.host.callbacks().on_key(nullptr, 'Z', 0, 0);
    game.host.set_key_down('Z', false);
    game.host.set_key_down(17, false);
    ASSERT_TRUE(run_until([&] { return logged("home: layout revision 2 saved"); }));
    EXPECT_THAT(testing_support::read_text(layout_path), Not(HasSubstr("piece\t")));
    EXPECT_THAT(game.host.log_texts(), Not(Contains(::testing::StartsWith("home: window:"))));
}

TEST_F(EditorEndToEnd, OneNotchOfTheHostsWheelTurnsTheHoveredPieceFifteenDegrees) {
    sim::OverlayFramePump frames(overlay, game.host.callbacks().on_draw,
                                 std::chrono::milliseconds(10));
    const sim::ShippedPlace& home = sim::shipped_place(kHome);
    world.entities.player().position = {home.entrance.x, home.entrance.y - 30, home.entrance.z};
    game.game->thread.run_frames(2);
    walk_to(home.rooms.at(0));
    press_editor_key();
    ASSERT_TRUE(run_until([&] { return logged("home: opened 1a2b0001, 3 pieces"); }));

    // The armchair in the middle of the view, the pointer resting on it; the host reports one
    // notch of the wheel as 120, a turn of -1 notch as -120.
    const sim::Vector3 room = home.rooms.at(0);
    const sim::Vector3 chair{room.x + 1.5f, room.y + 0.5f, room.z - 0.9f};
    world.camera.at = {chair.x, chair.y - 4, chair.z + 0.4f};
    world.camera.heading = 0;
    world.camera.tan_half_fov = 1;
    auto frames_for = [&](int count) {
        for (int i = 0; i < count; ++i) {
            game.game->thread.run_frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    };
    game.host.set_pointer(std::pair{640.0f, 360.0f});
    frames_for(20);
    EXPECT_EQ(game.host.turn_wheel(-1), 1) << "the editor holds the mouse";
    ASSERT_TRUE(run_until([&] { return logged("home: layout revision 1 saved"); }))
        << ::testing::PrintToString(game.host.log_texts());
    const std::string layout_path = game.save_folder + "/marrowick-layout.tsv";
    const std::string turned = testing_support::read_text(layout_path);
    EXPECT_THAT(turned, HasSubstr("\t0000000085a0bcc1\t"));
    // Where it stood, turned from 0 to 345 degrees.
    EXPECT_THAT(turned, ::testing::ContainsRegex("\tmove\t-1192\t-330.5\t38.69[0-9]*\t345\n"))
        << turned;
}

}  // namespace
