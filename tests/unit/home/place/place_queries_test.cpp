// Which owned place the player is in, against the game double: the room point of each kind of
// match (a lot's room indoors, the entrance outdoors within the entrance distance, the entrance
// 1000 m lower outdoors inside the lot outline), the outline that decides between two homes,
// garages found only indoors by their room points while their item is held, the fire-damaged
// home while it is unavailable, and the hash that names an ownership in the layout file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>

#include "catalogue/catalogue.hpp"
#include "home/place/place_queries.hpp"
#include "lento/lento.hpp"
#include "lib/folders.hpp"
#include "lots/lots_table.hpp"
#include "settings/settings.hpp"
#include "support/temp_dir.hpp"
#include "support/unit/world_test.hpp"

namespace {

using marrowick::LotRow;
using marrowick::LotRowKind;
using marrowick::PropertySource;
using marrowick::Vector3;

constexpr uint32_t kHome = 0x1a2b0001;
constexpr uint32_t kNeighbour = 0x1a2b0002;
constexpr uint32_t kGarage = 0x1a2b0003;
constexpr uint32_t kGarageItem = 0x242f09fb;
// The entrance lies inside the home's outline, while its room at 10, 40 lies outside it. The room
// can therefore not be matched by way of the outline.
constexpr Vector3 kEntrance{10, 10, 0};
constexpr Vector3 kRoom{10, 40, 0};
constexpr Vector3 kGarageRoom{-50, -50, 0};

LotRow corner(uint32_t key, float x, float y) {
    return {key, LotRowKind::Corner, false, {x, y, 0}};
}

class PlaceQueries : public testing_support::WorldTest {
protected:
    // The variable points the library at the temporary folder before the owned list is written
    // there. The destructor unsets it again, as it belongs to the whole process.
    PlaceQueries() {
        ::setenv(marrowick::pick_data_dir_variable().c_str(), save.path().c_str(), 1);
        // The garage is left out of the list on purpose: it counts as owned through its item in an
        // inventory, not through this file.
        own({kHome, kNeighbour});
        // The neighbour's entrance is at 40, 10, which is 30 m from the home's, so a point near
        // one is well away from the other.
        marrowick::install_property_table(
            {{"Home", 1000, PropertySource::Home, 0, kHome, 0, kEntrance.x, kEntrance.y,
              kEntrance.z},
             {"Neighbour", 1000, PropertySource::Home, 0, kNeighbour, 0, 40, 10, 0},
             {"Garage", 500, PropertySource::Garage, 4, kGarage, kGarageItem, -50, -45, 0}});
        // The home has a room and a square outline from 0 to 30 both ways, the garage has a room
        // alone, and the neighbour has no rows, so it can be matched by its entrance only.
        set_lots({LotRow{kHome, LotRowKind::Room, false, kRoom}, corner(kHome, 0, 0),
                  corner(kHome, 30, 0), corner(kHome, 30, 30), corner(kHome, 0, 30),
                  LotRow{kGarage, LotRowKind::Room, false, kGarageRoom}});
        home_interior = add_zone(kRoom, 0x4011);
        garage_interior = add_zone(kGarageRoom, 0x4022);
    }
    ~PlaceQueries() override { ::unsetenv(marrowick::pick_data_dir_variable().c_str()); }

    // Each row has the same time, price and name, tab-separated with the key as eight hex digits.
    // The visit test expects exactly this time and price back as the ownership.
    void own(std::vector<uint32_t> keys) {
        std::string text = "# marrowick owned 1: time, key, price, name\n";
        for (uint32_t key : keys)
            text += fmt::format("1767225600\t{:08x}\t1000\tHome\n", key);
        save.write("marrowick-owned.tsv", text);
    }
    static void set_lots(std::vector<LotRow> rows) {
        marrowick::LotsTable& lots = marrowick::lots_table();
        // Readers share the table through this lock, so the rows are replaced as a whole while it
        // is held alone.
        std::unique_lock lock(lots.lock);
        lots.rows = std::move(rows);
    }
    uint32_t add_zone(const Vector3& at, uint32_t id) {
        world.interiors.push_back({{at.x - 5, at.y - 5, -3}, {at.x + 5, at.y + 5, 6}, id});
        return id;
    }
    // The match at the player's position, as "key room point" or the failure.
    std::string match_at(const Vector3& at, uint32_t interior = 0) {
        world.entities.player().position = {at.x, at.y, at.z};
        std::string answer;
        run([&] {
            auto match = marrowick::find_property_at(interior);
            if (!match) {
                answer = "error: " + match.error();
            } else if (!*match) {
                // No match is an empty value and not an error; the two are kept apart so that a
                // refusal cannot pass for "none".
                answer = "none";
            } else {
                answer = fmt::format("{:08x} {} {} {}", (*match)->row.key, (*match)->room_point.x,
                                     (*match)->room_point.y, (*match)->room_point.z);
            }
        });
        return answer;
    }

    testing_support::TempDir save;
    uint32_t home_interior = 0;
    uint32_t garage_interior = 0;
};

TEST_F(PlaceQueries, EachKindOfMatchHasItsRoomPoint) {
    struct Case {
        const char* what;
        Vector3 at;
        uint32_t interior;
        std::string answer;
    };
    // 20, 20 is about 14 m from the entrance, so the outline must have matched it, and the room
    // point is the entrance moved from z 0 to -1000. For the neighbour, 45 - 40 = 5 m is near
    // enough and 47 - 40 = 7 m is not.
    const Case cases[] = {
        {"in the home's room", kRoom, 0x4011, "1a2b0001 10 40 0"},
        {"outdoors in the outline", {20, 20, 0}, 0, "1a2b0001 10 10 -1000"},
        {"5 m from the entrance of a home without an outline", {45, 10, 0}, 0, "1a2b0002 40 10 0"},
        {"7 m from that entrance", {47, 10, 0}, 0, "none"},
        {"in another interior", kRoom, 0x4099, "none"},
        {"at the garage outdoors", {-50, -45, 0}, 0, "none"},
    };
    for (const Case& each : cases)
        EXPECT_EQ(match_at(each.at, each.interior), each.answer) << each.what;
}

TEST_F(PlaceQueries, TheEntranceDistanceIsTheSettingsFourthValue) {
    marrowick::Settings settings = marrowick::make_default_settings();
    // With 8 m the point 7 m away now matches, while 48.5 - 40 = 8.5 m is still too far.
    settings.entrance_distance = 8;
    marrowick::replace_settings(settings);
    EXPECT_EQ(match_at({47, 10, 0}), "1a2b0002 40 10 0");
    EXPECT_EQ(match_at({48.5f, 10, 0}), "none");
}

TEST_F(PlaceQueries, TheOutlineThatHoldsThePlayerDecidesAndTwoOutlinesAreRefused) {
    // The neighbour's outline overlaps the home's between x 20 and 30.
    set_lots({corner(kHome, 0, 0), corner(kHome, 30, 0), corner(kHome, 30, 30),
              corner(kHome, 0, 30), corner(kNeighbour, 20, 0), corner(kNeighbour, 60, 0),
              corner(kNeighbour, 60, 30), corner(kNeighbour, 20, 30)});
    EXPECT_EQ(match_at({15, 14, 0}), "1a2b0001 10 10 -1000") << "5 m from both entrances too";
    // This point is 4 m from the neighbour's entrance, which alone would give z 0. The -1000 shows
    // that the outline goes before the entrance distance.
    EXPECT_EQ(match_at({36, 10, 0}), "1a2b0002 40 10 -1000")
        << "near the home's entrance? no: inside only the neighbour's outline";
    // Both outlines hold x 25. The answer is an error and not the nearer or first home, so nothing
    // is placed in the wrong one.
    EXPECT_EQ(match_at({25, 10, 0}), "error: More than one property matches this location");
}

TEST_F(PlaceQueries, AGarageIsFoundOnlyIndoorsWhileItsItemIsHeld) {
    world.inventories.inventory_of = {{sim::kFirstProtagonist, 0x51a0},
                                      {sim::kSecondProtagonist, 0x52a0}};
    EXPECT_EQ(match_at(kGarageRoom, 0x4022), "none") << "its item is not held";
    // The item goes to the second protagonist alone, which is enough for the match.
    world.inventories.add(0x52a0, {sim::make_guid(50), kGarageItem, 0, {}, 0, 1});
    EXPECT_EQ(match_at(kGarageRoom, 0x4022), "1a2b0003 -50 -50 0");
    EXPECT_EQ(match_at(kGarageRoom, 0), "none") << "outdoors";
}

TEST_F(PlaceQueries, TheFireDamagedHomeNeverMatchesWhileUnavailable) {
    constexpr uint32_t kLento = marrowick::kSpecialPropertyKey;
    // The player stands right on the entrance of an owned home, which would match any ordinary
    // one, so "none" is due to the key.
    own({kLento});
    marrowick::install_property_table(
        {{"Key Lento", 1, PropertySource::Home, 0, kLento, 0, kEntrance.x, kEntrance.y, 0}});
    set_lots({});
    EXPECT_EQ(match_at(kEntrance), "none");
}

TEST_F(PlaceQueries, TheVisitCarriesTheOwnershipAndTheLotFlag) {
    world.entities.player().position = {20, 20, 0};
    run([&] {
        // The image base is handed through to the visit unchanged, so an odd value makes it easy
        // to recognise.
        auto visit = marrowick::require_owned_property_here(0xBA5E, 0);
        ASSERT_TRUE(visit) << visit.error();
        EXPECT_EQ(visit->name, "Home");
        EXPECT_EQ(visit->image_base, 0xBA5Eu);
        EXPECT_TRUE(visit->lot);
        EXPECT_EQ(visit->identity,
                  (marrowick::ListingOwnership{marrowick::PropertySource::Home, 1767225600, 1000}));
    });
    world.entities.player().position = {45, 10, 0};
    run([&] {
        auto visit = marrowick::require_owned_property_here(0, 0);
        ASSERT_TRUE(visit);
        EXPECT_EQ(visit->key, kNeighbour);
        EXPECT_FALSE(visit->lot) << "at the entrance of a home without an outline";
    });
    // This point is away from both entrances, outside the outline and outdoors, so the empty match
    // becomes the text that tells the player where to stand.
    world.entities.player().position = {-100, -100, 0};
    run([&] {
        EXPECT_EQ(marrowick::require_owned_property_here(0, 0).error(),
                  "Stand inside an owned property or near your home entrance");
    });
}

TEST(CurrentHome, OnlyAVisitOfThatHomesInteriorUnderThatOwnership) {
    const marrowick::HomeVisit visit{
        "Home", {marrowick::PropertySource::Home, 100, 5}, 0, kHome, 0x4011, kRoom, false};
    const marrowick::CurrentHomeQuery query{kHome, 100, 5, 0x4011};
    EXPECT_TRUE(marrowick::is_current_home_ready(query, visit));
    // Each query differs from the good one in a single value: key, time, price and interior in
    // turn. A comparison that left one of them out would let its query pass.
    for (marrowick::CurrentHomeQuery other :
         {marrowick::CurrentHomeQuery{kNeighbour, 100, 5, 0x4011},
          marrowick::CurrentHomeQuery{kHome, 101, 5, 0x4011},
          marrowick::CurrentHomeQuery{kHome, 100, 6, 0x4011},
          marrowick::CurrentHomeQuery{kHome, 100, 5, 0x4012}}) {
        EXPECT_FALSE(marrowick::is_current_home_ready(other, visit));
    }
    // The query names no source, so the check itself has to insist on a home: this garage agrees
    // in all four values and is still refused.
    marrowick::HomeVisit garage = visit;
    garage.identity = marrowick::ListingOwnership{marrowick::PropertySource::Garage, 100, 5};
    EXPECT_FALSE(marrowick::is_current_home_ready(query, garage));
}

}  // namespace
