// The farm animal of 14 Larkspur Rise through the real library, over the shipped tables: the
// farm file in the profile names a goat of the Rise with its spot in the yard; the pets tick
// asks the game's scripts to make it there, verifies what they made, claims it, keeps it calm
// and lets it wander inside its circle, and it stays while the owner stays on the lot.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/game_creation.hpp"
#include "game/world/world.hpp"
#include "support/game_fixture.hpp"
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
};

TEST_F(Pets, AGoatOfTheFarmFileIsMadeAtItsSpotInTheRisesYardAndStaysThere) {
    // One of the game's scripts declares the pet task type, so the goat can be made in its
    // context.
    sim::GameCreation& creation = game.game->creation;
    creation.set_scripts({creation.make_thread_block(
        creation.make_program({sim::TypeRange{{sim::creation::kPetTaskType}}}))});
    game.root.write("profile/marrowick-farm.tsv",
                    "farm1\t00000000000000000000000000000007\t1a2b0001\t1767225600\t385000\t"
                    "cafd90900985bff8\tnative\tBilly\t-1200.00 -345.00 38.00\n");
    // The yard's ground, where the owner stands on foot.
    world.probes.ground_z = 38;
    world.entities.player().position = {-1200, -338, 39};
    enter();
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

}  // namespace
