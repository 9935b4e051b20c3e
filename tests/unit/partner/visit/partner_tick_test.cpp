// The visiting partner in Home (room 7 round the room point 10, 40): the player plays the first
// protagonist, the partner (the second, a ped of the story script) stands beside him, the
// guest chairs that the owner placed stand north of them, facing south, and the partner file
// chooses Home.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "home/home_state.hpp"
#include "home/place/place_queries.hpp"
#include "layouts/home_registry.hpp"
#include "lib/watched_files.hpp"
#include "natives/native_table.hpp"
#include "natives/story_characters.hpp"
#include "owned/owned_keys.hpp"
#include "partner/partner_file.hpp"
#include "partner/visit/partner_tick.hpp"
#include "support/unit/home_state_world.hpp"
#include "wyndrel/script_hook.hpp"

namespace {

using marrowick::HomeState;
using marrowick::LayoutRow;
using marrowick::Pose;
using marrowick::Vector3;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr uint64_t kChair = marrowick::kGuestChairModel;
constexpr std::string_view kChosenHome = "# marrowick partner 1\n1a2b0001\t1767225600\t385000\n";

class PartnerTick : public testing_support::HomeStateTest {
public:
    void SetUp() override {
        start();
        stand_at(kPlayerAt);
        for (int i = 0; i < 4; ++i)
            tick(1);
        in_tick([&] { script_id = marrowick::script_thread_id(); });
        ASSERT_NE(script_id, 0u);
        world.inventories.played = marrowick::kFirstProtagonist;
        world.inventories.partner = marrowick::kSecondProtagonist;
        world.entities.player().group = cells_of(character(marrowick::kFirstProtagonist));
        sim::Entity ped;
        ped.position = {kPartnerAt.x, kPartnerAt.y, kPartnerAt.z};
        ped.interior = interior;
        ped.script_entity = script_id;
        ped.population = 8;
        const sim::EntityHandle story = character(marrowick::kSecondProtagonist);
        world.entities.find(story)->story_script = std::array<uint32_t, 2>{script_id, 15};
        world.entities.script_word_hashes.push_back({script_id, 0x5b5eeffe});
        ped.group = cells_of(story);
        story_handle = story;
        partner = world.entities.add(ped).handle;
        world.entities.player_group = cells_of(partner);
        choose(kChosenHome);
        marrowick::init_partner(base());
    }
    void TearDown() override { marrowick::reset_partner_state(); }

    static std::array<uint64_t, 2> cells_of(const sim::EntityHandle& handle) {
        return {handle.index, handle.tag};
    }
    // A persistent character's entity, of no kind that the ped list gives.
    sim::EntityHandle character(uint32_t id) {
        sim::Entity entity;
        entity.type = 9;
        entity.character_id = id;
        entity.present = false;
        return world.entities.add(entity).handle;
    }
    void choose(std::string_view text) {
        save.write(std::string(marrowick::kPartnerFileName), std::string(text));
        marrowick::partner_preference_file().look();
    }
    // A guest chair placed by the owner, `ahead` metres north of the partner, facing south.
    sim::EntityHandle place_chair(float ahead, float east = 0, float heading = 0) {
        const Vector3 at{kPartnerAt.x + east, kPartnerAt.y + ahead, 0};
        sim::Entity chair;
        chair.type = sim::kObjectType;
        chair.model = kChair;
        chair.position = {at.x, at.y, at.z};
        chair.heading = heading * 0.017453292f;
        chair.interior = interior;
        const sim::EntityHandle handle = world.entities.add(chair).handle;
        LayoutRow row;
        row.key.instance_id = ++chairs;
        row.key.model = kChair;
        row.key.room_point = kRoom;
        row.key.position = at;
        row.target = Pose{at, heading};
        rows.push_back(row);
        marrowick::HomeLayout layout;
        layout.key = kHome;
        layout.receipt_time = kBoughtAt;
        layout.rows = rows;
        marrowick::put_home_registry_layout(layout);
        marrowick::Result<marrowick::HomeVisit> visit = marrowick::fail("not run");
        in_tick([&] { visit = marrowick::require_owned_property_here(base(), interior); });
        EXPECT_TRUE(visit) << visit.error();
        EXPECT_TRUE(marrowick::with_home_state([&](HomeState& state) {
            state.visit = *visit;
            state.world.anchor = kRoom;
            state.layout.rows.push_back(row);
            marrowick::LivePiece live;
            live.entity = marrowick::EntityHandle{handle.index, handle.tag};
            live.key = row.key;
            live.pose = Pose{at, heading};
            state.world.live_pieces.push_back(live);
            state.world.replay_logged = true;
            state.world.replay_confirmed = static_cast<uint32_t>(rows.size());
            state.world.replay_total = static_cast<uint32_t>(rows.size());
        }));
        return handle;
    }
    // Partner ticks every half second for the seconds.
    void wait(double seconds, double step = 0.5) {
        for (double passed = 0; passed + 1e-9 < seconds; passed += step) {
            clock.advance(marrowick::seconds_f(step));
            in_tick(marrowick::partner_tick);
        }
    }
    std::vector<std::string> partner_lines() const {
        std::vector<std::string> lines;
        for (const std::string& line : game.host.log_texts()) {
            if (line.starts_with("partner: ")) lines.push_back(line);
        }
        return lines;
    }
    size_t walks() const { return world.entities.chair_walks.size(); }
    sim::Entity& partner_ped() { return *world.entities.find(partner); }
    // The partner's persistent character.
    sim::Entity& story() { return *world.entities.find(story_handle); }
    // A standing ped that the partner must keep clear of.
    void stand_ped(Vector3 at) {
        sim::Entity ped;
        ped.position = {at.x, at.y, at.z};
        ped.interior = interior;
        world.entities.add(ped);
    }

    static constexpr Vector3 kPartnerAt{6.5, 37, 1};
    static constexpr Vector3 kPlayerAt{5.5, 36.5, 1};
    sim::EntityHandle partner;
    sim::EntityHandle story_handle;
    uint32_t script_id = 0;
    uint64_t chairs = 0;
    std::vector<LayoutRow> rows;
};

TEST_F(PartnerTick, ThePairStandsStillEightSecondsAndThePartnerWalksToTheChairOnce) {
    const sim::EntityHandle chair = place_chair(2);
    // The first tick sees the pair; 8 s later it has stood still long enough.
    wait(8);
    EXPECT_EQ(walks(), 0u);
    wait(0.5);
    ASSERT_EQ(walks(), 1u);
    const auto& walk = world.entities.chair_walks[0];
    EXPECT_EQ(walk.ped, partner);
    EXPECT_EQ(walk.seat, (sim::Vector3{6.5, 39, 0.47f}));
    EXPECT_FLOAT_EQ(walk.facing, 3.1415927f);
    EXPECT_THAT(walk.values, ElementsAre(3600, 0, 0, 0, 0xBF800000, 0));
    EXPECT_THAT(partner_lines(),
                ElementsAre(fmt::format("partner: one walking request at 1a2b0001, saved chair {}, "
                                        "target [6.5, 39.0, 0.47]",
                                        chair.index)));

    // The partner sits; staying in the home makes no second visit, even when the chair is left.
    wait(5);
    partner_ped().chair_task = false;
    partner_ped().position = {kPartnerAt.x, kPartnerAt.y, kPartnerAt.z};
    wait(0.5);
    EXPECT_EQ(partner_lines().back(), "partner: chair released");
    wait(20);
    EXPECT_EQ(walks(), 1u);
}

TEST_F(PartnerTick, TheTickRunsEveryHalfSecondAndALateTickStartsTheWaitAfresh) {
    place_chair(2);
    wait(1);
    game.game->natives.clear_calls();
    wait(0.25, 0.25);
    EXPECT_THAT(game.game->natives.calls_of(sim::native::kPartnerAvailable.hash), IsEmpty());
    wait(0.25, 0.25);
    EXPECT_EQ(game.game->natives.calls_of(sim::native::kPartnerAvailable.hash).size(), 1u);
    // Still for 7 s, then a tick 1.5 s after its due time: the wait starts there.
    wait(6);
    wait(2, 2);
    EXPECT_EQ(walks(), 0u);
    wait(7.5);
    EXPECT_EQ(walks(), 0u);
    wait(0.5);
    EXPECT_EQ(walks(), 1u);
}

TEST_F(PartnerTick, AMoveBeyondTheStillDistancesStartsTheWaitAfresh) {
    struct Case {
        bool player;
        float moved;
        bool restarts;
    };
    for (const Case& c : {Case{true, 0.36f, true}, Case{false, 0.41f, true},
                          Case{true, 0.3f, false}, Case{false, 0.35f, false}}) {
        SCOPED_TRACE(fmt::format("{} moved {}", c.player ? "player" : "partner", c.moved));
        marrowick::reset_partner_state();
        marrowick::init_partner(base());
        world.entities.chair_walks.clear();
        if (chairs == 0) place_chair(2);
        world.entities.player().position = {kPlayerAt.x, kPlayerAt.y, kPlayerAt.z};
        partner_ped().position = {kPartnerAt.x, kPartnerAt.y, kPartnerAt.z};
        partner_ped().chair_task = false;
        wait(4);
        sim::Entity& moved = c.player ? world.entities.player() : partner_ped();
        moved.position.x -= c.moved;
        wait(4.5);
        EXPECT_EQ(walks(), c.restarts ? 0u : 1u);
        wait(4);
        EXPECT_EQ(walks(), 1u);
    }
}

TEST_F(PartnerTick, AwayFiveSecondsAllowsNoNewVisitAndSixSecondsDo) {
    place_chair(2);
    wait(8.5);
    ASSERT_EQ(walks(), 1u);
    for (const double away : {5.0, 6.0}) {
        SCOPED_TRACE(away);
        // Outdoors on the lot: the first tick sees the player away, then the seconds pass.
        stand_at({15, 15, 1});
        frames(2);
        wait(0.5 + away);
        stand_at(kPlayerAt);
        frames(2);
        partner_ped().chair_task = false;
        partner_ped().position = {kPartnerAt.x, kPartnerAt.y, kPartnerAt.z};
        wait(10);
    }
    EXPECT_EQ(walks(), 2u);
    const std::vector<std::string> lines = partner_lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "partner: chair released"), 1)
        << "released once the player left";
}

TEST_F(PartnerTick, AChairIsACandidateFromPointNineToFourMetresFromThePartner) {
    std::vector<sim::EntityHandle> earlier;
    for (const auto& [ahead, candidate] :
         {std::pair{0.85f, false}, {4.1f, false}, {0.9f, true}, {4.0f, true}}) {
        SCOPED_TRACE(ahead);
        rows.clear();
        chairs = 0;
        EXPECT_TRUE(marrowick::with_home_state([](HomeState& state) {
            state.layout.rows.clear();
            state.world.live_pieces.clear();
        }));
        marrowick::reset_partner_state();
        marrowick::init_partner(base());
        world.entities.chair_walks.clear();
        partner_ped().position = {kPartnerAt.x, kPartnerAt.y, kPartnerAt.z};
        partner_ped().chair_task = false;
        // The chairs of the cases before are taken out of the world.
        for (const sim::EntityHandle& before : earlier)
            world.entities.find(before)->solid = false;
        earlier.push_back(place_chair(ahead));
        wait(8.5);
        EXPECT_EQ(walks(), candidate ? 1u : 0u);
    }
}

TEST_F(PartnerTick, OnlyTheFourNearestChairsAreTriedAndABlockedFrontIsPassedOver) {
    // Five chairs, the four nearest each with a ped standing at it.
    // Their order from the partner: the second, the first, then the third to the fifth.
    for (int i = 0; i < 5; ++i)
        place_chair(1.5f + 0.2f * i, 0.9f * i - 1);
    for (int i = 0; i < 4; ++i)
        stand_ped({kPartnerAt.x + 0.9f * i - 1, kPartnerAt.y + 1.0f + 0.2f * i, 1});
    wait(9);
    EXPECT_EQ(walks(), 0u) << "the fifth is free but not tried";
}

TEST_F(PartnerTick, AChairWhoseFrontIsBlockedByATableIsSkippedForTheNextNearest) {
    place_chair(2);
    const sim::EntityHandle second = place_chair(2.5f, 2);
    // A table between the partner and the nearest chair's front point.
    sim::Entity table;
    table.type = sim::kObjectType;
    table.model = kTable;
    table.position = {kPartnerAt.x - 0.3f, kPartnerAt.y + 0.6f, 0};
    world.entities.add(table);
    wait(8.5);
    ASSERT_EQ(walks(), 1u);
    EXPECT_EQ(world.entities.chair_walks[0].seat, (sim::Vector3{8.5, 39.5f, 0.47f}));
    EXPECT_THAT(partner_lines().back(), testing::HasSubstr(fmt::format("chair {},", second.index)));
}

TEST_F(PartnerTick, NoFileKeepsTheVisitsOffWithoutAskingTheGame) {
    ::unlink(save.file(std::string(marrowick::kPartnerFileName)).c_str());
    marrowick::partner_preference_file().look();
    place_chair(2);
    game.game->natives.clear_calls();
    wait(10);
    // The game's own scripts ask for the player's ped at every frame; nothing else is asked.
    for (const sim::NativeCallRecord& call : game.game->natives.calls())
        EXPECT_EQ(call.hash, sim::native::kPlayerPed.hash) << std::hex << call.hash;
    EXPECT_THAT(partner_lines(), IsEmpty());
}

TEST_F(PartnerTick, ADamagedFileTurnsVisitsOffUntilTheCompanionPageWritesAgain) {
    place_chair(2);
    choose("# marrowick partner 1\nsomewhere\n");
    wait(10);
    EXPECT_EQ(walks(), 0u);
    EXPECT_THAT(partner_lines(), ElementsAre("partner: visits off (damaged visit preference)"));
    choose(kChosenHome);
    marrowick::raise_partner_changed();
    wait(8.5);
    EXPECT_EQ(walks(), 1u);
}

// The saved-home check and the receipt's check both answer from the kept read of the owned
// file, so a home bought again after the choice is refused by the first ("another home"): the
// second raises the flag only when the receipt changes between the two in one tick.
TEST_F(PartnerTick, AStaleReceiptSendsNoRequest) {
    place_chair(2);
    // The owned file as the program last wrote it holds another purchase of Home.
    marrowick::note_owned_file_written(save.file("marrowick-owned.tsv"),
                                       "# marrowick owned 1: time, key, price, name\n"
                                       "1767229999\t1a2b0001\t385000\tHome\n");
    wait(8.5);
    EXPECT_EQ(walks(), 0u);
    marrowick::forget_owned_keys();
}

// A build whose walking native takes other cells: the request fails in the library.
class PartnerTickWithABrokenWalk : public PartnerTick {
protected:
    void SetUp() override {
        game.game->natives.add(sim::native::kPedIdleAction.hash, "broken", 9, 0,
                               [](sim::NativeContext&) {});
        PartnerTick::SetUp();
    }
};

TEST_F(PartnerTickWithABrokenWalk, AFailedWalkingRequestIsLoggedAndReleasedByTheWatch) {
    place_chair(2);
    wait(8.5);
    EXPECT_THAT(partner_lines(),
                ElementsAre(testing::StartsWith("partner: one walking request at 1a2b0001"),
                            "partner: chair request failed (broken takes 9 argument cells and "
                            "gives 0, not 12 and 0)"));
    // The partner never sat: from 3 s after the request the chair is released.
    wait(2.5);
    EXPECT_EQ(partner_lines().size(), 2u);
    wait(0.5);
    EXPECT_EQ(partner_lines().back(), "partner: chair released");
}

// Each change leaves the pair as it was but for one thing; none of them sends the partner.
TEST_F(PartnerTick, NoVisitUnlessBothProtagonistsStandIdleTogetherForTheStory) {
    place_chair(2);
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const std::vector<Case> cases{
        {"another character pair", [this] { world.inventories.partner = 0x1234; }},
        {"the partner plays the first protagonist's character too",
         [this] { partner_ped().group = world.entities.player().group; }},
        {"the story script in another state",
         [this] {
             story().story_script = std::array<uint32_t, 2>{script_id, 14};
         }},
        {"a ped of another population", [this] { partner_ped().population = 7; }},
        {"the partner busy", [this] { partner_ped().busy = true; }},
        {"the player on the move", [this] { world.entities.player().moving = true; }},
        {"the partner in the chair task", [this] { partner_ped().chair_task = true; }},
        {"the player's first test with 0",
         [this] { world.entities.player().first_test_zero = true; }},
        {"the partner in another room", [this] { partner_ped().position.y -= 6; }},
        {"the player switching", [this] { world.entities.player_switching = true; }},
        {"the player outdoors",
         [this] {
             stand_at({15, 15, 1});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const sim::Entity player = world.entities.player();
        const sim::Entity ped = partner_ped();
        const sim::Entity story_before = story();
        const uint32_t partner_character = world.inventories.partner;
        c.change();
        wait(10);
        EXPECT_EQ(walks(), 0u);
        world.entities.player() = player;
        partner_ped() = ped;
        world.entities.player_switching = false;
        world.inventories.partner = partner_character;
        story() = story_before;
    }
    wait(8.5);
    EXPECT_EQ(walks(), 1u) << "the pair as it was visits";
}

}  // namespace
