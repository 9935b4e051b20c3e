// A new piece of furniture through the real library, over the shipped tables: the owner of 14
// Larkspur Rise opens the editor in the home's room, opens the shelf, picks its first design,
// places the new piece where the editor put it, turns it, and takes the turn and then the piece
// back with two undos; each step reaches the game's objects and the home's layout. The test
// plays the editor's worker, queueing the actions that its panels would queue.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <thread>

#include "game/world/shipped_homes.hpp"
#include "game/world/world.hpp"
#include "support/editor_worker_double.hpp"
#include "support/game_fixture.hpp"
#include "support/library.hpp"
#include "support/temp_dir.hpp"

namespace {

using ::testing::Contains;
using testing_support::built_library_path;
namespace action = marrowick::editor_action;

constexpr uint32_t kHome = 0x1a2b0001;  // 14 Larkspur Rise
constexpr uint64_t kPayer = 0x1100;

class HomePiecesEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::stand_up_shipped_rise(game, world, MARROWICK_SOURCE_DIR "/data");
        world.inventories.inventory_of = {{sim::kFirstProtagonist, kPayer}};
        world.inventories.open_accounts(kPayer, 1000000);
        // The game settles a moved object over a few frames.
        world.entities.object_move_frames = 3;
        game.game->creation.set_object_script();
        game.write_natives();
        ASSERT_EQ(library.enter(&game.host.table(), &game.host.callbacks()), 1);
        ASSERT_TRUE(game.wait_for_start_up_end());
        ASSERT_TRUE(testing_support::hand_worker_double_to(built_library_path(), library.entry()));
    }
    void TearDown() override {
        EXPECT_THAT(world.problems.list(), ::testing::IsEmpty());
        EXPECT_THAT(game.game->natives.layout_errors(), ::testing::IsEmpty());
    }
    size_t logged_starting(const std::string& start) const {
        const std::vector<std::string> lines = game.host.log_texts();
        return static_cast<size_t>(std::count_if(
            lines.begin(), lines.end(), [&](const auto& line) { return line.starts_with(start); }));
    }
    // Runs frames (each a script update and a tick) until the log holds that many lines that
    // start so.
    bool frames_until(const std::string& start, size_t times = 1) {
        for (int frame = 0; frame < 600; ++frame) {
            if (logged_starting(start) >= times) return true;
            game.game->thread.run_frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return logged_starting(start) >= times;
    }
    // The third panel's view that the library last posted to the worker's window.
    std::optional<marrowick::EditorView> third_view() {
        std::shared_ptr<marrowick::EditorWindow> window = testing_support::last_worker_window();
        if (!window) return std::nullopt;
        std::lock_guard lock(window->mutex);
        if (!window->view) return std::nullopt;
        return window->view->third;
    }
    // The home's log lines and the third panel's status, for a failure's message.
    std::string home_log() {
        std::string text;
        for (const std::string& line : game.host.log_texts()) {
            if (line.starts_with("home: ") || line.starts_with("making: ")) text += line + "\n";
        }
        if (auto view = third_view()) {
            std::visit(
                [&](const auto& panel) {
                    if constexpr (requires { panel.status; }) text += "status: " + panel.status;
                },
                *view);
        }
        return text;
    }
    void walk_to(const sim::Vector3& to) { game.walk_player_to(world, to); }
    // The live objects of the model that the game made.
    std::vector<sim::Entity*> objects_of(uint64_t model) {
        std::vector<sim::Entity*> found;
        for (sim::Entity& entity : world.entities.all()) {
            if (entity.type == sim::kObjectType && !entity.deleted &&
                static_cast<uint32_t>(entity.model) == static_cast<uint32_t>(model)) {
                found.push_back(&entity);
            }
        }
        return found;
    }

    testing_support::GameFixture game;
    sim::World world;
    testing_support::LoadedLibrary library{built_library_path()};
};

TEST_F(HomePiecesEndToEnd, ANewPieceIsPlacedTurnedAndTakenBackByUndo) {
    const std::string changed = "home: 1a2b0001 changed, ";
    const sim::ShippedPlace& home = sim::shipped_place(kHome);
    // The room's floor, 1 m under a ped standing at the room's point.
    const sim::Vector3 room = home.rooms.at(0);
    world.probes.patches.push_back({room.x - 6, room.y - 6, room.x + 6, room.y + 6, room.z - 1});
    world.entities.player().position = {home.entrance.x, home.entrance.y - 30, home.entrance.z};
    game.game->thread.run_frames(2);
    walk_to(home.rooms.at(0));
    game.host.set_key_down('H', true);
    game.game->thread.run_frames(2);
    game.host.set_key_down('H', false);
    ASSERT_TRUE(frames_until("home: opened 1a2b0001, 3 pieces"));

    ASSERT_TRUE(testing_support::queue_editor_actions(
        {marrowick::make_editor_action(action::kToggleShelf)}));
    uint64_t model = 0;
    for (int frame = 0; frame < 200 && model == 0; ++frame) {
        game.game->thread.run_frames(1);
        auto view = third_view();
        if (!view) continue;
        if (const auto* shelf = std::get_if<marrowick::ShelfView>(&*view)) {
            if (shelf->shelf && !shelf->shelf->rows.empty()) model = shelf->shelf->rows[0].model;
        }
    }
    ASSERT_NE(model, 0u) << "the shelf shows its designs";
    const size_t objects_before = objects_of(model).size();

    ASSERT_TRUE(testing_support::queue_editor_actions(
        {marrowick::make_id_action(action::kPickDesign, model)}));
    ASSERT_TRUE(frames_until("home: preview ")) << home_log();
    ASSERT_EQ(objects_of(model).size(), objects_before + 1) << "the preview stands";
    ASSERT_TRUE(
        testing_support::queue_editor_actions({marrowick::make_editor_action(action::kPlace)}));
    ASSERT_TRUE(frames_until(changed + "1 edits")) << home_log();
    sim::Entity* piece = objects_of(model).back();
    const float placed_heading = piece->heading;
    const sim::Vector3 placed_at = piece->position;
    EXPECT_EQ(piece->alpha, 255u) << "placed, no longer a preview";

    ASSERT_TRUE(
        testing_support::queue_editor_actions({marrowick::make_step_action(action::kTurn, 1)}));
    ASSERT_TRUE(frames_until(changed, 2)) << home_log();
    const float quarter = 15 * 3.14159265f / 180;
    EXPECT_NEAR(std::remainder(piece->heading - placed_heading, 2 * 3.14159265f), quarter, 1e-3)
        << "turned by 15 degrees";

    ASSERT_TRUE(
        testing_support::queue_editor_actions({marrowick::make_editor_action(action::kUndo)}));
    ASSERT_TRUE(frames_until(changed, 3)) << home_log();
    EXPECT_NEAR(std::remainder(piece->heading - placed_heading, 2 * 3.14159265f), 0, 1e-3)
        << "the first undo takes the turn back";
    EXPECT_NEAR(piece->position.x, placed_at.x, 1e-4);
    EXPECT_NEAR(piece->position.y, placed_at.y, 1e-4);

    ASSERT_TRUE(
        testing_support::queue_editor_actions({marrowick::make_editor_action(action::kUndo)}));
    ASSERT_TRUE(frames_until(changed + "0 edits")) << home_log();
    EXPECT_EQ(objects_of(model).size(), objects_before) << "the second takes the piece away";
}

}  // namespace
