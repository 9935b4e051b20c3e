// The television and the safe of an owned home through the real library, in the shipped world:
// the owner of 14 Larkspur Rise stands at its television, takes its prompt, and the movie is
// shown on its screen in the game's order; the prompt then offers the next channel, and on the
// second channel only turning it off. At the safe the owner opens the panel, chooses a deposit
// with Up, reviews and confirms it, and the wallet and the Keys stash move once.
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
#include "support/editor_worker_double.hpp"
#include "support/game_fixture.hpp"
#include "support/library.hpp"

namespace {

using ::testing::Contains;
using ::testing::IsEmpty;

constexpr uint64_t kTelevision = 0xf382db93570459ff;
constexpr uint64_t kSafe = 0x5c5dd3fbe570ffe9;
constexpr uint64_t kInventory = 0x51a7e;
constexpr uint32_t kUp = 0x6319db71;

class Fixtures : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::RiseWithFixtures rise = testing_support::stand_up_rise_with_its_fixtures(
            game, world, MARROWICK_SOURCE_DIR "/data", kInventory);
        home = rise.home;
        fixtures = std::move(rise.fixtures);
        cash = world.inventories.open_cash(kInventory, 500, 200);
        stand_at({home.room_point.x, home.room_point.y - 2, home.room_point.z}, 0);
        game.write_natives();
        ASSERT_EQ(library.enter(&game.host.table(), &game.host.callbacks()), 1);
        ASSERT_TRUE(game.wait_for_start_up_end());
    }
    void TearDown() override {
        EXPECT_THAT(world.problems.list(), IsEmpty());
        EXPECT_THAT(game.game->natives.layout_errors(), IsEmpty());
    }
    sim::Entity& fixture(uint64_t model) {
        for (const sim::EntityHandle& handle : fixtures) {
            sim::Entity* entity = world.entities.find(handle);
            if (entity != nullptr && entity->model_hash == model) return *entity;
        }
        throw std::out_of_range("no fixture of that model");
    }
    // The point out of the fixture's front at a standing player's height.
    sim::Vector3 in_front_of(uint64_t model, float out) {
        const sim::Entity& entity = fixture(model);
        return {entity.position.x + out * std::sin(entity.heading),
                entity.position.y - out * std::cos(entity.heading), entity.position.z + 1.0f};
    }
    void stand_at(const sim::Vector3& at, float heading_degrees) {
        sim::Entity& player = world.entities.player();
        player.position = at;
        player.heading = heading_degrees * 3.14159265f / 180.0f;
        player.interior = 0;
        for (const sim::InteriorZone& zone : world.interiors) {
            if (at.x >= zone.minimum.x && at.x <= zone.maximum.x && at.y >= zone.minimum.y &&
                at.y <= zone.maximum.y && at.z >= zone.minimum.z && at.z <= zone.maximum.z) {
                player.interior = zone.id;
            }
        }
        world.camera.at = {at.x, at.y, at.z + 0.6f};
        world.camera.heading = heading_degrees;
    }
    // Game frames until the test holds or twenty seconds have passed (the library keeps the
    // real clock).
    bool frames_until(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            game.game->thread.run_frames(1);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // Frames for at least that long in real time.
    void frames_for(double seconds) {
        const auto until = std::chrono::steady_clock::now() +
                           std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                               std::chrono::duration<double>(seconds));
        frames_until([&] { return std::chrono::steady_clock::now() >= until; });
    }
    // The fixtures' log lines, for a failure's message.
    std::string fixture_lines() const {
        std::string lines;
        for (const std::string& line : game.host.log_texts()) {
            if (line.starts_with("safe: ") || line.starts_with("fixtures: ") ||
                line.starts_with("TV: ")) {
                lines += line + "\n";
            }
        }
        return lines;
    }
    bool logged_starting(const std::string& start) const {
        for (const std::string& line : game.host.log_texts()) {
            if (line.starts_with(start)) return true;
        }
        return false;
    }
    // The text last set on a prompt that is still up.
    std::string live_prompt_text() {
        const std::vector<sim::Prompt> live = world.prompts.live();
        if (live.empty()) return "";
        for (auto it = world.hud.prompts.rbegin(); it != world.hud.prompts.rend(); ++it) {
            if (it->handle == live.back().handle) return it->text;
        }
        return "";
    }
    // Waits for the prompt with the text and presses it.
    bool press_prompt(const std::string& text) {
        if (!frames_until([&] { return live_prompt_text() == text; })) {
            ADD_FAILURE() << "no prompt \"" << text << "\", the last is \"" << live_prompt_text()
                          << "\"";
            return false;
        }
        return world.prompts.press(world.prompts.live().back().handle);
    }

    testing_support::GameFixture game;
    sim::World world;
    sim::ShippedInterior home{};
    std::vector<sim::EntityHandle> fixtures;
    sim::CashAccounts cash{};
    testing_support::LoadedLibrary library{testing_support::built_library_path()};
};

TEST_F(Fixtures, TheTelevisionPlaysBothChannelsInTurnAndStops) {
    stand_at(in_front_of(kTelevision, 1.5f), 0);
    ASSERT_TRUE(press_prompt("Turn on TV"));
    ASSERT_TRUE(frames_until([&] { return logged_starting("TV: playing channel 1 on "); }));
    const std::vector<std::string> names = world.televisions.call_names();
    const std::vector<std::string> show{
        "movie",  "load state", "screen", "link", "screen on", "layer", "draw", "volume", "first",
        "second", "third",      "screen", "link", "screen on", "layer", "draw", "volume"};
    std::vector<std::string> calls = names;
    // The load is asked for as many frames as the movie takes.
    calls.erase(std::unique(calls.begin(), calls.end()), calls.end());
    EXPECT_EQ(calls, show);
    EXPECT_TRUE(world.televisions.shown_on(fixture(kTelevision).handle.index));

    ASSERT_TRUE(press_prompt("Next TV channel"));
    ASSERT_TRUE(frames_until([&] { return logged_starting("TV: playing channel 2 on "); }));
    EXPECT_THAT(game.host.log_texts(), Contains("TV: stopped channel 1"));
    // On the second channel the prompt only turns it off.
    ASSERT_TRUE(press_prompt("Turn off TV"));
    ASSERT_TRUE(frames_until([&] { return logged_starting("TV: stopped channel 2"); }));
    EXPECT_FALSE(world.televisions.shown_on(fixture(kTelevision).handle.index));
    ASSERT_TRUE(frames_until([&] { return live_prompt_text() == "Turn on TV"; }));
}

TEST_F(Fixtures, OpeningTheHomeEditorStopsThePlayingTelevisionAtOnce) {
    ASSERT_TRUE(testing_support::hand_worker_double_to(testing_support::built_library_path(),
                                                       library.entry()));
    stand_at(in_front_of(kTelevision, 1.5f), 0);
    ASSERT_TRUE(press_prompt("Turn on TV"));
    ASSERT_TRUE(frames_until([&] { return logged_starting("TV: playing channel 1 on "); }));
    game.host.set_key_down('H', true);
    game.game->thread.run_frames(2);
    game.host.set_key_down('H', false);
    ASSERT_TRUE(frames_until([&] { return logged_starting("home: opened 1a2b0001"); }))
        << fixture_lines();
    ASSERT_TRUE(frames_until([&] { return logged_starting("TV: stopped channel 1"); }))
        << fixture_lines();
    EXPECT_FALSE(world.televisions.shown_on(fixture(kTelevision).handle.index));
}

TEST_F(Fixtures, TheSafeMovesADepositOnceAndConfirmsIt) {
    world.inventories.move_timing = {3, false};
    stand_at(in_front_of(kSafe, 1.38f), 0);
    ASSERT_TRUE(press_prompt("Open safe"));
    ASSERT_TRUE(frames_until(
        [&] { return live_prompt_text() == "Up  Deposit ($500)   Down  Withdraw ($200)"; }));
    // Up counts once both keys were seen released with the panel open.
    frames_for(0.1);
    world.prompts.controls_down = {kUp};
    ASSERT_TRUE(frames_until([&] { return live_prompt_text().starts_with("Review  Deposit $"); }))
        << fixture_lines();
    world.prompts.controls_down.clear();
    frames_for(0.6);
    const std::string review = live_prompt_text();
    ASSERT_TRUE(review.starts_with("Review  Deposit $")) << review;
    const int64_t amount = std::stoll(review.substr(std::string("Review  Deposit $").size()));
    ASSERT_TRUE(world.prompts.press(world.prompts.live().back().handle));
    ASSERT_TRUE(frames_until(
        [&] { return live_prompt_text() == "Confirm  Deposit $" + std::to_string(amount); }));
    frames_for(0.6);
    ASSERT_TRUE(world.prompts.press(world.prompts.live().back().handle));
    ASSERT_TRUE(frames_until([&] { return logged_starting("safe: confirmed wallet $"); }))
        << fixture_lines();
    EXPECT_EQ(world.safe_moves.size(), 1u);
    ASSERT_EQ(world.inventories.cash_moves.size(), 1u);
    EXPECT_TRUE(world.inventories.cash_moves[0].carried_out);
    EXPECT_EQ(world.inventories.cash_in(kInventory, cash.wallet), 500 - amount);
    EXPECT_EQ(world.inventories.cash_in(kInventory, cash.stash), 200 + amount);
    EXPECT_THAT(game.host.log_texts(), Contains(fmt::format("safe: confirmed wallet ${}, stash ${}",
                                                            500 - amount, 200 + amount)));
}

}  // namespace

// The wardrobe of an owned home through the game's story controller: its prompt takes the
// owner into the game's own wardrobe menu inside the story controller's turn, the fixtures hold
// the player while it is open, and when he closes it the prompt is offered again. With the
// story controller's turn stopped the request times out and the wardrobe shows the counts.
class Wardrobe : public Fixtures {
protected:
    static constexpr uint64_t kWardrobe = 0x2fcd45dccef8d0c5;
    void SetUp() override {
        Fixtures::SetUp();
        world.models.shapes[static_cast<uint32_t>(kWardrobe)] = {{-0.5f, -0.6f, 0},
                                                                 {0.5f, 0, 2.0f}};
        sim::Entity entity;
        entity.type = sim::kObjectType;
        entity.model = kWardrobe & 0xFFFFFFFF;
        entity.model_hash = kWardrobe;
        entity.position = {home.room_point.x + 2.5f, home.room_point.y + 5.0f,
                           home.room_point.z - sim::kFloorBelowRoomPoint};
        entity.interior = home.interior;
        entity.room = home.room;
        fixtures.push_back(world.entities.add(entity).handle);
        world.entity_sets[{home.interior, sim::kFixtureSet}] = fixtures;
        // One wardrobe with two tops among the first protagonist's items.
        auto item = [](sim::Guid guid, uint32_t kind, uint32_t key, sim::Guid parent) {
            sim::Item row;
            row.guid = guid;
            row.kind = kind;
            row.second_key = key;
            row.parent = parent;
            row.quantity = 1;
            return row;
        };
        const sim::Guid wardrobe{0x57, 1};
        world.inventories.items[kInventory] = {item(wardrobe, 0x350bcc77, 0x3dabbfa7, {}),
                                               item({0x70, 1}, 0x671df70d, 0, wardrobe),
                                               item({0x70, 2}, 0x671df70d, 0, wardrobe)};
        game.game->story.set_up();
        stand_at(in_front_of(kWardrobe, 2.0f), 0);
    }
};

TEST_F(Wardrobe, ThePromptOpensTheGamesMenuAndComesBackWhenItCloses) {
    EXPECT_FALSE(logged_starting("fixtures: sleep unavailable"));
    ASSERT_TRUE(press_prompt("Wardrobe")) << fixture_lines();
    ASSERT_TRUE(frames_until([&] { return game.game->story.is_menu_open(); })) << fixture_lines();
    EXPECT_THAT(game.host.log_texts(), Contains("wardrobe: requested story menu for 072b3ff4"));
    ASSERT_EQ(game.game->story.menu_calls().size(), 1u);
    EXPECT_EQ(game.game->story.menu_calls()[0].character, 0x72b3ff4u);
    frames_for(1.5);
    EXPECT_THAT(world.prompts.live(), IsEmpty()) << "no prompt while the menu is open";
    EXPECT_FALSE(logged_starting("fixtures: story tick timed out")) << fixture_lines();
    game.game->story.close_menu();
    ASSERT_TRUE(frames_until([&] { return logged_starting("wardrobe: story menu closed"); }))
        << fixture_lines();
    ASSERT_TRUE(frames_until([&] { return live_prompt_text() == "Wardrobe"; }));
    EXPECT_EQ(game.game->story.menu_calls().size(), 1u);
    EXPECT_FALSE(logged_starting("wardrobe: tops owned")) << "no counts after the menu";
}

TEST_F(Wardrobe, WithoutTheStoryTurnTheRequestTimesOutAndTheCountsAreShown) {
    game.game->story.turns = false;
    ASSERT_TRUE(press_prompt("Wardrobe")) << fixture_lines();
    ASSERT_TRUE(frames_until([&] { return logged_starting("wardrobe: eyewear owned 0"); }))
        << fixture_lines();
    EXPECT_THAT(game.host.log_texts(), Contains("fixtures: story tick timed out"));
    EXPECT_THAT(game.host.log_texts(), Contains("wardrobe: tops owned 2"));
    EXPECT_THAT(game.game->story.menu_calls(), IsEmpty());
}

namespace {

// The owner sleeps in the bed of 14 Larkspur Rise: the prompt opens the alarm chooser at 23:40,
// a second press confirms the morning alarm, the screen fades and he is laid down in the bedside
// view, the clock moves on to 06:30 through the story controller, and once the game wakes him he
// stands beside the bed again with the view handed back and the screen faded back in.
class Bed : public Fixtures {
protected:
    static constexpr uint64_t kBed = 0x7466528906fcf17c;
    void SetUp() override {
        Fixtures::SetUp();
        game.game->story.set_up();
        world.showers.ready = true;
        world.lamps.clock_hour = 23;
        world.lamps.clock_minute = 40;
        world.lamps.alarm_times[0.25f] = {6, 30};
        // At the bed's side by its mattress, facing it.
        const sim::Entity& bed = fixture(kBed);
        const float along = 1.24f, out = 1.08f;
        stand_at({bed.position.x + along * std::cos(bed.heading) + out * std::sin(bed.heading),
                  bed.position.y + along * std::sin(bed.heading) - out * std::cos(bed.heading),
                  bed.position.z + 1.0f},
                 bed.heading * 180.0f / 3.14159265f + 180.0f);
    }
};

TEST_F(Bed, TheOwnerSleepsToTheAlarmAndWakesBesideTheBed) {
    const sim::Vector3 stood = world.entities.player().position;
    ASSERT_TRUE(press_prompt("Sleep")) << fixture_lines();
    ASSERT_TRUE(frames_until([&] { return live_prompt_text() == "Sleep until  ‹ 06:30 ›  (7 h)"; }))
        << fixture_lines() << live_prompt_text();
    frames_for(0.4);
    ASSERT_TRUE(world.prompts.press(world.prompts.live().back().handle));
    ASSERT_TRUE(frames_until([&] { return logged_starting("sleep: requested 0 at"); }))
        << fixture_lines();
    ASSERT_TRUE(frames_until([&] { return !world.entities.sleeps_at_bed.empty(); }));
    EXPECT_TRUE(world.camera.scripted_view);
    ASSERT_TRUE(frames_until([&] { return world.lamps.clock_advances.size() == 1; }))
        << fixture_lines();
    EXPECT_EQ(world.lamps.clock_advances[0], (std::array<uint64_t, 3>{6, 50, 0}));
    EXPECT_EQ(world.lamps.clock_hour, 6u);
    EXPECT_EQ(world.lamps.clock_minute, 30u);
    world.entities.player().fixture_model = false;  // the game wakes him
    ASSERT_TRUE(frames_until([&] { return logged_starting("sleep: returned to"); }))
        << fixture_lines();
    frames_for(0.5);
    const sim::Vector3 woke = world.entities.player().position;
    EXPECT_NEAR(woke.x, stood.x, 1e-3f);
    EXPECT_NEAR(woke.y, stood.y, 1e-3f);
    EXPECT_EQ(world.camera.live_scripted(), 0u);
    EXPECT_FALSE(world.camera.scripted_view);
    EXPECT_EQ(world.showers.calls_of("start").size(), 2u);
    EXPECT_EQ(world.showers.calls_of("finish").size(), 2u);
    EXPECT_FALSE(logged_starting("sleep: stopped")) << fixture_lines();
}

}  // namespace
