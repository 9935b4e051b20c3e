// Which pieces are lamps and finding them: the lamp models and labels, the judgement of a piece,
// the lights read through the game's own routines, the check of an entity against a lamp's spot,
// the search by model and by the two lines through the box, the box's middle and the room match.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "home/browser/design_catalogue.hpp"
#include "lamps/lamp_pieces.hpp"
#include "lib/host.hpp"
#include "support/temp_dir.hpp"
#include "support/unit/world_test.hpp"

namespace {

using marrowick::EntityHandle;
using marrowick::LampJudgement;
using marrowick::LampLights;
using marrowick::Result;
using marrowick::RoomMatch;
using marrowick::RoomPoint;
using marrowick::Vector3;
using Verdict = LampJudgement::Verdict;

// Checks which pieces count as lamps and how a lamp is found in the world. The first tests give
// plain values to the judging, formatting and room matching functions. The fixture then puts the
// light routines into the game double's image and gives the desk lamp a box, and its tests call
// the mod inside run(), as lights are not read outside the script tick. Several tests turn their
// answers into text and compare the list at the end, so that errors, misses and finds show up side
// by side.
constexpr uint64_t kDeskLamp = 0x09a0d144a0f5e9c6;  // the first of the furniture lamps
constexpr uint64_t kLastLamp = 0xff912a346f0a3213;
constexpr uint64_t kVase = 0x1234abcd5678ef01;

LampLights lights_of(std::initializer_list<float> values, bool full = true) {
    LampLights lights;
    lights.full = full;
    for (float value : values)
        lights.intensities[lights.count++] = value;
    return lights;
}

// Joins verdict and reason, so that one comparison covers both.
std::string judged(const LampJudgement& judgement) {
    const char* word = judgement.verdict == Verdict::Lamp      ? "lamp"
                       : judgement.verdict == Verdict::NotLamp ? "no lamp"
                                                               : "undecided";
    return fmt::format("{}: {}", word, judgement.reason);
}

TEST(LampPieces, TheLampModelsAndLabels) {
    EXPECT_TRUE(marrowick::is_lamp_model(kDeskLamp));
    EXPECT_TRUE(marrowick::is_lamp_model(kLastLamp));
    EXPECT_TRUE(marrowick::is_lamp_model(0x9277ceb11ec082f3));
    // Near misses: the neighbours of two known models, and the upper and lower 32 bits of known
    // ones. A model matches by all its 64 bits.
    for (uint64_t other : {kDeskLamp + 1, kLastLamp - 1, uint64_t{0}, uint64_t{0x9277ceb1},
                           kDeskLamp & 0xFFFFFFFF}) {
        EXPECT_FALSE(marrowick::is_lamp_model(other)) << std::hex << other;
    }
    for (std::string_view label : {"Desk lamp", "Table lamp", "Floor lamp", "Chandelier",
                                   "Wall light", "Pendant light", "Ceiling light"}) {
        EXPECT_TRUE(marrowick::is_lamp_label_text(label)) << label;
    }
    // Labels are compared letter by letter: another case or a space at the end is enough to fail.
    for (std::string_view label : {"desk lamp", "Desk Lamp", "Desk lamp ", "Lamp", ""})
        EXPECT_FALSE(marrowick::is_lamp_label_text(label)) << label;

    testing_support::TempDir mods;
    // The vase is not among the lamp models. It counts here because the loaded catalogue labels it
    // so, and the next model, which has no row, does not.
    mods.write("designs.tsv", fmt::format("# marrowick designs 1\n{:x}\tDesk lamp\n", kVase));
    marrowick::load_designs(mods.path());
    EXPECT_TRUE(marrowick::is_lamp_label(kVase));
    EXPECT_FALSE(marrowick::is_lamp_label(kVase + 1));
}

TEST(LampPieces, TheJudgementOfAPiece) {
    const Result<LampLights> one = lights_of({2.5f});
    const Result<LampLights> three = lights_of({1, 1, 1});
    const Result<LampLights> none = lights_of({});
    const Result<LampLights> unread = marrowick::fail("its id cannot be read");
    struct Case {
        std::optional<std::string_view> label;
        bool furniture_lamp;
        std::optional<std::string_view> name;
        uint32_t room;
        // Points at one of the readings above, which the cases share and which therefore have to
        // outlive the table.
        const Result<LampLights>* reading;
        std::string answer;
    };
    // The order of the checks shows where they disagree. The first case has no lights and no room
    // and is still a lamp by its label, while an Armchair with a light is none even when marked as
    // a furniture lamp. Among the names, TV_stand, TV-Stand and ExitLight are refused in spite of
    // their different spelling, but Signpost lantern and Screens are let through.
    const Case cases[] = {
        // The catalogue decides first, whatever the lights say.
        {"Desk lamp", false, std::nullopt, 0, &none, "lamp: the catalogue's Desk lamp"},
        {"desk lamp", false, std::nullopt, 7, &one, "no lamp: the catalogue's desk lamp"},
        {"Armchair", true, std::nullopt, 7, &one, "no lamp: the catalogue's Armchair"},
        {std::nullopt, true, std::nullopt, 7, &one, "no lamp: furniture the prompts work"},
        // Then the lights, the name, the room.
        {std::nullopt, false, std::nullopt, 7, &unread,
         "no lamp: lights unread (its id cannot be read)"},
        {std::nullopt, false, std::nullopt, 7, &none, "no lamp: no lights"},
        {std::nullopt, false, "TV_stand", 7, &one, "no lamp: named TV_stand, no lamp"},
        {std::nullopt, false, "TV-Stand", 7, &one, "no lamp: named TV-Stand, no lamp"},
        {std::nullopt, false, "Exit light sign", 7, &one,
         "no lamp: named Exit light sign, no lamp"},
        {std::nullopt, false, "ExitLight", 7, &one, "no lamp: named ExitLight, no lamp"},
        {std::nullopt, false, "Café Fireplace 2", 7, &three,
         "no lamp: named Café Fireplace 2, no lamp"},
        {std::nullopt, false, "Signpost lantern", 7, &one, "lamp: 1 light"},
        {std::nullopt, false, "Screens", 7, &three, "lamp: 3 lights"},
        {std::nullopt, false, std::nullopt, 0, &one, "no lamp: in none of the home's rooms"},
        {std::nullopt, false, std::nullopt, 0x100, &three, "lamp: 3 lights"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(judged(marrowick::classify_lamp_piece(c.label, c.furniture_lamp, c.name, c.room,
                                                        *c.reading)),
                  c.answer)
            << c.answer;
    }
    // With no label and no furniture mark the catalogue leaves the matter open; this is when the
    // lights, the name and the room get to decide.
    EXPECT_EQ(judged(marrowick::judge_lamp_by_catalogue(std::nullopt, false)), "undecided: ");
}

TEST(LampPieces, TheTextOfAReading) {
    // 0.125 lies exactly between two hundredths and is printed as 0.12, the even one.
    EXPECT_EQ(marrowick::format_lights(lights_of({1, 0.125f}, true)),
              "full true, intensity [1.00, 0.12]");
    EXPECT_EQ(marrowick::format_lights(lights_of({}, false)), "full false, intensity []");
    EXPECT_EQ(marrowick::format_lights(marrowick::fail("no entity for the handle")),
              "lights unread (no entity for the handle)");
}

TEST(LampPieces, TheRoomOfALamp) {
    const Vector3 lamp{10, 10, 0};
    // The first room is about 28 m from the lamp, the second about 3.6 m (3 across and 2 along).
    // Key 0x77 is matched in spite of the distance; 0x99 names no room here and falls back to the
    // near one.
    const std::vector<RoomPoint> rooms = {{{30, 30, 0}, 0x77}, {{13, 12, 0}, 0x55}};
    struct Case {
        uint32_t key;
        std::vector<RoomPoint> rooms;
        RoomMatch answer;
    };
    // The cases sit on both sides of the limits: 4 m away counts and 4.01 does not, 1.4 below the
    // lamp or 2.8 above it counts and a hundredth more does not. A match by position carries the
    // key 0, not the key of the room it found, and an empty answer means no match.
    const Case cases[] = {
        {0x77, rooms, {RoomMatch::Kind::ByRoomKey, 0x77}},
        {0x99, rooms, {RoomMatch::Kind::ByPosition, 0}},
        // A room key of 0 is placed by position only, even when a room has the key 0.
        {0, {{{30, 30, 0}, 0}, {{10, 14, 0}, 0x55}}, {RoomMatch::Kind::ByPosition, 0}},
        {0, {{{10, 14.01f, 0}, 0x55}}, {}},
        {0, {{{10, 10, -1.4f}, 0x55}}, {RoomMatch::Kind::ByPosition, 0}},
        {0, {{{10, 10, -1.41f}, 0x55}}, {}},
        {0, {{{10, 10, 2.8f}, 0x55}}, {RoomMatch::Kind::ByPosition, 0}},
        {0, {{{10, 10, 2.81f}, 0x55}}, {}},
        {0x77, {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(marrowick::match_lamp_room(lamp, c.key, c.rooms), c.answer)
            << c.key << " " << c.rooms.size();
    }
    // The key is padded to eight hexadecimal digits.
    EXPECT_EQ(marrowick::format_room_match({RoomMatch::Kind::ByRoomKey, 0x3a}),
              "of room key 0000003a");
    EXPECT_EQ(marrowick::format_room_match({RoomMatch::Kind::ByPosition, 0}),
              "within 4 m of it, its room holding none");
}

// ---- In the game double's world --------------------------------------------------------------

class LampsInTheWorld : public testing_support::WorldTest {
protected:
    LampsInTheWorld() {
        world.install_lamp_lights(*game.image, game.game->props, game.game->lights);
        // Shapes are filed under the lower 32 bits of the model. The box stands on the lamp's
        // position and is 0.6 high; the line heights in the search test follow from it.
        world.models.shapes[static_cast<uint32_t>(kDeskLamp)] = {{-0.2f, -0.2f, 0},
                                                                 {0.2f, 0.2f, 0.6f}};
    }
    sim::Entity& add_lamp(sim::Vector3 at, std::vector<float> lights, bool full = true) {
        sim::Entity entity;
        entity.type = sim::kObjectType;
        entity.model = kDeskLamp;
        entity.model_hash = kDeskLamp;
        entity.position = {at.x, at.y, at.z};
        // The lights go to the entity in the world, not to the local one it was made from. Tests
        // hold several of the returned references while adding more lamps, so the store must not
        // move its entities.
        sim::Entity& added = world.entities.add(entity);
        world.lamps.give_lights(added, full, std::move(lights));
        return added;
    }
    // Reads inside a script tick and turns lights and errors alike into text.
    std::string read(EntityHandle entity) {
        std::string text;
        run([&] { text = marrowick::format_lights(marrowick::read_lamp_lights(base(), entity)); });
        return text;
    }
    uint64_t base() const { return game.image->address(); }
};

EntityHandle handle_of(const sim::Entity& entity) {
    return {entity.handle.index, entity.handle.tag};
}

TEST_F(LampsInTheWorld, TheLightsAreReadThroughTheGamesRoutines) {
    // Sixteen lights are the most that a reading takes; seventeen make it an error and are not cut
    // down to sixteen.
    sim::Entity& sixteen = add_lamp({1, 1, 1}, std::vector<float>(16, 0.75f), false);
    sim::Entity& seventeen = add_lamp({2, 1, 1}, std::vector<float>(17, 1.0f));
    sim::Entity& two = add_lamp({3, 1, 1}, {2.5f, 0});
    sim::Entity& without = add_lamp({4, 1, 1}, {1});
    // A missing record reads as a lamp with no lights, while a list that cannot be read, as below,
    // is an error.
    without.lights->record = false;
    sim::Entity& unreadable = add_lamp({5, 1, 1}, {1});
    unreadable.lights->list_unreadable = true;

    EXPECT_EQ(read(handle_of(two)), "full true, intensity [2.50, 0.00]");
    EXPECT_EQ(read(handle_of(sixteen)),
              "full false, intensity [0.75, 0.75, 0.75, 0.75, 0.75, 0.75, 0.75, 0.75, 0.75, "
              "0.75, 0.75, 0.75, 0.75, 0.75, 0.75, 0.75]");
    EXPECT_EQ(read(handle_of(seventeen)), "lights unread (17 lights, more than a lamp has)");
    EXPECT_EQ(read(handle_of(without)), "full true, intensity []");
    EXPECT_EQ(read(handle_of(unreadable)), "lights unread (its lights cannot be read)");
    EXPECT_EQ(read({0x7777, 1}), "lights unread (no entity for the handle)");

    // The game's state as it changes: the mod reads it afresh each time.
    two.lights->full = false;
    two.lights->intensities = {0.5f, 0.25f};
    EXPECT_EQ(read(handle_of(two)), "full false, intensity [0.50, 0.25]");

    // Outside the script tick nothing is read at all.
    auto outside = marrowick::read_lamp_lights(base(), handle_of(two));
    // The same handle was read without trouble just above, so the refusal comes from calling
    // outside run() alone.
    ASSERT_FALSE(outside);
    EXPECT_EQ(outside.error(), "lights read outside the script tick");
}

TEST_F(LampsInTheWorld, CodeThatDiffersIsNotCalled) {
    // The lamp itself is in order. One flipped byte in the fifth piece of the light code is enough
    // for the reading to stop and name that piece's offset.
    sim::Entity& lamp = add_lamp({1, 1, 1}, {1});
    *game.image->at(sim::kLightCode[4].offset + 3) ^= 0xFF;
    // "lights unread" stands twice because the error has these words itself and format_lights puts
    // them in front of any error.
    EXPECT_EQ(read(handle_of(lamp)),
              fmt::format("lights unread (lights unread, the code at {:x} differs)",
                          sim::kLightCode[4].offset));
}

TEST_F(LampsInTheWorld, AnEntityAgainstALampsSpot) {
    sim::Entity& lamp = add_lamp({10, 20, 3}, {1});
    // 0.05 off the lamp along y, which is too far; the second check is 0.03 off and is answered
    // with the distance.
    const Vector3 spot{10, 20.05f, 3};
    std::vector<std::string> answers;
    // The answer has three forms: an error, the distance when the entity fits, or a text with the
    // reason when it does not.
    auto check = [&](EntityHandle entity, uint64_t model, Vector3 saved) {
        run([&] {
            auto answer = marrowick::check_lamp_entity(entity, model, saved);
            if (!answer) {
                answers.push_back("error: " + answer.error());
            } else if (const float* distance = std::get_if<float>(&*answer)) {
                answers.push_back(fmt::format("{:.3f}", *distance));
            } else {
                answers.push_back(std::get<std::string>(*answer));
            }
        });
    };
    check(handle_of(lamp), kDeskLamp, spot);
    check(handle_of(lamp), kDeskLamp, {10, 20.03f, 3});
    // The reason names the model the entity has, not the one asked for.
    check(handle_of(lamp), kDeskLamp + 1, {10, 20, 3});
    check({}, kDeskLamp, spot);
    // The handle stays the same, but an entity that is gone is answered like an empty handle.
    lamp.present = false;
    check(handle_of(lamp), kDeskLamp, spot);
    EXPECT_THAT(answers,
                ::testing::ElementsAre("one 0.05 m off", "0.030",
                                       fmt::format("model {:016x}", kDeskLamp), "none", "none"));
}

TEST_F(LampsInTheWorld, ALampIsFoundByItsModelOrByALineThroughItsBox) {
    const EntityHandle player = world.entities.player_handle();
    std::vector<std::string> answers;
    auto find = [&](Vector3 saved, float heading) {
        run([&] {
            // Gives an error, or the entity and the way it was found, or notes on what every try
            // met.
            auto found =
                marrowick::find_lamp_entity(kDeskLamp, saved, heading, {player.index, player.tag});
            if (!found) {
                answers.push_back("error: " + found.error());
            } else if (const auto* entity = std::get_if<marrowick::LampFoundEntity>(&*found)) {
                answers.push_back(fmt::format("{:x} by {}", entity->entity.index, entity->how));
            } else {
                answers.push_back(std::get<marrowick::LampNotFound>(*found).notes);
            }
        });
    };
    // Just under the lamps' foot at 1 and above the end of the line down at 0.88. A line that
    // misses the lamp therefore ends on the ground, which the notes report as z 0.90.
    world.probes.ground_z = 0.9f;
    sim::Entity& by_model = add_lamp({10, 10, 1}, {1});
    find({10, 10, 1}, 0);
    // Not an object the model probe finds: the line down meets it.
    sim::Entity& in_line = add_lamp({20, 10, 1}, {1});
    // As it is no longer an object the search by model passes it over, but its box still stands in
    // the way of a line.
    in_line.type = sim::kPedType;
    find({20, 10, 1}, 0);
    // A shelf over the lamp's top: the line down meets the shelf first, the line up the lamp.
    sim::Entity& hung = add_lamp({30, 10, 1}, {1});
    hung.type = sim::kPedType;
    sim::Entity shelf;
    shelf.type = sim::kObjectType;
    shelf.model = 0x5E1F;
    // The shelf fills 1.65 to 1.67, between the lamp's top at 1.6 and the start of the line down
    // at 1.72.
    shelf.position = {30, 10, 1.65f};
    world.models.shapes[0x5E1F] = {{-1, -1, 0}, {1, 1, 0.02f}};
    world.entities.add(shelf);
    find({30, 10, 1}, 0);
    // Nothing there: every try says what it met.
    find({40, 10, 1}, 90);
    // Without a box there are no heights to draw the lines from, so the search ends after the try
    // by model and sends no probe.
    world.models.shapes.erase(static_cast<uint32_t>(kDeskLamp));
    find({40, 10, 1}, 0);
    EXPECT_THAT(answers,
                ::testing::ElementsAre(
                    fmt::format("{:x} by its model", by_model.handle.index),
                    fmt::format("{:x} by a line down", in_line.handle.index),
                    fmt::format("{:x} by a line up", hung.handle.index),
                    "by model none, a line down meets no entity at z 0.90, a line up meets nothing",
                    "by model none, no box for its model"));
    ASSERT_GE(world.probes.probes.size(), 2u);
    // The last search sent no probes, so the last two records belong to the one before it at (40,
    // 10, 1): the line down first, then the line up.
    const sim::ProbeRecord& down = world.probes.probes[world.probes.probes.size() - 2];
    const sim::ProbeRecord& up = world.probes.probes.back();
    // For a foot at 1 and a height of 0.6 the line down runs from 0.12 over the top to 0.12 under
    // the foot. The line up starts 0.6 under the foot, below the ground, and ends where the line
    // down began.
    EXPECT_FLOAT_EQ(down.start.z, 1.72f);
    EXPECT_FLOAT_EQ(down.end.z, 0.88f);
    EXPECT_FLOAT_EQ(up.start.z, 0.4f);
    EXPECT_FLOAT_EQ(up.end.z, 1.72f);
    EXPECT_EQ(down.option, 7u);
    // The player is left out of the probe, so standing in the line does not hide the lamp.
    EXPECT_EQ(down.left_out.index, player.index);
}

TEST_F(LampsInTheWorld, TheMiddleOfALampsBoxTurnsWithItsHeading) {
    // The box's middle is (1, 0.5, 1.5) from the piece's position. Unturned it gives 11, 20.5 and
    // 31.5; a heading of 90 turns (1, 0.5) into (-0.5, 1), which gives 9.5 and 21 with the height
    // unchanged.
    world.models.shapes[0xB0C5] = {{0, 0, 0}, {2, 1, 3}};
    std::vector<std::string> answers;
    for (float heading : {0.0f, 90.0f}) {
        run([&] {
            auto middle = marrowick::find_lamp_box_middle(0xB0C5, {10, 20, 30}, heading);
            answers.push_back(middle && *middle ? fmt::format("{:.2f} {:.2f} {:.2f}", (*middle)->x,
                                                              (*middle)->y, (*middle)->z)
                                                : "none");
        });
    }
    run([&] {
        // A model without a shape is a successful answer with nothing in it, not an error, so both
        // levels are checked.
        auto middle = marrowick::find_lamp_box_middle(0xB0C6, {10, 20, 30}, 0);
        answers.push_back(middle && !*middle ? "no box" : "a box");
    });
    EXPECT_THAT(answers, ::testing::ElementsAre("11.00 20.50 31.50", "9.50 21.00 31.50", "no box"));
}

}  // namespace
