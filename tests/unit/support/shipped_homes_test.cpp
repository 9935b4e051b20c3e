// The game double's copy of the shipped places against data/: each home's and garage's entrance
// and receipt item as the tables list them, and its room points as lots.tsv has them; and the
// interiors laid at those room points, where a player who walks in stands in the interior; and
// the interiors, entity sets, built pieces and models that the shipped looks name.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "game/game.hpp"
#include "game/world/shipped_homes.hpp"
#include "support/temp_dir.hpp"

namespace {

// Splits a table of data/ into its rows' tab-separated cells, leaving out blank lines and lines
// that begin with "#". An empty cell between two tabs is kept as an empty string, but a tab at the
// very end of a line adds no cell. Callers index the cells without a check, so each row must have
// the columns they read.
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

// Reads hexadecimal text, so "1a2b0001" gives 0x1a2b0001. Text that does not begin with a number
// throws and fails the test.
uint32_t key_of(const std::string& text) {
    return static_cast<uint32_t>(std::stoul(text, nullptr, 16));
}

TEST(ShippedHomes, TheDoublesPlacesAreThoseOfTheShippedTables) {
    std::map<uint32_t, sim::ShippedPlace> tables;
    for (const char* file : {"listings.tsv", "safehouses.tsv", "packs/e001.tsv"}) {
        for (const auto& row : rows_of(file)) {
            // The three files share one map: a key listed again in a later file takes that file's
            // item and entrance and still counts as one place.
            sim::ShippedPlace& place = tables[key_of(row[0])];
            place.key = key_of(row[0]);
            place.item = key_of(row[2]);
            place.entrance = {std::stof(row[3]), std::stof(row[4]), std::stof(row[5])};
        }
    }
    // Room points are appended in file order and compared as whole vectors, so their order matters
    // too. A room row whose key no listing has would add a place of its own and upset the size
    // check.
    for (const auto& row : rows_of("lots.tsv")) {
        if (row[1] != "room") continue;
        tables[key_of(row[0])].rooms.push_back(
            {std::stof(row[2]), std::stof(row[3]), std::stof(row[4])});
    }
    ASSERT_EQ(sim::shipped_places().size(), tables.size());
    for (const sim::ShippedPlace& place : sim::shipped_places()) {
        // A key that the tables lack gets an empty entry here, which the comparisons then report;
        // the sizes were compared before such an entry could change them.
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
    // Fatal, because front() below needs at least one interior.
    ASSERT_EQ(laid.size(), 7u) << "one per room point of lots.tsv";
    const sim::ShippedInterior& larkspur = laid.front();
    EXPECT_EQ(larkspur.key, 0x1a2b0001u);
    world.entities.player().position = larkspur.room_point;
    world.next_frame();
    EXPECT_EQ(world.entities.player().interior, larkspur.interior);
    EXPECT_EQ(world.entities.room_of(world.entities.player()), larkspur.room);
    // The way back out: an interior left over from the frame before would show here as a value
    // other than 0.
    world.entities.player().position = sim::shipped_place(0x1a2b0001).entrance;
    world.next_frame();
    EXPECT_EQ(world.entities.player().interior, 0u) << "at the entrance, outdoors";
}

TEST(ShippedHomes, TheDoublesInteriorsHoldWhatTheShippedLooksName) {
    sim::Game game;
    sim::World world;
    const std::vector<sim::ShippedInterior> laid =
        sim::add_shipped_interiors(world, game.interiors);
    // A key with no laid interior fails the test but still returns an empty interior, so the
    // remaining rows are checked as well.
    auto interior_of = [&](uint32_t key) {
        auto found = std::find_if(laid.begin(), laid.end(),
                                  [&](const sim::ShippedInterior& at) { return at.key == key; });
        EXPECT_NE(found, laid.end()) << std::hex << key;
        return found == laid.end() ? sim::ShippedInterior{} : *found;
    };
    // Key and hash must match in the same entry; a set listed under another home's key does not
    // count.
    auto is_shipped_set = [](uint32_t key, uint32_t hash) {
        const auto& sets = sim::shipped_sets();
        return std::any_of(sets.begin(), sets.end(), [&](const sim::ShippedSet& set) {
            return set.key == key && set.hash == hash;
        });
    };
    // Strips every leading "0x", not just one: of "0x0x1f", key_of alone would read 0, while this
    // gives 0x1f.
    auto hex = [](std::string text) {
        while (text.starts_with("0x"))
            text.erase(0, 2);
        return key_of(text);
    };
    for (const auto& row : rows_of("presets.tsv")) {
        const uint32_t key = key_of(row[0]);
        EXPECT_EQ(hex(row[1]), interior_of(key).interior) << row[2];
        for (const std::string& list : {row[3], row[4]}) {
            // A "-" stands for no set, and key_of would throw on it.
            if (list == "-") continue;
            EXPECT_TRUE(is_shipped_set(key, hex(list))) << list;
        }
    }
    for (const auto& row : rows_of("set-labels.tsv")) {
        // This table names the interior, while the sets are listed by home key, so the laid
        // interiors translate one into the other.
        auto at = std::find_if(laid.begin(), laid.end(), [&](const sim::ShippedInterior& interior) {
            return interior.interior == hex(row[0]);
        });
        ASSERT_NE(at, laid.end()) << row[0];
        EXPECT_TRUE(is_shipped_set(at->key, hex(row[1]))) << row[1];
    }
    std::vector<uint64_t> furniture;
    for (const auto& row : rows_of("furniture.tsv"))
        furniture.push_back(std::stoull(row[0], nullptr, 16));
    size_t rows = 0;
    for (const auto& row : rows_of("pieces.tsv")) {
        ++rows;
        const uint64_t model = std::stoull(row[3], nullptr, 16);
        const sim::Vector3 at{std::stof(row[4]), std::stof(row[5]), std::stof(row[6])};
        const sim::ShippedInterior interior = interior_of(key_of(row[0]));
        // An added piece needs only a model that furniture.tsv lists; its position is not
        // compared.
        if (row[7] == "add") {
            EXPECT_NE(std::find(furniture.begin(), furniture.end(), model), furniture.end());
            continue;
        }
        ASSERT_EQ(row[2], "ffffffff") << "a built piece of no entity set";
        const auto& pieces = sim::shipped_pieces();
        EXPECT_TRUE(std::any_of(pieces.begin(), pieces.end(), [&](const sim::ShippedPiece& piece) {
            // A piece is stored as an offset from the room point, the table holds world positions.
            // With a room point at x 100 and an offset of 1.5, a row at 101.505 matches and one at
            // 101.52 does not; each axis must be within 0.01.
            const sim::Vector3 built{interior.room_point.x + piece.offset.x,
                                     interior.room_point.y + piece.offset.y,
                                     interior.room_point.z + piece.offset.z};
            return piece.model == model && std::fabs(built.x - at.x) < 0.01f &&
                   std::fabs(built.y - at.y) < 0.01f && std::fabs(built.z - at.z) < 0.01f;
        })) << row[3];
    }
    // Without any rows the loop would check nothing and still pass.
    EXPECT_GT(rows, 0u);
}

}  // namespace
