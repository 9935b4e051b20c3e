// The yard move and the outside edits through the real library, over the shipped tables with a
// doors table beside them: the owner of 14 Larkspur Rise has a saved move of the garden
// armchair, a saved hide of a stool and a saved move of a chair on the lot; when the owner
// comes home the armchair's and the chair's copies stand at their saved spots while the game's
// own are hidden, and the stool is hidden; when the owner sells the home from the editor the
// copies go, the game's objects show again, the saved yard move is cleared and the outside
// rows are removed. A copy that the game nudged off its spot is removed all the same, also on a
// sold place at the first try, and a sold place's row stays in the file while its copy's handle
// answers another model, until its copy could be taken back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <tuple>

#include "game/world/shipped_homes.hpp"
#include "game/world/world.hpp"
#include "support/editor_worker_double.hpp"
#include "support/game_fixture.hpp"
#include "support/library.hpp"
#include "support/temp_dir.hpp"

namespace {

using ::testing::Contains;
using testing_support::built_library_path;

constexpr uint64_t kArmchair = 0x85a0bcc1;
const sim::Vector3 kSource{-1190, -348, 38};
const sim::Vector3 kNeighbour{-1187, -348, 38};
// The saved move: 2 m south of the pad.
const std::string kMove =
    "# marrowick yard move 1\n"
    "0 -20\n"
    "1a2b0001\t0000000085a0bcc1\n"
    "-1190\t-348\t38\t180\t2\n"
    "-1187\t-348\t38\t180\t2\n"
    "-1194\t-348\t38\t180\t2\n"
    "-1204\t-336\t-1196\t-336\t1\n";
constexpr uint64_t kStool = 0x5d998017;
constexpr uint64_t kChair = 0xf5e2fc57;
const sim::Vector3 kStoolAt{-1200, -346, 38};
const sim::Vector3 kChairAt{-1185, -345, 38};
const std::string kOutside =
    "# marrowick outside 1\n"
    "1a2b0001\t000000005d998017\t-1200\t-346\t38\t0\t7\t-1200\t-346\t38.65\t0\t0\t-1\n"
    "1a2b0001\t00000000f5e2fc57\t-1185\t-345\t38\t0\t0\t-1185\t-345\t38.9\t0\t0\t-1"
    "\t-1186\t-341\t38\t90\n";
const std::string kPlaced =
    "yard: Placed at [-1194.000, -348.000, 38.000], tint 2, neighbour intact";

class YardEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy(MARROWICK_SOURCE_DIR "/data", game.mod_folder,
                              std::filesystem::copy_options::recursive);
        game.root.write("mods/doors.tsv", "# marrowick doors 1\n");
        game.root.write("profile/marrowick-owned.tsv",
                        "# marrowick owned 1: time, key, price, name\n"
                        "1767225600\t1a2b0001\t385000\t14 Larkspur Rise\n");
        game.root.write("profile/marrowick-yard.tsv", kMove);
        game.root.write("profile/marrowick-outside.tsv", kOutside);
        world.install(game.game->natives);
        world.install_sign_drawables(*game.image, game.game->props);
        world.follow_frames(game.game->scripts);
        sim::add_shipped_interiors(world, game.game->interiors);
        world.models.add_furniture();
        world.probes.ground_z = 38;
        for (const sim::Vector3& at : {kSource, kNeighbour}) {
            sim::Entity armchair;
            armchair.type = sim::kObjectType;
            armchair.static_object = true;
            armchair.model = kArmchair;
            armchair.position = at;
            armchair.heading = 3.1415927f;
            armchair.tint = 2;
            armchair.tinted = true;
            handles.push_back(world.entities.add(armchair).handle);
        }
        for (auto [model, at, tint] :
             {std::tuple{kStool, kStoolAt, 7u}, std::tuple{kChair, kChairAt, 0u}}) {
            sim::Entity object;
            object.type = sim::kObjectType;
            object.static_object = true;
            object.model = model;
            object.position = at;
            object.tint = tint;
            object.tinted = true;
            handles.push_back(world.entities.add(object).handle);
        }
        game.game->creation.set_object_script();
        game.write_natives();
        world.entities.player().position = {-1195, -342, 39};
        ASSERT_EQ(library.enter(&game.host.table(), &game.host.callbacks()), 1);
        ASSERT_TRUE(game.wait_for_start_up_end());
        ASSERT_THAT(game.host.log_texts(), Contains("yard: survey for 1a2b0001, saved move true"));
        ASSERT_TRUE(testing_support::hand_worker_double_to(built_library_path(), library.entry()));
    }
    void TearDown() override {
        EXPECT_THAT(world.problems.list(), ::testing::IsEmpty());
        EXPECT_THAT(game.game->natives.layout_errors(), ::testing::IsEmpty());
    }
    bool logged(const std::string& line) const {
        const std::vector<std::string> lines = game.host.log_texts();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // Frames until the line is logged; the yard steps on the system's clock.
    bool frames_until(const std::string& line) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!logged(line) && std::chrono::steady_clock::now() < deadline) {
            game.game->thread.run_frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return logged(line);
    }
    std::vector<sim::Entity*> copies(uint64_t model = kArmchair) {
        std::vector<sim::Entity*> found;
        for (sim::Entity& entity : world.entities.all()) {
            if (static_cast<uint32_t>(entity.model) == model && !entity.deleted &&
                std::find(handles.begin(), handles.end(), entity.handle) == handles.end()) {
                found.push_back(&entity);
            }
        }
        return found;
    }
    // The editor opens once no outside edit or yard move holds the owner back.
    bool open_editor() {
        for (int press = 0; press < 20 && !logged("home: opened 1a2b0001, 0 pieces"); ++press) {
            press_editor_key();
            for (int frame = 0; frame < 20; ++frame) {
                game.game->thread.run_frames(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        return logged("home: opened 1a2b0001, 0 pieces");
    }
    void press_editor_key() { game.press_key('H'); }
    // Frames until the stool is hidden and the chair moved.
    bool outside_edits_in_effect() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        const auto in_effect = [&] {
            return !world.model_hides.is_drawn(kStool, kStoolAt) &&
                   !world.model_hides.is_drawn(kChair, kChairAt);
        };
        while (!in_effect() && std::chrono::steady_clock::now() < deadline) {
            game.game->thread.run_frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return in_effect();
    }
    // Frames until the file holds the text.
    bool frames_until_file(const std::string& path, const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (testing_support::read_text(path) != text &&
               std::chrono::steady_clock::now() < deadline) {
            game.game->thread.run_frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return testing_support::read_text(path) == text;
    }
    // The sale from the open editor's settings.
    void sell_from_editor() {
        namespace action = marrowick::editor_action;
        ASSERT_TRUE(testing_support::queue_editor_actions(
            {marrowick::EditorAction{action::kToggleSettings},
             marrowick::EditorAction{action::kOpenConfirmation, marrowick::confirmation::kSell},
             marrowick::EditorAction{action::kConfirm, marrowick::confirmation::kSell}}));
    }

    testing_support::GameFixture game;
    sim::World world;
    testing_support::LoadedLibrary library{built_library_path()};
    std::vector<sim::EntityHandle> handles;
};

TEST_F(YardEndToEnd, TheSavedMoveIsReplayedAtHomeAndClearedWhenTheHomeIsSold) {
    ASSERT_TRUE(frames_until(kPlaced));
    ASSERT_THAT(game.host.log_texts(), Contains("outside: 2 saved outdoor edits"));
    ASSERT_EQ(copies().size(), 1u);
    EXPECT_EQ(copies()[0]->position, (sim::Vector3{-1194, -348, 38}));
    EXPECT_FALSE(world.model_hides.is_drawn(kArmchair, kSource));
    EXPECT_TRUE(world.model_hides.is_drawn(kArmchair, kNeighbour));

    namespace action = marrowick::editor_action;
    ASSERT_TRUE(open_editor());
    ASSERT_TRUE(testing_support::queue_editor_actions(
        {marrowick::EditorAction{action::kToggleSettings},
         marrowick::EditorAction{action::kOpenConfirmation, marrowick::confirmation::kSell},
         marrowick::EditorAction{action::kConfirm, marrowick::confirmation::kSell}}));
    ASSERT_TRUE(frames_until("home: sold 1a2b0001, credit 385000"));
    ASSERT_TRUE(frames_until("yard: Ownership ended, clearing move"));
    ASSERT_TRUE(frames_until("yard: Original retained, preview removed"));
    EXPECT_TRUE(copies().empty());
    EXPECT_TRUE(world.model_hides.is_drawn(kArmchair, kSource));
    EXPECT_FALSE(std::filesystem::exists(game.save_folder + "/marrowick-yard.tsv"));
}

TEST_F(YardEndToEnd, ACopyTheGameNudgedIsRemovedAndTheEditorOpensAgain) {
    ASSERT_TRUE(frames_until(kPlaced));
    ASSERT_EQ(copies().size(), 1u);
    const sim::EntityHandle nudged = copies()[0]->handle;
    copies()[0]->position.x += 0.04f;  // pushed 4 cm off its spot
    ASSERT_TRUE(frames_until("yard: unconfirmed copy identity or pose"));
    ASSERT_TRUE(frames_until("yard: Original retained, preview removed"));
    EXPECT_TRUE(world.entities.find(nudged)->deleted);
    EXPECT_TRUE(copies().empty());
    EXPECT_TRUE(world.model_hides.is_drawn(kArmchair, kSource));
    // The removal is over: nothing holds the editor back.
    EXPECT_TRUE(open_editor());
}

TEST_F(YardEndToEnd, ASoldPlaceWhoseCopyWasNudgedIsRestoredAtTheFirstTry) {
    ASSERT_TRUE(outside_edits_in_effect());
    ASSERT_EQ(copies(kChair).size(), 1u);
    ASSERT_TRUE(open_editor());
    const std::string outside = game.save_folder + "/marrowick-outside.tsv";
    sim::Entity& chair = *copies(kChair)[0];
    chair.position.x += 0.5f;  // pushed off its spot: still known as the program's copy
    sell_from_editor();
    ASSERT_TRUE(frames_until("home: sold 1a2b0001, credit 385000"));
    ASSERT_TRUE(frames_until_file(outside, "# marrowick outside 1\n"))
        << fmt::format("{}", fmt::join(game.host.log_texts(), "\n"));
    EXPECT_TRUE(chair.deleted);
    EXPECT_TRUE(copies(kChair).empty());
    EXPECT_TRUE(world.model_hides.is_drawn(kChair, kChairAt));
    EXPECT_TRUE(world.model_hides.is_drawn(kStool, kStoolAt));
    EXPECT_FALSE(logged("outside: 1a2b0001 outdoor copy changed, refusing to touch it"))
        << "no undo failed on the way";
}

TEST_F(YardEndToEnd, ASoldPlaceWhoseCopyAnswersAnotherModelKeepsItsRowUntilTheUndoSucceeds) {
    ASSERT_TRUE(outside_edits_in_effect());
    ASSERT_EQ(copies(kChair).size(), 1u);
    ASSERT_TRUE(open_editor());
    const std::string outside = game.save_folder + "/marrowick-outside.tsv";
    sim::Entity& chair = *copies(kChair)[0];
    // Nudged, and its handle answering another model: no longer known as the program's copy.
    chair.position.x += 0.5f;
    chair.model = 0x1234;
    sell_from_editor();
    ASSERT_TRUE(frames_until("home: sold 1a2b0001, credit 385000"));
    ASSERT_TRUE(frames_until("outside: 1a2b0001 outdoor copy changed, refusing to touch it"));
    // The stool's row goes with its hide; the chair's stays while its undo fails.
    const std::string kept =
        "# marrowick outside 1\n" + kOutside.substr(kOutside.find("1a2b0001\t00000000f5e2fc57"));
    ASSERT_TRUE(frames_until_file(outside, kept));
    EXPECT_TRUE(world.model_hides.is_drawn(kStool, kStoolAt));
    struct stat before {};
    ASSERT_EQ(::stat(outside.c_str(), &before), 0);
    // Visits go on while the undo waits: the row is neither removed nor written back.
    for (int frame = 0; frame < 400; ++frame) {
        game.game->thread.run_frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    struct stat after {};
    ASSERT_EQ(::stat(outside.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(testing_support::read_text(outside), kept);
    EXPECT_FALSE(chair.deleted);
    EXPECT_FALSE(world.model_hides.is_drawn(kChair, kChairAt));
    // Its own model again, the copy goes at the next try though it still stands off its spot,
    // and then the row.
    chair.model = kChair;
    EXPECT_TRUE(frames_until_file(outside, "# marrowick outside 1\n"));
    EXPECT_TRUE(chair.deleted);
    EXPECT_TRUE(copies(kChair).empty());
    EXPECT_TRUE(world.model_hides.is_drawn(kChair, kChairAt));
}

TEST_F(YardEndToEnd, TheSavedOutsideEditsAreMadeOnTheLotAndUndoneWhenTheHomeIsSold) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((world.model_hides.is_drawn(kStool, kStoolAt) ||
            world.model_hides.is_drawn(kChair, kChairAt)) &&
           std::chrono::steady_clock::now() < deadline) {
        game.game->thread.run_frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(world.model_hides.is_drawn(kStool, kStoolAt)) << "the stool is hidden";
    ASSERT_FALSE(world.model_hides.is_drawn(kChair, kChairAt))
        << "the chair is moved\n"
        << fmt::format("{}", fmt::join(game.host.log_texts(), "\n"));
    ASSERT_EQ(copies(kChair).size(), 1u);
    EXPECT_EQ(copies(kChair)[0]->position, (sim::Vector3{-1186, -341, 38}));
    EXPECT_TRUE(copies(kStool).empty()) << "a hide makes no copy";

    namespace action = marrowick::editor_action;
    ASSERT_TRUE(open_editor());
    ASSERT_TRUE(testing_support::queue_editor_actions(
        {marrowick::EditorAction{action::kToggleSettings},
         marrowick::EditorAction{action::kOpenConfirmation, marrowick::confirmation::kSell},
         marrowick::EditorAction{action::kConfirm, marrowick::confirmation::kSell}}));
    ASSERT_TRUE(frames_until("home: sold 1a2b0001, credit 385000"));
    ASSERT_TRUE(frames_until("outside: 1a2b0001 Restored original"));
    const auto undone = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (testing_support::read_text(game.save_folder + "/marrowick-outside.tsv") !=
               "# marrowick outside 1\n" &&
           std::chrono::steady_clock::now() < undone) {
        game.game->thread.run_frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(testing_support::read_text(game.save_folder + "/marrowick-outside.tsv"),
              "# marrowick outside 1\n");
    EXPECT_TRUE(world.model_hides.is_drawn(kStool, kStoolAt));
    EXPECT_TRUE(world.model_hides.is_drawn(kChair, kChairAt));
    EXPECT_TRUE(copies(kChair).empty());
}

}  // namespace
