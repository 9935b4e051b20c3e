// The lamp survey in the game double's world: the four sources in their order with one entity
// listed once, the verdicts of the built pieces and the summary of a place, the lookups' budget
// and their repeats, the report's caps, and what the switches work.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "home/browser/design_catalogue.hpp"
#include "lamps/lamps_state.hpp"
#include "lamps/lamps_tick.hpp"
#include "lib/game_image.hpp"
#include "placing/placed_objects.hpp"
#include "support/unit/lamps_world.hpp"
#include "support/unit/making_world.hpp"

namespace {

using marrowick::LampPlace;
using marrowick::LampsState;
using marrowick::PieceVerdict;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Kind = PieceVerdict::Kind;

// A model's fate in these tests comes from the box, object and lights that each test gives it, not
// from its number. A model without a box or an object is left so on purpose, to reach one certain
// verdict.
constexpr uint64_t kOne = 0xA1000001;      // a lamp of one light
constexpr uint64_t kThree = 0xA1000002;    // of three lights
constexpr uint64_t kDark = 0xA1000003;     // no lights
constexpr uint64_t kMissing = 0xA1000004;  // a box of exactly 2.5 m, nowhere in the world
constexpr uint64_t kLarge = 0xA1000005;    // 2.51 m
constexpr uint64_t kSwitch = 0xA1000006;
constexpr uint64_t kBoxless = 0xA1000007;
// This model gets no box, yet its verdict names it as furniture and does not say "no box". The
// known furniture models are therefore sorted out before the box is asked for.
constexpr uint64_t kFurnitureLamp = 0x09a0d144a0f5e9c6;
constexpr uint64_t kTableLamp = 0xA1000008;  // labelled "Table lamp" in the catalogue
constexpr uint32_t kSwitchName = 0x13f93b2b;
constexpr uint32_t kSet = 0x5E7A0001;
constexpr uint32_t kRoom = 0x100;

// Runs single survey passes directly, without the tick around them, so that a test decides for
// each pass whether it is a timed one and can count the lookups it made.
class LampSurvey : public testing_support::LampsWorld {
protected:
    // The catalogue must be on disk before load_designs reads the folder. With this one row
    // kTableLamp counts as a catalogue design, which changes its label and how often it is looked
    // for.
    LampSurvey() {
        mods.write("designs.tsv",
                   fmt::format("# marrowick designs 1\n{:x}\tTable lamp\n", kTableLamp));
        marrowick::load_designs(mods.path());
    }
    // Built afresh from the same values for each pass, so repeated passes see an equal place and
    // go on with the same survey instead of starting a new one.
    LampPlace place() const {
        return {kHome,
                marrowick::ListingOwnership{marrowick::PropertySource::Home, kBoughtAt, kPrice},
                interior};
    }
    // One pass with the saved pieces that `saved` gives.
    std::string survey(bool timed = true) {
        std::string answer = "ok";
        run([&] {
            // The lock is taken inside the run and held for the whole pass, because survey_lamps
            // works on the shared state by reference.
            auto& record = marrowick::lamps_state();
            std::lock_guard lock(record.mutex);
            const marrowick::EntityHandle player{world.entities.player_handle().index,
                                                 world.entities.player_handle().tag};
            // The saved pieces come in through a function that the survey calls itself. An error
            // does not throw: it ends up as the returned text, so a test compares with "ok" and
            // sees the reason on failure.
            auto done =
                marrowick::survey_lamps(record.state, base(), player, place(), timed, saved_pieces);
            if (!done) answer = done.error();
        });
        return answer;
    }
    LampsState& state() { return marrowick::lamps_state().state; }
    std::vector<uint64_t> lamp_models() {
        std::vector<uint64_t> models;
        for (const marrowick::LampRecord& lamp : state().lamps)
            models.push_back(lamp.model);
        return models;
    }

    // Static because saved_pieces has no object to read from: it is handed to the survey as a
    // plain function.
    static inline std::vector<marrowick::LampEntry> saved;
    static std::vector<marrowick::LampEntry> saved_pieces(uint32_t, uint32_t,
                                                          const marrowick::ListingOwnership&) {
        return saved;
    }
    testing_support::TempDir mods;
};

// The game double and the code under test each have their own handle type, so the index and the
// tag are carried over one by one.
marrowick::EntityHandle handle_of(const sim::Entity& entity) {
    return {entity.handle.index, entity.handle.tag};
}

TEST_F(LampSurvey, TheSourcesInOrderTheVerdictsAndTheSummaryOfAPlace) {
    set_box(kOne, {-0.2f, -0.2f, 0}, {0.2f, 0.2f, 0.6f});
    set_box(kThree, {-0.2f, -0.2f, 0}, {0.2f, 0.2f, 0.6f});
    set_box(kDark, {-0.2f, -0.2f, 0}, {0.2f, 0.2f, 0.6f});
    // Exactly at the size limit along x, while kLarge below is one centimetre over it along z. The
    // pair fixes that 2.5 m is still looked up, and that the height counts as well as the width.
    set_box(kMissing, {0, 0, 0}, {2.5f, 1, 1});
    set_box(kLarge, {0, 0, 0}, {1, 1, 2.51f});
    set_box(kSwitch, {0, 0, 0}, {0.1f, 0.02f, 0.1f});
    add_piece(kOne, {1, 1, 0});
    add_piece(kThree, {3, 1, 0});
    add_piece(kDark, {5, 1, 0});
    add_piece(kMissing, {7, 1, 0});
    add_piece(kLarge, {9, 1, 0});
    add_piece(kSwitch, {2, 2, 1.2f}, kSwitchName);
    add_piece(kBoxless, {11, 1, 0});
    add_piece(kFurnitureLamp, {13, 1, 0});
    // Objects stand exactly where their pieces are. kMissing, kLarge, kBoxless and kFurnitureLamp
    // get none, so a lookup for kMissing comes back empty.
    add_object(kOne, {1, 1, 0}, kRoom, std::vector<float>{2.0f});
    add_object(kThree, {3, 1, 0}, kRoom, std::vector<float>{1, 1, 1});
    add_object(kDark, {5, 1, 0}, kRoom, std::vector<float>{});
    add_object(kSwitch, {2, 2, 1.2f}, kRoom, std::nullopt);
    // This lamp belongs to an entity set and has no built piece. It takes its place in the list
    // from the set alone.
    sim::Entity& set_lamp = add_object(kTableLamp, {0, 5, 0}, kRoom);
    lay_out({kSet});
    world.entity_sets[{interior, kSet}] = {set_lamp.handle};
    // The same entity again through a saved piece: listed once, under the sets.
    saved = {{kTableLamp, -1, handle_of(set_lamp)}};

    ASSERT_EQ(survey(), "ok");
    // The lamp of the set comes first, then the built lamps in the order of their pieces. Pieces
    // without lights, without an entity or passed over do not enter the list.
    EXPECT_THAT(lamp_models(), ElementsAre(kTableLamp, kOne, kThree));
    EXPECT_FALSE(state().lamps[0].is_built());
    EXPECT_EQ(state().lamps[1].found_by, "its model");
    EXPECT_EQ(state().lamps[1].room, kRoom);

    // The kind is printed as its number. Read against the summary below, 0 is a lamp, 1 an entity
    // that is no lamp, 2 a piece not looked for and 3 a piece not found. at() throws when there
    // are fewer verdicts than pieces.
    auto verdict = [&](size_t index) {
        const PieceVerdict& v = state().verdicts.at(index);
        return fmt::format("{} {}", static_cast<int>(v.kind), v.reason);
    };
    EXPECT_EQ(verdict(0), "0 1 light");
    EXPECT_EQ(verdict(1), "0 3 lights");
    EXPECT_EQ(verdict(2), "1 no lights");
    // Only the start of the reason is fixed, because the rest tells what a line cast down at that
    // spot met.
    EXPECT_THAT(verdict(3), ::testing::StartsWith("3 by model none, a line down meets"))
        << "a box of exactly 2.5 m is looked up";
    EXPECT_EQ(verdict(4), "2 bigger than a lamp");
    EXPECT_EQ(verdict(5), "1 a light switch");
    EXPECT_EQ(verdict(6), "2 no box");
    EXPECT_EQ(verdict(7), "2 furniture the prompts work");

    const std::string at_one = "[1.00, 1.00, 0.00]";
    const std::string at_three = "[3.00, 1.00, 0.00]";
    // Eight pieces were added, and the summary counts seven: 2 lamps, 1 without lights, 1 not
    // found and 3 not looked for. The switch is counted apart. "0 saved" shows that the saved
    // entry for the set's lamp was dropped as already listed.
    EXPECT_THAT(
        lamp_lines(),
        ElementsAre(
            fmt::format("lamps: 1a2b0001 room {:x}: 1 in sets, 0 placed, 0 saved in H; 7 built "
                        "pieces: 2 lamps (0 of them catalogue designs), 0 with lights left out, "
                        "1 without lights, 1 not found, 3 not looked for; 1 light switches",
                        interior),
            fmt::format("lamps:   built {:016x} at {}, room key 00000100, 1 lights, found by its "
                        "model: a lamp (1 light)",
                        kOne, at_one),
            fmt::format("lamps:   built {:016x} at {}, room key 00000100, 3 lights, found by its "
                        "model: a lamp (3 lights)",
                        kThree, at_three),
            fmt::format("lamps: switch {:016x} (name 13f93b2b) at [2.00, 2.00, 1.20]: room key "
                        "00000100, found by its model; sets the 2 built lamps of room key "
                        "00000100: {:016x} at {}, {:016x} at {}",
                        kSwitch, kOne, at_one, kThree, at_three)));

    // A settled place: a recheck for each built lamp, no lookup, no summary again.
    game.game->natives.clear_calls();
    // An untimed pass over the same place. The native calls were cleared just before, so the count
    // of zero belongs to this pass alone, and the list of lamps must come through unchanged.
    ASSERT_EQ(survey(false), "ok");
    EXPECT_EQ(calls_of(sim::native::kClosestObjectOfModel.hash), 0u);
    EXPECT_THAT(lamp_lines(), IsEmpty());
    EXPECT_THAT(lamp_models(), ElementsAre(kTableLamp, kOne, kThree));
}

TEST_F(LampSurvey, EightyLookupsTakeThreePassesAndTheSummaryFollowsTheThird) {
    set_box(kMissing, {0, 0, 0}, {0.3f, 0.3f, 0.3f});
    // The grid gives every piece its own spot: x runs from -5 to 4 and y from -5 to 2, one metre
    // apart.
    for (int i = 0; i < 80; ++i)
        add_piece(kMissing, {static_cast<float>(i % 10) - 5, static_cast<float>(i / 10) - 5, 0});
    lay_out();
    std::vector<size_t> lookups;
    std::vector<size_t> summaries;
    // Only the first tick moves the clock. The next passes run with no time gone by, since lookups
    // are still waiting; a survey of many pieces is thus spread over ticks, not over seconds.
    for (double seconds : {1.0, 0.0, 0.0, 0.0}) {
        game.game->natives.clear_calls();
        tick(seconds);
        lookups.push_back(calls_of(sim::native::kClosestObjectOfModel.hash));
        size_t count = 0;
        // The lines are taken out of the log tick by tick, so each count belongs to its own tick.
        // A summary logged too early would show up in the first or second place.
        for (const std::string& line : lamp_lines())
            count += line.find("80 built pieces") != std::string::npos ? 1 : 0;
        summaries.push_back(count);
    }
    // The budget is 32 lookups a pass: 80 = 32 + 32 + 16. The fourth tick has nothing left to look
    // up, and the summary waits for the third so that its counts are final.
    EXPECT_THAT(lookups, ElementsAre(32, 32, 16, 0));
    EXPECT_THAT(summaries, ElementsAre(0, 0, 1, 0));
}

TEST_F(LampSurvey, APieceNotFoundIsLookedForAgainOncePerTimedPass) {
    set_box(kMissing, {0, 0, 0}, {0.3f, 0.3f, 0.3f});
    // Both boxes are well under the size limit and neither model has an object in the world, so
    // every lookup of the two pieces fails.
    set_box(kTableLamp, {0, 0, 0}, {0.3f, 0.3f, 0.3f});
    add_piece(kMissing, {1, 1, 0});
    add_piece(kTableLamp, {3, 1, 0});
    lay_out();
    std::vector<size_t> lookups;
    // The first pass looks for both pieces. The third and fourth do so again, which uses up the
    // three tries of kMissing; the fifth and sixth look for the design alone. The untimed second
    // and seventh passes look for nothing, giving 2, 0, 2, 2, 1, 1, 0.
    for (bool timed : {true, false, true, true, true, true, false}) {
        game.game->natives.clear_calls();
        ASSERT_EQ(survey(timed), "ok");
        lookups.push_back(calls_of(sim::native::kClosestObjectOfModel.hash));
    }
    // Three lookups in all for a piece, up to 255 for a catalogue design.
    EXPECT_THAT(lookups, ElementsAre(2, 0, 2, 2, 1, 1, 0));
    // The tries are counted in the verdict itself: three timed passes for the plain piece, all
    // five for the design. Untimed passes do not use up a try.
    EXPECT_EQ(state().verdicts.at(0).lookups, 3);
    EXPECT_EQ(state().verdicts.at(1).lookups, 5);
}

TEST_F(LampSurvey, ThePiecesLinesOfTheReportAreCapped) {
    for (uint64_t i = 0; i < 100; ++i) {
        // Pieces stand two metres apart, from -10 to 8 on both axes, so none shares its spot with
        // another.
        const sim::Vector3 at{static_cast<float>(i % 10) * 2 - 10,
                              static_cast<float>(i / 10) * 2 - 10, 0};
        add_piece(kTableLamp, at);
        // The first 70 pieces get an object and the last 30 do not. Both groups are larger than
        // their cap in the report.
        if (i < 70) add_object(kTableLamp, at, kRoom);
    }
    set_box(kTableLamp, {0, 0, 0}, {0.3f, 0.3f, 0.3f});
    lay_out();
    ASSERT_EQ(survey(), "ok");
    // One hundred pieces do not fit into one pass of 32 lookups, so untimed passes follow until
    // nothing is pending. Only then is the report written.
    while (state().pending)
        ASSERT_EQ(survey(false), "ok");
    std::vector<std::string> lines = lamp_lines();
    size_t found = 0, missing = 0;
    std::vector<std::string> more;
    for (const std::string& line : lines) {
        if (line.find("a lamp (the catalogue's Table lamp)") != std::string::npos) ++found;
        if (line.find("no entity found") != std::string::npos) ++missing;
        if (line.starts_with("lamps:   and ")) more.push_back(line);
    }
    // The caps are 64 lines for lamps and 24 for pieces not found. The two remainders are 70 - 64
    // and 30 - 24, both 6, which is why the same closing line is expected twice.
    EXPECT_EQ(found, 64u);
    EXPECT_EQ(missing, 24u);
    EXPECT_THAT(more, ElementsAre("lamps:   and 6 more", "lamps:   and 6 more"));
    // The caps shorten the lists only; the summary still counts all 70 lamps.
    EXPECT_THAT(lines.front(),
                HasSubstr("100 built pieces: 70 lamps (70 of them catalogue designs)"));
}

TEST_F(LampSurvey, ASwitchInNoRoomWorksTheBuiltLampsNearIt) {
    set_box(kOne, {-0.2f, -0.2f, 0}, {0.2f, 0.2f, 0.6f});
    set_box(kSwitch, {0, 0, 0}, {0.1f, 0.02f, 0.1f});
    add_piece(kOne, {12, 12, 0});
    // Some 26 m from the switch, far outside the 4 m reach. It must be missing from the switch's
    // line although it is a lamp of the same model and room.
    add_piece(kOne, {30, 30, 0});
    add_piece(kSwitch, {12, 11, 1.2f}, kSwitchName);
    add_object(kOne, {12, 12, 0}, kRoom);
    add_object(kOne, {30, 30, 0}, kRoom);
    // The switch's object stands in room key 0, so no lamps can be picked by room and the distance
    // to the switch decides instead. The lamp at 12, 12 is about 1.6 m from it, the height of 1.2
    // m included.
    add_object(kSwitch, {12, 11, 1.2f}, 0, std::nullopt);
    lay_out();
    ASSERT_EQ(survey(), "ok");
    // Taken into a variable because reading the lines also uses them up; the check for emptiness
    // has to come before back().
    const std::vector<std::string> lines = lamp_lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(),
              fmt::format("lamps: switch {:016x} (name 13f93b2b) at [12.00, 11.00, 1.20]: room key "
                          "not known (found by its model in no room); unless the player's room at "
                          "it holds lamps, sets the 1 built lamps within 4 m of it, its room "
                          "holding none: {:016x} at [12.00, 12.00, 0.00]",
                          kSwitch, kOne));
    // The player 1 m from the switch: it is reported once, with the player's room.
    run([&] {
        auto& record = marrowick::lamps_state();
        std::lock_guard lock(record.mutex);
        const marrowick::EntityHandle player{world.entities.player_handle().index,
                                             world.entities.player_handle().tag};
        // Two calls in a row, and both answer true, yet the expectation below allows a single
        // line: a switch already reported is not logged again.
        EXPECT_TRUE(marrowick::report_near_switches(record.state, player));
        EXPECT_TRUE(marrowick::report_near_switches(record.state, player));
    });
    // The box middle is the switch's position plus half its box: 12 + 0.05, 11 + 0.01 and 1.2 +
    // 0.05.
    EXPECT_THAT(lamp_lines(),
                ElementsAre(fmt::format(
                    "lamps: switch {:016x} (name 13f93b2b) at [12.00, 11.00, 1.20], box middle "
                    "[12.05, 11.01, 1.25], 1.0 m from the player standing in room key 00000000: "
                    "sets the 1 built lamps within 4 m of it, its room holding none, all dark",
                    kSwitch)));
}

// ---- The presets' objects among the sources ----------------------------------------------------

class PlacedLamps : public testing_support::MakingTest {
protected:
    // The same key, in hex, stands in the prefix that summaries() looks for; the two have to
    // change together.
    static constexpr uint32_t kHome = 0x1a2b0001;

    // The room's box reaches from -10 to 10 on each axis, so a lamp placed at 1, 1, 0 lies in
    // kRoom. The game image and the lamp lights are set up before a test places anything.
    PlacedLamps() {
        marrowick::preset_objects_game_image().set(base());
        world.install_lamp_lights(*game.image, game.game->props, game.game->lights);
        world.entities.rooms.push_back({{-10, -10, -10}, {10, 10, 10}, kRoom});
        mods.write("designs.tsv",
                   fmt::format("# marrowick designs 1\n{:x}\tTable lamp\n", kTableLamp));
        marrowick::load_designs(mods.path());
    }
    // A lamp that a look adds, made by the game and settled in its room, with its lights.
    sim::Entity& placed_lamp(marrowick::Vector3 at) {
        const marrowick::PieceChange add{marrowick::PieceAdd{0, 0}, kTableLamp, 0, at};
        const std::vector<marrowick::PieceChange> changes{add};
        in_tick([&] { EXPECT_TRUE(marrowick::sync_preset_objects(kHome, changes)); });
        // Making the object takes several frames, and settling it takes further placing ticks with
        // the clock moved on. The check for Settled below proves that the waiting was long enough.
        frames(6);
        for (int i = 0; i < 2; ++i) {
            clock.advance(std::chrono::milliseconds(300));
            in_tick(marrowick::placing_tick);
        }
        // back() is the object added last, so the helper has to look right after adding. The
        // lights are given only afterwards, once the entity exists.
        const marrowick::PlacedObject object = marrowick::copy_placed_objects().back();
        EXPECT_EQ(object.state, marrowick::PlacingStage::Settled);
        sim::Entity& entity = *world.entities.find(*object.entity);
        world.lamps.give_lights(entity, false, {1.0f});
        return entity;
    }
    // An empty player handle is passed, since these tests look at the sources alone. The lambda
    // captures nothing and can still return the entries because they are kept in a static member.
    std::string survey(uint32_t interior, std::vector<marrowick::LampEntry> saved_entries) {
        saved = std::move(saved_entries);
        std::string answer = "ok";
        in_tick([&] {
            auto& record = marrowick::lamps_state();
            std::lock_guard lock(record.mutex);
            const LampPlace place{
                kHome, marrowick::ListingOwnership{marrowick::PropertySource::Home, 1767225600, 5},
                interior};
            auto done = marrowick::survey_lamps(
                record.state, base(), {}, place, true,
                [](uint32_t, uint32_t, const marrowick::ListingOwnership&) { return saved; });
            if (!done) answer = done.error();
        });
        return answer;
    }
    std::vector<std::string> summaries() const {
        std::vector<std::string> lines;
        for (const std::string& line : game.host.log_texts()) {
            // The prefix "lamps: 1a2b0001 room " is 21 characters long, so what remains starts
            // with the interior in hex. The log is read whole each time, so the summaries of
            // several surveys pile up in their order.
            if (line.starts_with("lamps: 1a2b0001 room ")) lines.push_back(line.substr(21));
        }
        return lines;
    }

    static inline std::vector<marrowick::LampEntry> saved;
    testing_support::TempDir mods;
};

TEST_F(PlacedLamps, APresetsObjectIsALampOfItsInteriorAndAnEntityIsListedOnce) {
    sim::Entity& lamp = placed_lamp({1, 1, 0});
    const marrowick::EntityHandle handle{lamp.handle.index, lamp.handle.tag};
    sim::PoolInterior pool;
    const uint32_t first = game.game->interiors.add(pool);
    // Only the second interior is added with the set defined and active, so the set can bring the
    // lamp in there and not in the first.
    pool.defined = {{kSet, 0}};
    pool.active = {kSet};
    const uint32_t second = game.game->interiors.add(pool);
    world.entity_sets[{second, kSet}] = {lamp.handle};

    // Moving the entity between interiors is the only change to it between the surveys. In the
    // first it counts as placed, and the saved entry with the same handle adds nothing.
    lamp.interior = first;
    ASSERT_EQ(survey(first, {{kTableLamp, -1, handle}}), "ok");
    // In a set of the second interior too: listed under the set; in another interior: not
    // its lamp.
    lamp.interior = second;
    ASSERT_EQ(survey(second, {{kTableLamp, -1, handle}}), "ok");
    // The lamp is still in the second interior, so the first now lists nothing, although the
    // preset's object still exists.
    ASSERT_EQ(survey(first, {}), "ok");
    // Read in turn: 1 placed, then 1 in sets, then none. No summary counts the lamp twice, and the
    // set wins over the placed object, which wins over the saved piece.
    EXPECT_THAT(summaries(),
                ElementsAre(fmt::format("{:x}: 0 in sets, 1 placed, 0 saved in H; 0 built pieces: "
                                        "0 lamps (0 of them catalogue designs), 0 with lights "
                                        "left out, 0 without lights, 0 not found, 0 not looked "
                                        "for; 0 light switches",
                                        first),
                            fmt::format("{:x}: 1 in sets, 0 placed, 0 saved in H; 0 built pieces: "
                                        "0 lamps (0 of them catalogue designs), 0 with lights "
                                        "left out, 0 without lights, 0 not found, 0 not looked "
                                        "for; 0 light switches",
                                        second),
                            fmt::format("{:x}: 0 in sets, 0 placed, 0 saved in H; 0 built pieces: "
                                        "0 lamps (0 of them catalogue designs), 0 with lights "
                                        "left out, 0 without lights, 0 not found, 0 not looked "
                                        "for; 0 light switches",
                                        first)));
}

}  // namespace
