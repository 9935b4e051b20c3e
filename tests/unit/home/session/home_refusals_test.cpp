// The editor's refusals in the log: a text is logged again only once it has left the last four
// distinct texts logged.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "home/session/home_refusals.hpp"
#include "lib/host.hpp"
#include "support/game_fixture.hpp"

namespace {

class HomeRefusals : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(marrowick::claim_host(&game.host.table())); }
    void TearDown() override { marrowick::release_host(); }
    size_t logged(std::initializer_list<const char*> texts) {
        const size_t before = game.host.log_texts().size();
        for (const char* text : texts)
            marrowick::log_home_refusal(text);
        return game.host.log_texts().size() - before;
    }
    testing_support::GameFixture game;
};

TEST_F(HomeRefusals, ATextIsLoggedAgainOnlyOnceFourOthersFollowedIt) {
    EXPECT_EQ(logged({"A", "B", "A"}), 2u);
    EXPECT_EQ(game.host.log_texts().back(), "home: refused B");
    EXPECT_EQ(logged({"C", "D", "A"}), 2u) << "A is still among the last four";
    EXPECT_EQ(logged({"E", "A"}), 2u) << "E pushed A out";
}

TEST_F(HomeRefusals, SixTextsInARowOfWhichTheFirstComesBackAreAllLogged) {
    EXPECT_EQ(logged({"A", "B", "C", "D", "E", "A"}), 6u);
}

}  // namespace
