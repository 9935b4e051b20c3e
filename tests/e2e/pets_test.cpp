// The farm animal of 14 Larkspur Rise through the real library, over the shipped tables: the
// farm file in the profile names a goat of the Rise with its spot in the yard; the pets tick
// asks the game's scripts to make it there, verifies what they made, claims it, keeps it calm
// and lets it wander inside its circle, and it stays while the owner stays on the lot.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "game/game_creation.hpp"
#include "game/world/shipped_homes.hpp"
#include "game/world/world.hpp"
#include "support/game_fixture.hpp"
#include "support/library.hpp"
#include "support/rise_through_the_library.hpp"

namespace {

constexpr uint64_t kGoat = 0xcafd90900985bff8;

class Pets : public testing_support::RiseThroughTheLibrary {
protected:
    bool logged_beginning(const std::string& beginning) const {
        const std::vector<std::string> all = game.host.log_texts();
        return std::any_of(all.begin(), all.end(),
                           [&](const std::string& line) { return line.starts_with(beginning); });
    }
    const sim::Entity* goat() {
        for (const sim::Entity& entity : world.entities.all()) {
            if (entity.model_hash == kGoat) return &entity;
        }
        return nullptr;
    }
    sim::Entity* live_goat() {
        for (sim::Entity& entity : world.entities.all()) {
            if (entity.model_hash == kGoat && !entity.deleted) return &entity;
        }
        return nullptr;
    }
    std::string log_tail() const {
        std::string text;
        for (const std::string& line : game.host.log_texts())
            text += line + "\n";
        return text.substr(text.size() > 3000 ? text.size() - 3000 : 0);
    }
    std::string line_beginning(const std::string& beginning) const {
        for (const std::string& line : game.host.log_texts()) {
            if (line.starts_with(beginning)) return line;
        }
        return {};
    }
    // The goat of the farm file with its spot at [-1200, -345, 38] on the yard's flat ground,
    // a script that declares the pet task type, and the owner standing at `owner`.
    void enter_with_the_goat(const sim::Vector3& owner) {
        sim::GameCreation& creation = game.game->creation;
        creation.set_scripts({creation.make_thread_block(
            creation.make_program({sim::TypeRange{{sim::creation::kPetTaskType}}}))});
        game.root.write("profile/marrowick-farm.tsv",
                        "farm1\t00000000000000000000000000000007\t1a2b0001\t1767225600\t385000\t"
                        "cafd90900985bff8\tnative\tBilly\t-1200.00 -345.00 38.00\n");
        world.probes.ground_z = 38;
        world.entities.player().position = owner;
        enter();
    }
};

TEST_F(Pets, AGoatOfTheFarmFileIsMadeAtItsSpotInTheRisesYardAndStaysThere) {
    // The owner stands on foot in the yard.
    enter_with_the_goat({-1200, -338, 39});
    ASSERT_TRUE(frames_until([&] { return logged_beginning("pets: resident wandering within"); }))
        << "no goat" << [&] {
               std::string text;
               for (const std::string& line : game.host.log_texts())
                   text += line + "\n";
               return text.substr(text.size() > 3000 ? text.size() - 3000 : 0);
           }();
    ASSERT_TRUE(logged_beginning("pets: resident requested for 1a2b0001 at [-1200.0, -345.0, "));
    ASSERT_TRUE(logged_beginning("pets: created for 1a2b0001, held by "));
    const sim::Entity* made = goat();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->claimed);
    EXPECT_TRUE(made->blocking_events);
    ASSERT_FALSE(made->wanders.empty());
    // A minute later the goat is still there, in its circle, and was ended by nothing.
    for (int quarter = 0; quarter < 240; ++quarter) {
        clock->advance(0.25);
        game.game->thread.run_frames(1);
    }
    made = goat();
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(made->deleted);
    EXPECT_FALSE(logged_beginning("pets: ending trial"));
}

// The owner stands 1.5 m from the goat's spot: the goat is not made at their feet but at the
// point that the planner finds beside them, and the request line names the planner's search.
TEST_F(Pets, AGoatWhoseOwnerStandsOnItsSpotIsMadeBesideThemAtThePlannersPoint) {
    enter_with_the_goat({-1200, -343.5f, 39});
    ASSERT_TRUE(frames_until([&] { return logged_beginning("pets: resident wandering within"); }))
        << log_tail();
    const std::string requested = line_beginning("pets: resident requested for 1a2b0001 at ");
    const std::string beside = "made beside its owner at ";
    const size_t from = requested.find(beside);
    ASSERT_NE(from, std::string::npos) << requested;
    const size_t label_from = requested.find(" (", from);
    ASSERT_NE(label_from, std::string::npos) << requested;
    const std::string point =
        requested.substr(from + beside.size(), label_from - from - beside.size());
    const std::string label = requested.substr(label_from + 2);
    EXPECT_TRUE(label.starts_with("straight ahead or turned;") ||
                label.starts_with("widened search;") || label.starts_with("relaxed rules;"))
        << requested;
    // The request went to the game at that point, not at the spot, and the goat stands there.
    ASSERT_FALSE(world.creations.requests.empty());
    const sim::Vector3 asked = world.creations.requests.back().at;
    EXPECT_EQ(fmt::format("[{:.1f}, {:.1f}, {:.1f}]", asked.x, asked.y, asked.z), point);
    EXPECT_TRUE(requested.starts_with("pets: resident requested for 1a2b0001 at " + point + ","))
        << requested;
    const float from_spot = std::hypot(asked.x + 1200, asked.y + 345);
    const float from_owner = std::hypot(asked.x + 1200, asked.y + 343.5f);
    EXPECT_GT(from_spot, 0.1f) << point;
    EXPECT_LT(from_owner, 10.0f) << point;
    const sim::Entity* made = goat();
    ASSERT_NE(made, nullptr);
    EXPECT_LT(std::hypot(made->position.x - asked.x, made->position.y - asked.y), 0.5f)
        << made->position.x << " " << made->position.y;
    EXPECT_TRUE(made->claimed);
}

// Once the goat stands in its yard with its owner some metres away, it plays the first idle
// action of its species on the ground under it, through the game's idle native; while that
// plays it does not wander, and once the game says it has ended the goat wanders again.
TEST_F(Pets, AGoatInItsYardGrazesAndWandersAgainOnceTheActionEnds) {
    enter_with_the_goat({-1200, -338, 39});
    ASSERT_TRUE(frames_until([&] {
        return logged_beginning("pets: resident graze in the yard at ");
    })) << log_tail();
    sim::Entity* made = live_goat();
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->idle_actions.size(), 1u);
    const sim::IdleActionCall& call = made->idle_actions.front();
    EXPECT_EQ(call.action, 0x05e2c753u) << "the goat's graze";
    EXPECT_FALSE(call.nap);
    EXPECT_FLOAT_EQ(call.at.z, 38) << "the ground under the goat";
    EXPECT_LT(std::hypot(call.at.x - made->position.x, call.at.y - made->position.y), 0.5f);
    EXPECT_EQ(line_beginning("pets: resident graze in the yard at "),
              fmt::format("pets: resident graze in the yard at [{:.1f}, {:.1f}, {:.1f}]", call.at.x,
                          call.at.y, call.at.z));
    // Twenty seconds on, the action still plays: the goat neither wanders again nor is given
    // another action.
    const size_t wanders = made->wanders.size();
    for (int quarter = 0; quarter < 80; ++quarter) {
        clock->advance(0.25);
        game.game->thread.run_frames(1);
    }
    made = live_goat();
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(logged_beginning("pets: resumed wandering after furniture")) << log_tail();
    EXPECT_EQ(made->idle_actions.size(), 1u);
    EXPECT_EQ(made->wanders.size(), wanders);
    // The action ends: the goat wanders within its circle again.
    made->idle_action_running = false;
    ASSERT_TRUE(frames_until([&] { return logged("pets: resumed wandering after furniture"); }))
        << log_tail();
    made = live_goat();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->wanders.size(), wanders + 1);
    EXPECT_FALSE(logged_beginning("pets: ending trial")) << log_tail();
}

}  // namespace

namespace {

constexpr uint64_t kDog = 0x90672f82474e460f;

// The dog of the pets file inside the Rise's room: the owner stands in the room, whose home has a
// saved layout with no edit in this room (so nothing waits for a replay), and the dog is made
// beside them in the room and stays there.
class PetsInTheRise : public ::testing::Test {
protected:
    void SetUp() override {
        home = testing_support::stand_up_rise_with_its_fixtures(
                   game, world, MARROWICK_SOURCE_DIR "/data", 0x51a7e)
                   .home;
        sim::GameCreation& creation = game.game->creation;
        creation.set_scripts({creation.make_thread_block(
            creation.make_program({sim::TypeRange{{sim::creation::kPetTaskType}}}))});
        game.root.write("profile/marrowick-layout.tsv",
                        "# marrowick layout 2\n"
                        "home\t1a2b0001\t1767225600\t1\t0\t0\n"
                        "piece\t-1150\t-331\t39.6\tffffffff\t0000000085a0bcc1\t-1192\t-330.5"
                        "\t38.7\t0\t0\tmove\t-1191\t-330.5\t38.7\t90\n"
                        "end\n");
        game.root.write("profile/marrowick-pets.tsv",
                        "pets1\t00000000000000000000000000000009\t1a2b0001\t1767225600\t385000\t"
                        "90672f82474e460f\t1a4c00010000b001\tRex\n");
        sim::Entity& player = world.entities.player();
        player.position = {home.room_point.x, home.room_point.y - 2, home.room_point.z};
        for (const sim::InteriorZone& zone : world.interiors) {
            const sim::Vector3& at = player.position;
            if (at.x >= zone.minimum.x && at.x <= zone.maximum.x && at.y >= zone.minimum.y &&
                at.y <= zone.maximum.y && at.z >= zone.minimum.z && at.z <= zone.maximum.z) {
                player.interior = zone.id;
            }
        }
        game.write_natives();
        ASSERT_EQ(library.enter(&game.host.table(), &game.host.callbacks()), 1);
        ASSERT_TRUE(game.wait_for_start_up_end());
    }
    void TearDown() override {
        EXPECT_THAT(world.problems.list(), ::testing::IsEmpty());
        EXPECT_THAT(game.game->natives.layout_errors(), ::testing::IsEmpty());
    }
    bool logged_beginning(const std::string& beginning) const {
        const std::vector<std::string> all = game.host.log_texts();
        return std::any_of(all.begin(), all.end(),
                           [&](const std::string& line) { return line.starts_with(beginning); });
    }
    std::string log_tail() const {
        std::string text;
        for (const std::string& line : game.host.log_texts())
            text += line + "\n";
        return text.substr(text.size() > 3000 ? text.size() - 3000 : 0);
    }
    // Game frames on the real clock until the test holds, for at most 30 s.
    bool frames_until(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            if (done()) return true;
            game.game->thread.run_frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
    const sim::Entity* dog() {
        for (const sim::Entity& entity : world.entities.all()) {
            if (entity.model_hash == kDog) return &entity;
        }
        return nullptr;
    }

    testing_support::GameFixture game;
    sim::World world;
    sim::ShippedInterior home;
    testing_support::LoadedLibrary library{testing_support::built_library_path()};
};

TEST_F(PetsInTheRise, TheAdoptedDogIsMadeBesideItsOwnerInTheRoomAndStaysThere) {
    ASSERT_TRUE(frames_until([&] { return logged_beginning("pets: resident wandering within"); }))
        << log_tail();
    ASSERT_TRUE(logged_beginning("pets: resident requested for 1a2b0001 at ")) << log_tail();
    const sim::Entity* made = dog();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->interior, world.entities.player().interior);
    EXPECT_TRUE(made->claimed);
    ASSERT_FALSE(world.creations.requests.empty());
    EXPECT_EQ(world.creations.requests.back().extra, 0x1a4c00010000b001u) << "the coat";
    // Some seconds later it is still there.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < until) {
        game.game->thread.run_frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    made = dog();
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(made->deleted);
    EXPECT_FALSE(logged_beginning("pets: ending trial")) << log_tail();
}

}  // namespace
