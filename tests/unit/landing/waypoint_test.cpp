// The directory's waypoint against the game double: set at the listing's entrance with each
// coordinate in a cell of its own, and verified where the game put it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "landing/waypoint.hpp"
#include "support/unit/world_test.hpp"

namespace {

using ::testing::ElementsAre;

class Waypoint : public testing_support::WorldTest {
protected:
    std::string set() {
        std::string answer;
        run([&] { answer = testing_support::show(marrowick::set_listing_waypoint(kListing)); });
        return answer;
    }
    std::vector<std::string> waypoint_lines() const {
        std::vector<std::string> lines;
        for (const std::string& line : game.host.log_texts()) {
            if (line.starts_with("waypoint ")) lines.push_back(line);
        }
        return lines;
    }

    const marrowick::DirectoryListing kListing = [] {
        marrowick::DirectoryListing listing;
        listing.name = "Rise";
        listing.price = 385000;
        listing.key = 0x1a2b0001;
        listing.at = {-120.5f, 30.25f, 11};
        listing.owned = true;
        return listing;
    }();
};

TEST_F(Waypoint, TheGamesWaypointIsVerifiedWithin2Metres) {
    struct Case {
        sim::Vector3 offset;  // where the game puts it, from the entrance
        const char* answer;
    };
    const Case cases[] = {
        {{1, -1.25f, 4}, "ok"},  // 1.6 m away on the map, whatever its height
        {{2.5f, 0, 0}, "error: waypoint not acknowledged"},
        {{0, -2.1f, 0}, "error: waypoint not acknowledged"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.answer);
        world.waypoint.offset = each.offset;
        EXPECT_EQ(set(), each.answer);
    }
    EXPECT_THAT(world.waypoint.requests,
                ElementsAre(sim::Vector3{-120.5f, 30.25f, 11}, sim::Vector3{-120.5f, 30.25f, 11},
                            sim::Vector3{-120.5f, 30.25f, 11}));
    EXPECT_THAT(waypoint_lines(), ElementsAre("waypoint 1a2b0001 verified -119.5 29.0"));
}

TEST_F(Waypoint, NoWaypointOnTheMapIsInactive) {
    world.waypoint.refuse = true;
    EXPECT_EQ(set(), "error: waypoint inactive");
    EXPECT_THAT(waypoint_lines(), ::testing::IsEmpty());
}

}  // namespace
