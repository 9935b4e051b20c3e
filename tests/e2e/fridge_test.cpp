// The fridge through the real library, in the shipped world: the owner of 14 Larkspur Rise
// stands at its fridge, "Open fridge" is offered, a press shows the game's drink list, a row
// chosen through the list's events starts the drink task (the game reads its record), and the
// prompt goes when the owner walks away.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "game/world/home_fixtures.hpp"
#include "game/world/shipped_homes.hpp"
#include "game/world/world.hpp"
#include "support/game_fixture.hpp"
#include "support/library.hpp"

namespace {

using ::testing::Contains;
using ::testing::IsEmpty;
using testing_support::built_library_path;

constexpr uint64_t kFridge = 0x132342c7eeb5d4e3;
constexpr float kFridgeDepth = 0.76f;

class FridgeEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        const testing_support::RiseWithFixtures rise =
            testing_support::stand_up_rise_with_its_fixtures(game, world,
                                                             MARROWICK_SOURCE_DIR "/data", 0x51a7e);
        world.install_drink_list(*game.image);
        game.game->hub.make_hub(2);
        home = rise.home;
        for (const sim::EntityHandle& handle : rise.fixtures) {
            if (world.entities.find(handle)->model_hash == kFridge) fridge = handle;
        }
        // The home's fridge as another model stands in its place.
        sim::Entity& entity = *world.entities.find(fridge);
        entity.model = fridge_model() & 0xFFFFFFFF;
        entity.model_hash = fridge_model();
        world.player_interior_by_zones = true;
        stand_in_front(fridge_depth() + 0.62f);
        game.write_natives();
        ASSERT_EQ(library.enter(&game.host.table(), &game.host.callbacks()), 1);
        ASSERT_TRUE(game.wait_for_start_up_end());
    }
    virtual uint64_t fridge_model() const { return kFridge; }
    virtual float fridge_depth() const { return kFridgeDepth; }
    void TearDown() override {
        EXPECT_THAT(world.problems.list(), IsEmpty());
        EXPECT_THAT(game.game->natives.layout_errors(), IsEmpty());
    }
    // The player that far out of the fridge's front, facing it, the camera at the eyes.
    void stand_in_front(float out) {
        const sim::Entity& entity = *world.entities.find(fridge);
        sim::Entity& player = world.entities.player();
        player.position = {entity.position.x + out * std::sin(entity.heading),
                           entity.position.y - out * std::cos(entity.heading),
                           entity.position.z + 1.0f};
        player.heading = entity.heading;
        world.camera.at = {player.position.x, player.position.y, player.position.z + 0.6f};
        world.camera.heading = entity.heading * 57.29578f;
    }
    // Game frames until the test holds or 20 seconds have passed (the library keeps the real
    // clock).
    bool frames_until(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            game.game->thread.run_frames(1);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // Whether a live prompt's last text is the fridge's.
    bool is_fridge_prompt_live() const {
        for (const sim::Prompt& prompt : world.prompts.live()) {
            for (auto it = world.hud.prompts.rbegin(); it != world.hud.prompts.rend(); ++it) {
                if (it->handle != prompt.handle) continue;
                if (it->text == "Open fridge") return true;
                break;
            }
        }
        return false;
    }
    bool has_logged_line_starting(const std::string& start) const {
        for (const std::string& line : game.host.log_texts()) {
            if (line.starts_with(start)) return true;
        }
        return false;
    }

    testing_support::GameFixture game;
    sim::World world;
    testing_support::LoadedLibrary library{built_library_path()};
    sim::ShippedInterior home{};
    sim::EntityHandle fridge;
};

TEST_F(FridgeEndToEnd, APressShowsTheDrinkListAndAChosenRowStartsItsDrinkTask) {
    ASSERT_TRUE(frames_until([&] { return !world.prompts.live().empty(); }))
        << "no prompt at the fridge";
    ASSERT_TRUE(has_logged_line_starting("fixtures: offered Open fridge at "));
    const sim::Prompt offered = world.prompts.live().front();
    EXPECT_EQ(offered.kind, sim::kSalePromptKind) << "a fridge the game does not animate";

    ASSERT_TRUE(world.prompts.press(offered.handle));
    ASSERT_TRUE(frames_until([&] { return world.fridges.list_state() == 7; }))
        << "the drink list did not come up";
    EXPECT_EQ(world.fridges.shows.size(), 1u);
    EXPECT_THAT(world.hud.messages, Contains("Protein shake"));
    // The player picks the third row.
    ASSERT_TRUE(frames_until([&] { return has_logged_line_starting("fridge: drink list"); }));
    game.game->thread.run_frames(5);
    world.fridges.choose(3);
    ASSERT_TRUE(frames_until([&] {
        return has_logged_line_starting("fridge: started Shake task");
    })) << "the drink task did not start";
    ASSERT_FALSE(world.fridges.tasks.empty());
    EXPECT_EQ(world.fridges.tasks.back().code, sim::Fridges::kShakeTask);
    EXPECT_EQ(world.fridges.tasks.back().ped, world.entities.player_handle());
    EXPECT_EQ(world.fridges.closes, 1);
    EXPECT_EQ(world.fridges.list_id(), -1);

    // Offered again after the visit; the owner walks away and it is withdrawn.
    ASSERT_TRUE(frames_until([&] { return !world.prompts.live().empty(); }))
        << "the fridge was not offered again";
    // (4 m out the home's bed is in front of him, and its prompt may come up instead.)
    stand_in_front(4.0f);
    ASSERT_TRUE(frames_until([&] { return !is_fridge_prompt_live(); })) << "the prompt stayed up";
}

// A fridge whose door the game animates: its prompt is the game's own on the fridge, whose press
// opens the door; the list waits for the door, and the drink for the door shut again.
class AnimatedFridgeEndToEnd : public FridgeEndToEnd {
protected:
    uint64_t fridge_model() const override { return 0x09a0d144a0f5e9c6; }
    float fridge_depth() const override { return 0.97f; }
};

TEST_F(AnimatedFridgeEndToEnd, TheDoorOpensForTheListAndShutsBeforeTheDrink) {
    ASSERT_TRUE(frames_until([&] { return !world.prompts.live().empty(); }))
        << "no prompt at the fridge";
    const sim::Prompt offered = world.prompts.live().front();
    EXPECT_EQ(offered.kind, sim::kFridgePromptKind);
    EXPECT_EQ(offered.fridge, fridge);
    EXPECT_THAT(world.hud.prompts, IsEmpty()) << "the game's own prompt keeps its text";

    ASSERT_TRUE(world.prompts.press(offered.handle));
    EXPECT_EQ(world.fridges.door_of(fridge), sim::FridgeDoor::Opening);
    ASSERT_TRUE(frames_until([&] { return world.fridges.list_state() == 7; }))
        << "the drink list did not come up";
    ASSERT_TRUE(frames_until([&] { return has_logged_line_starting("fridge: drink list"); }));
    game.game->thread.run_frames(5);
    world.fridges.choose(2);
    ASSERT_TRUE(frames_until([&] { return has_logged_line_starting("fridge: started Beer task"); }))
        << "the drink task did not start";
    EXPECT_TRUE(has_logged_line_starting("fridge: door closing"));
    EXPECT_EQ(world.fridges.door_of(fridge), sim::FridgeDoor::Shut);
    EXPECT_EQ(world.fridges.tasks.back().code, sim::Fridges::kBeerTask);
}

}  // namespace
