// The return home's session and the questions the landing asks too: the launcher's variable,
// the owned home whose lot holds a point, and the checks of the player while a return lands.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "lib/activity_board.hpp"
#include "lots/lots_table.hpp"
#include "resume/return_home.hpp"
#include "return_session/return_session.hpp"
#include "support/unit/owned_home_world.hpp"

namespace {

using marrowick::LogoutSample;
using ::testing::IsEmpty;

// Each test arranges the environment variable, the image and the owned file first, and then calls
// the code that reads them. The session is kept outside the fixture, so a later init replaces what
// an earlier one left.
class ReturnSession : public testing_support::OwnedHomeWorld {
protected:
    // The environment and the activity board belong to the process, not to this object, so they
    // are put back here before the base tears its world down.
    void TearDown() override {
        ::unsetenv("MARROWICK_SESSION");
        marrowick::publish_fixture_activity(false);
        OwnedHomeWorld::TearDown();
    }
    // The variable must be set before init, which reads it. The last argument of setenv overwrites
    // an earlier value, so one test can start several sessions in turn. An empty string leaves the
    // variable set but empty, which is a different case from unset.
    void start_session(const char* variable) {
        ::setenv("MARROWICK_SESSION", variable, 1);
        marrowick::init_return_session(game.mod_folder, game.image->address());
    }
    // Folds the result into one string, so a table of cases can compare both outcomes alike: a
    // found key as eight lower-case hex digits with leading zeros, a refusal as its error text.
    std::string owned_at(sim::Vector3 at) {
        std::string answer;
        run([&] {
            auto key = marrowick::find_owned_listing_at(at);
            answer = key ? fmt::format("{:08x}", *key) : key.error();
        });
        return answer;
    }
    // Replaces the whole file, so the rows passed are the complete set of owned homes. The
    // temporary stream is closed at the end of the statement, which leaves the file fully written
    // before the next question.
    void own(const std::string& rows) const {
        std::ofstream(game.save_folder + "/marrowick-owned.tsv")
            << "# marrowick owned 1: time, key, price, name\n" + rows;
    }
};

TEST_F(ReturnSession, OnlyExactly32HexadecimalDigitsSwitchTheReturnOnAndTheRestIsSilent) {
    // In order: 31 digits, 33 digits, 32 characters with a letter beyond f, 32 characters with a
    // space among them, and nothing at all.
    for (const char* refused :
         {"0123456789abcdef0123456789abcde", "0123456789abcdef0123456789abcdef0",
          "0123456789abcdef0123456789abcdeg", "0123456789abcdef 123456789abcdef", ""}) {
        SCOPED_TRACE(refused);
        start_session(refused);
        EXPECT_EQ(marrowick::return_session(), nullptr);
    }
    ::unsetenv("MARROWICK_SESSION");
    marrowick::init_return_session(game.mod_folder, game.image->address());
    EXPECT_EQ(marrowick::return_session(), nullptr) << "no variable";
    EXPECT_THAT(lines("return: "), IsEmpty());
    // Without a session the tick must leave no trace, neither a phase nor a stop file in the mod
    // folder.
    tick(marrowick::return_home_tick);
    EXPECT_EQ(marrowick::read_return_phase(), std::nullopt) << "the tick does nothing";
    EXPECT_FALSE(std::filesystem::exists(game.mod_folder + "/return-home.stop"));

    // Both letter cases are accepted, and the id is kept exactly as written, not brought to one
    // case.
    start_session("0123456789ABCDEF0123456789abcDEF");
    ASSERT_NE(marrowick::return_session(), nullptr);
    EXPECT_EQ(marrowick::return_session()->session_id, "0123456789ABCDEF0123456789abcDEF");
    EXPECT_EQ(marrowick::return_session()->folder, game.mod_folder);
    EXPECT_EQ(marrowick::return_session()->mission_site, mission_flag());
    EXPECT_THAT(lines("return: "), IsEmpty());
}

TEST_F(ReturnSession, WithoutTheMissionFlagsSiteTheReturnStaysOffWithOneLine) {
    // One changed byte at the call is enough for the site to be refused. It has to be in the image
    // before init looks there.
    game.image->put<uint8_t>(sim::kMissionFlagCall, 0x90);
    run([] {});  // the host that the log line goes to
    start_session("0123456789abcdef0123456789abcdef");
    EXPECT_EQ(marrowick::return_session(), nullptr);
    ASSERT_EQ(lines("return: ").size(), 1u);
    EXPECT_THAT(lines("return: ")[0], ::testing::StartsWith("return: disabled: the code at "));
}

TEST_F(ReturnSession, TheSavedPositionMustLieInExactlyOneOwnedHomesLot) {
    struct Case {
        const char* name;
        std::string owned;
        sim::Vector3 at;
        std::string answer;
    };
    const std::string rise = "1767225600\t1a2b0001\t385000\tRise\n";
    const std::string cottage = "1767225700\t1a2b0002\t212000\tCottage\n";
    // The lot's line is at x = 90. A point at 90.3 is accepted and one at 90.1 refused, so the
    // margin lies between 0.1 m and 0.3 m inside the line. The same point in Cottage's lot gets
    // two answers, depending on the owned rows alone, and the point at height 45 shows that the
    // lot is bounded upwards too.
    const Case cases[] = {
        {"inside Rise's lot", rise, {102, 52, 11}, "1a2b0001"},
        {"0.3 m inside its line", rise, {90.3f, 52, 11}, "1a2b0001"},
        {"0.1 m inside its line, within the margin",
         rise,
         {90.1f, 52, 11},
         "the saved position is outside every owned listing"},
        {"in Cottage's lot, which is not owned",
         rise,
         {300, 50, 11},
         "the saved position is outside every owned listing"},
        {"in Cottage's lot once owned", rise + cottage, {300, 50, 11}, "1a2b0002"},
        {"high above the lot",
         rise,
         {102, 52, 45},
         "the saved position is outside every owned listing"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        own(each.owned);
        clock.advance(std::chrono::seconds(2));  // past the kept owned keys
        EXPECT_EQ(owned_at(each.at), each.answer);
    }
}

TEST_F(ReturnSession, TwoOwnedLotsOverAPointOrAHomeSoldMeanwhileAreRefused) {
    // Rise's lot spans x 90 to 110 and Cottage's 100 to 120, both over y 40 to 60. So x = 105 lies
    // in both lots, and x = 95 in Rise's alone, 5 m from its line.
    tables.write("lots.tsv",
                 "# marrowick lots 1\n"
                 "1a2b0001\tcorner\t90\t40\t10\n1a2b0001\tcorner\t110\t40\t10\n"
                 "1a2b0001\tcorner\t110\t60\t10\n1a2b0001\tcorner\t90\t60\t10\n"
                 "1a2b0002\tcorner\t100\t40\t10\n1a2b0002\tcorner\t120\t40\t10\n"
                 "1a2b0002\tcorner\t120\t60\t10\n1a2b0002\tcorner\t100\t60\t10\n");
    ASSERT_TRUE(marrowick::load_lots_table(tables.path()));
    own("1767225600\t1a2b0001\t385000\tRise\n1767225700\t1a2b0002\t212000\tCottage\n");
    EXPECT_EQ(owned_at({105, 50, 11}), "several owned listings cover the saved position");
    EXPECT_EQ(owned_at({95, 50, 11}), "1a2b0001");
    // Sold on disk from outside: seen once the kept owned keys are looked at again, a second
    // later at most, with no read of the file on the asks in between.
    own("1767225700\t1a2b0002\t212000\tCottage\n");
    clock.advance(std::chrono::seconds(2));
    // Cottage is still owned, but its lot begins at x = 100, so the point at 95 is left without an
    // owned home.
    EXPECT_EQ(owned_at({95, 50, 11}), "the saved position is outside every owned listing");
}

TEST(ReturnSessionCheck, TheSameCharacterAndTheSameHome) {
    using marrowick::check_same_character_home;
    const auto answer = [](const marrowick::Status& status) {
        return status ? std::string("ok") : status.error();
    };
    EXPECT_EQ(answer(check_same_character_home(7, 0x11, true, 7, 0x11)), "ok");
    // Equal ids do not help when the third argument is false: the answer is the same as for
    // another character.
    EXPECT_EQ(answer(check_same_character_home(7, 0x11, false, 7, 0x11)),
              "different or unknown character");
    EXPECT_EQ(answer(check_same_character_home(7, 0x11, true, 8, 0x11)),
              "different or unknown character");
    EXPECT_EQ(answer(check_same_character_home(7, 0x11, true, 7, 0x12)), "home changed");
}

TEST(ReturnSessionCheck, ASampleNamesACharacterAHomeAndAPlace) {
    const auto valid = [](const LogoutSample& sample) {
        return marrowick::check_logout_sample(sample).has_value();
    };
    // One coordinate other than zero is enough for a place, while all three at zero, as below,
    // count as none.
    EXPECT_TRUE(valid({1, 2, {0, 0, 0.5f}}));
    EXPECT_FALSE(valid({0, 2, {1, 2, 3}}));
    EXPECT_FALSE(valid({1, 0, {1, 2, 3}}));
    EXPECT_FALSE(valid({1, 2, {0, 0, 0}}));
    EXPECT_FALSE(valid({1, 2, {1, NAN, 3}}));
    EXPECT_FALSE(valid({1, 2, {1, 2, INFINITY}}));
    EXPECT_EQ(marrowick::check_logout_sample({0, 2, {1, 2, 3}}).error(), "invalid logout sample");
}

TEST_F(ReturnSession, AReturnsLandingWaitsForPlayAndEndsOnInputOrAnotherActivity) {
    const LogoutSample target{kCharacter, kHome, {102, 52, 11}};
    // Three outcomes matter here: "true" lets the landing go ahead, "false" means wait and ask
    // again, and an error ends the return.
    const auto check = [&] {
        std::string answer;
        run([&] { answer = testing_support::show(marrowick::check_return_landing(target)); });
        return answer;
    };
    EXPECT_EQ(check(), "error: no session");
    start_session("0123456789abcdef0123456789abcdef");
    EXPECT_EQ(check(), "true");

    // A cutscene or a pause in play passes, so it answers "false" and not an error. Each gate is
    // put back before the next is tried, so that every answer has a single cause.
    world.gates.cutscene = true;
    EXPECT_EQ(check(), "false");
    world.gates.cutscene = false;
    world.gates.play_going_on = false;
    EXPECT_EQ(check(), "false");
    world.gates.play_going_on = true;

    game.host.set_key_down(0x41, true);
    EXPECT_EQ(check(), "error: interrupted during return");
    // The key and the activity give the same error text, so the key is released before the
    // activity is tried; otherwise the second check would pass on the key's account.
    game.host.set_key_down(0x41, false);
    marrowick::publish_fixture_activity(true);
    EXPECT_EQ(check(), "error: interrupted during return");
    marrowick::publish_fixture_activity(false);

    world.inventories.inventory_of = {{sim::kFirstProtagonist, kCharacter + 1}};
    EXPECT_EQ(check(), "error: different or unknown character");
    // The right character is restored before the mission starts, so that the mission is the one
    // thing left to refuse.
    world.inventories.inventory_of = {{sim::kFirstProtagonist, kCharacter}};
    game.game->sites.set_mission_active(true);
    EXPECT_EQ(check(), "error: mission active or unknown");
}

}  // namespace
