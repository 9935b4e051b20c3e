// The game double's copy of the shipped places against data/: each home's and garage's entrance
// and receipt item as the tables list them, and its room points as lots.tsv has them; and the
// interiors laid at those room points, where a player who walks in stands in the interior.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "game/game.hpp"
#include "game/world/shipped_homes.hpp"
#include "support/temp_dir.hpp"

namespace {

std::vector<std::vector<std::string>> rows_of(const std::string& name) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream text(testing_support::read_text(MARROWICK_SOURCE_DIR "/data/" + name));
    for (std::string line; std::getline(text, line);) {
        if (line.empty() || line.starts_with("#")) continue;
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');)
            fields.push_back(cell);
        rows.push_back(fields);
    }
    return rows;
}

uint32_t key_of(const std::string& text) {
    return static_cast<uint32_t>(std::stoul(text, nullptr, 16));
}

TEST(ShippedHomes, TheDoublesPlacesAreThoseOfTheShippedTables) {
    std::map<uint32_t, sim::ShippedPlace> tables;
    for (const char* file : {"listings.tsv", "safehouses.tsv", "packs/e001.tsv"}) {
        for (const auto& row : rows_of(file)) {
            sim::ShippedPlace& place = tables[key_of(row[0])];
            place.key = key_of(row[0]);
            place.item = key_of(row[2]);
            place.entrance = {std::stof(row[3]), std::stof(row[4]), std::stof(row[5])};
        }
    }
    for (const auto& row : rows_of("lots.tsv")) {
        if (row[1] != "room") continue;
        tables[key_of(row[0])].rooms.push_back(
            {std::stof(row[2]), std::stof(row[3]), std::stof(row[4])});
    }
    ASSERT_EQ(sim::shipped_places().size(), tables.size());
    for (const sim::ShippedPlace& place : sim::shipped_places()) {
        const sim::ShippedPlace& listed = tables[place.key];
        EXPECT_EQ(place.entrance, listed.entrance) << place.name;
        EXPECT_EQ(place.rooms, listed.rooms) << place.name;
        EXPECT_EQ(place.item, listed.item) << place.name;
    }
}

TEST(ShippedHomes, APlayerWhoWalksIntoAShippedRoomStandsInItsInterior) {
    sim::Game game;
    sim::World world;
    const std::vector<sim::ShippedInterior> laid =
        sim::add_shipped_interiors(world, game.interiors);
    ASSERT_EQ(laid.size(), 5u) << "one per room point of lots.tsv";
    const sim::ShippedInterior& larkspur = laid.front();
    EXPECT_EQ(larkspur.key, 0x1a2b0001u);
    world.entities.player().position = larkspur.room_point;
    world.next_frame();
    EXPECT_EQ(world.entities.player().interior, larkspur.interior);
    EXPECT_EQ(world.entities.room_of(world.entities.player()), larkspur.room);
    world.entities.player().position = sim::shipped_place(0x1a2b0001).entrance;
    world.next_frame();
    EXPECT_EQ(world.entities.player().interior, 0u) << "at the entrance, outdoors";
}

}  // namespace
