// marrowick-presets.tsv: its lines read into the choice of each place (the key read between
// the tabs as it stands, the name trimmed, a later row winning), the removal of a place's rows
// that keeps every other line, and the sale of a home: its rows leave the file under the lock
// file beside it, and its look is taken back in the world.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "built/model_hides.hpp"
#include "interiors/set_switches.hpp"
#include "placing/pieces_table.hpp"
#include "placing/placed_objects.hpp"
#include "placing/preset_pieces.hpp"
#include "presets/preset_choices.hpp"
#include "support/held_lock.hpp"
#include "support/unit/presets_world.hpp"

namespace {

using marrowick::PresetChoices;
using testing::ElementsAre;
using testing::IsEmpty;
using testing_support::read_text;

// Traced: the # line and the empty line yield neither a choice nor a bad line. Key 1a2b0001 first
// reads Warm, then the last row, whose leading + changes nothing in the value, replaces it with
// Bright. The FFFFFFFF row shows that the time may be empty, that a space inside a name stays and
// that columns after the third are ignored.
TEST(PresetChoicesFile, EachPlacesChoiceWithTheLastRowWinning) {
    auto read = marrowick::parse_preset_choices(
        "# time\tkey\tpreset\n"
        "1\t1a2b0001\tWarm\n"
        "\n"
        "\tFFFFFFFF\t Cool Blue \tmore\r\n"
        "later\t+1a2b0001\tBright\n");
    EXPECT_EQ(read.choices, (PresetChoices{{0x1a2b0001, "Bright"}, {0xffffffff, "Cool Blue"}}));
    EXPECT_THAT(read.bad_lines, IsEmpty());
}

TEST(PresetChoicesFile, ABadLineIsPassedOverWithItsNumberAndTheOtherRowsStand) {
    struct Case {
        const char* line;
        bool choice;
    };
    // A space before the key, a name of nothing but a space, a missing third column and a key over
    // 32 bits (100000000) each spoil a row. Empty columns after the name do not.
    for (const Case& c : {Case{"1\t 1a2b0001\tWarm", false}, Case{"1\t1a2b0001\t \t", false},
                          Case{"1\t1a2b0001", false}, Case{"1\t100000000\tWarm", false},
                          Case{"1\t1a2b0001\tWarm\t\t", true}}) {
        auto read = marrowick::parse_preset_choices(std::string("# a\n\n") + c.line +
                                                    "\r\n2\t1a2b0002\tCool\n");
        EXPECT_EQ(read.choices.at(0x1a2b0002), "Cool") << c.line;
        if (c.choice) {
            EXPECT_EQ(read.choices.at(0x1a2b0001), "Warm") << c.line;
            EXPECT_THAT(read.bad_lines, IsEmpty()) << c.line;
        } else {
            EXPECT_FALSE(read.choices.contains(0x1a2b0001)) << c.line;
            EXPECT_THAT(read.bad_lines, ElementsAre(marrowick::BadChoiceLine{3, c.line})) << c.line;
        }
    }
}

TEST(PresetChoicesFile, APlacesRowsLeaveTheTextAndEveryOtherLineStays) {
    // Keys are compared by value, so the row with +1A2B0001 goes as well. A # line stays even
    // where its second column holds the key, and the last line is not given a line end it lacked.
    EXPECT_EQ(marrowick::remove_preset_choice("# keep\t1a2b0001\tme\r\n"
                                              "1\t1a2b0001\tWarm\n"
                                              "2\t1a2b0002\tCool\r\n"
                                              "\n"
                                              "3\t+1A2B0001\tBright\n"
                                              "bad\t1a2b0001\t \r\n"
                                              "odd\r\r\n"
                                              "4\t1a2b0003\tLast",
                                              0x1a2b0001),
              "# keep\t1a2b0001\tme\r\n2\t1a2b0002\tCool\r\n\nbad\t1a2b0001\t \r\nodd\r\r\n"
              "4\t1a2b0003\tLast")
        << "a bad line of the place's key is no choice of it, and every kept line stays byte for "
           "byte, its line end and the carriage return that its reading passes over included";
}

class HomeSale : public testing_support::PresetsWorld {
protected:
    HomeSale() : PresetsWorld({kSecondSet}) {}
    // Sells kHome inside a tick and gives the result as text: "ok", or the message of the failure.
    std::string sell() {
        std::string answer;
        in_tick([&] {
            answer = testing_support::show(marrowick::write_preset_choices(base(), kHome));
        });
        return answer;
    }
};

TEST_F(HomeSale, WithoutARowNothingChanges) {
    EXPECT_EQ(sell(), "ok");
    EXPECT_FALSE(std::filesystem::exists(save.file("marrowick-presets.tsv"))) << "none is made";
    // The only row belongs to another place, so a sale must leave the text as it was, byte for
    // byte.
    const std::string text = "# chosen\n1\t1a2b0002\tWarm\n";
    choose(text);
    EXPECT_EQ(sell(), "ok");
    EXPECT_EQ(read_text(save.file("marrowick-presets.tsv")), text);
}

TEST_F(HomeSale, ItsRowsLeaveTheFileAndItsLookIsTakenBack) {
    // Cool is never chosen here, but by naming kSecondSet it makes that set one the place's looks
    // govern. The sale must still leave it alone, since it is on now and was found on.
    set_presets(
        {{"Warm", {kFirstSet}, {}, kHome, interior}, {"Cool", {}, {kSecondSet}, kHome, interior}});
    {
        marrowick::PiecesTable& table = marrowick::pieces_table();
        std::unique_lock lock(table.lock);
        table.rows = {{kHome, "Warm", {marrowick::PieceHide{}, 0xB0117, 0xFFFFFFFF, {11, 11, 0}}},
                      {kHome, "Warm", {marrowick::PieceAdd{0, 0}, 0xA5E, 0, {12, 12, 0}}}};
    }
    // The look as the presets gave it: the interior seen twice, its first set switched on, the
    // built piece hidden and the object asked for.
    in_tick([&] { (void)marrowick::note_interior_sets(interior, active); });
    // Both sightings come before kFirstSet joins the active sets, so the interior counts as found
    // with kSecondSet alone. Noting it after the switch would make the look's own set part of what
    // was found.
    clock.advance(std::chrono::seconds(1));
    in_tick([&] {
        ASSERT_TRUE(marrowick::note_interior_sets(interior, active));
        ASSERT_TRUE(marrowick::hide_model_at(0xB0117, {11, 11, 0}));
        ASSERT_TRUE(
            marrowick::sync_preset_objects(kHome, marrowick::find_look_changes(kHome, "Warm")));
    });
    active.push_back(kFirstSet);
    game.game->interiors.set_active(interior, active);
    const std::string path = choose(
        "# time\tkey\tpreset\n1\t1a2b0001\tWarm\r\n2\t1a2b0002\tCool\n3\t1a2b0001\tWarm\n"
        "a line of no choice\t1a2b0001\n");

    {
        // The lock is held for this block only: the sale inside it is refused, and the one after
        // it goes through.
        const testing_support::LockHeldElsewhere other(save.file("marrowick-presets.lock"));
        ASSERT_TRUE(other.held());
        EXPECT_THAT(sell(), testing::HasSubstr("is being written by another game"));
        EXPECT_THAT(read_text(path), testing::HasSubstr("1a2b0001"));
    }
    EXPECT_EQ(sell(), "ok");
    EXPECT_EQ(read_text(path),
              "# time\tkey\tpreset\n2\t1a2b0002\tCool\na line of no choice\t1a2b0001\n")
        << "the bad line stays as it is";
    const std::vector<std::string> log = game.host.log_texts();
    // One message in all, although two sales have been tried by now.
    EXPECT_EQ(
        std::count(log.begin(), log.end(),
                   "presets: " + path + " line 5: not a time, a key and a preset; passed over"),
        1);
    // The test set the active sets directly, so this list holds nothing but the sale's own
    // request.
    EXPECT_THAT(world.world_parts.set_switches,
                ElementsAre(sim::SetSwitch{interior, kFirstSet, false}))
        << "back as the interior was found";
    EXPECT_TRUE(world.model_hides.is_drawn(0xB0117, {11, 11, 0}));
    EXPECT_THAT(marrowick::copy_placed_objects(), IsEmpty());
    EXPECT_EQ(sell(), "ok") << "sold again: nothing left to do";
    EXPECT_EQ(world.world_parts.set_switches.size(), 1u);
}

}  // namespace
