// The activity board: each owner's word answers its own predicates and no other activity's, the
// words that carry more than a flag keep it whole, the directory's choice counts for its 4 s by
// the program's clock, and the checks that refuse while another activity is under way give the
// first of their own activities with their own words.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

#include "lib/activity_board.hpp"
#include "lib/clock.hpp"
#include "support/fake_clock.hpp"

namespace {

using marrowick::Activity;
using marrowick::kActivityCount;

std::vector<Activity> activities_under_way() {
    std::vector<Activity> found;
    for (size_t at = 0; at < kActivityCount; ++at) {
        if (marrowick::is_under_way(static_cast<Activity>(at)))
            found.push_back(static_cast<Activity>(at));
    }
    return found;
}

TEST(ActivityBoard, EachOwnerPublishesItsOwnActivityAndNoOther) {
    testing_support::FakeClock clock;
    struct Case {
        Activity activity;
        std::function<void(bool)> publish;
        // The named predicate that the other features ask.
        std::function<bool()> asked;
    };
    // Words whose low byte is 0 count: a reader that looks at one byte misses them.
    const Case cases[] = {
        {Activity::FixtureActivity, marrowick::publish_fixture_activity,
         marrowick::is_fixture_action_under_way},
        {Activity::Workout, [](bool on) { marrowick::publish_workout(on ? 0x1000000 : 0); },
         marrowick::is_gym_in_use},
        {Activity::Landing, marrowick::publish_landing, marrowick::is_landing_under_way},
        {Activity::Trip, marrowick::publish_trip, marrowick::is_trip_under_way},
        {Activity::ReturnHome, marrowick::publish_return_home, marrowick::is_return_home_under_way},
        {Activity::Styling,
         [](bool on) {
             marrowick::publish_styling(on ? std::optional<uint32_t>(0) : std::nullopt);
         },
         marrowick::is_styling_pending},
        {Activity::YardMove, marrowick::publish_yard_move, marrowick::is_yard_edit_under_way},
        {Activity::OutsideEdit, marrowick::publish_outside_edit,
         marrowick::is_outside_edit_under_way},
        {Activity::Purchase,
         [](bool on) {
             marrowick::publish_purchase(
                 on ? marrowick::PurchasePhase::Paying : marrowick::PurchasePhase::None, 0);
         },
         marrowick::is_purchase_under_way},
        {Activity::HomeEditor, marrowick::publish_home_editor, marrowick::is_home_editor_open},
        {Activity::PartnerWalk, marrowick::publish_partner_walk, marrowick::is_partner_walking},
        {Activity::Creation, marrowick::publish_creation_busy,
         [] { return marrowick::is_under_way(Activity::Creation); }},
        {Activity::DirectoryChoice,
         [](bool on) {
             marrowick::publish_directory_selection(on ? marrowick::program_millis() + 4000 : 0);
         },
         marrowick::is_directory_selected_recently},
        {Activity::HomeSale, marrowick::publish_home_sale, marrowick::is_home_sale_under_way},
    };
    ASSERT_EQ(std::size(cases), kActivityCount);
    EXPECT_THAT(activities_under_way(), ::testing::IsEmpty()) << "all idle at the start";
    for (const Case& c : cases) {
        SCOPED_TRACE(marrowick::activity_name(c.activity));
        c.publish(true);
        EXPECT_THAT(activities_under_way(), ::testing::ElementsAre(c.activity));
        EXPECT_TRUE(c.asked());
        c.publish(false);
        EXPECT_THAT(activities_under_way(), ::testing::IsEmpty());
        EXPECT_FALSE(c.asked());
    }

    // An outside edit is a yard edit too; a yard move is no outside edit.
    marrowick::publish_outside_edit(true);
    EXPECT_TRUE(marrowick::is_yard_edit_under_way());
    marrowick::publish_outside_edit(false);
    marrowick::publish_yard_move(true);
    EXPECT_FALSE(marrowick::is_outside_edit_under_way());
}

TEST(ActivityBoard, ThePurchaseStylingAndWorkoutWordsKeepWhatTheyCarry) {
    using marrowick::PurchasePhase;
    struct Case {
        PurchasePhase phase;
        uint32_t key;
        std::optional<uint32_t> answered;
    };
    const Case cases[] = {
        {PurchasePhase::Paying, 0x1a2b0000, 0x1a2b0000},
        {PurchasePhase::WaitingForItem, 0xffffffff, 0xffffffff},
        {PurchasePhase::Paying, 0, 0},
        {PurchasePhase::None, 0x1a2b0001, std::nullopt},
    };
    for (const Case& c : cases) {
        marrowick::publish_purchase(c.phase, c.key);
        EXPECT_EQ(marrowick::purchase_under_way_key(), c.answered) << std::hex << c.key;
        EXPECT_EQ(marrowick::is_purchase_under_way(), c.answered.has_value()) << std::hex << c.key;
    }

    marrowick::publish_styling(0xfdbe4eb2);
    EXPECT_EQ(marrowick::styling_pending_place(), 0xfdbe4eb2u);
    marrowick::publish_styling(std::nullopt);
    EXPECT_EQ(marrowick::styling_pending_place(), std::nullopt);

    marrowick::publish_workout(0xffffffff);
    EXPECT_EQ(marrowick::workout_thread(), 0xffffffffu);
    marrowick::publish_workout(0x100);
    EXPECT_EQ(marrowick::workout_thread(), 0x100u);
}

TEST(ActivityBoard, ADirectoryChoiceCountsUntilItsMomentByTheProgramsClock) {
    testing_support::FakeClock clock;
    clock.advance(std::chrono::seconds(2));
    EXPECT_FALSE(marrowick::is_directory_selected_recently()) << "no choice yet";
    const uint64_t until = marrowick::program_millis() + 4000;
    marrowick::publish_directory_selection(until);
    EXPECT_EQ(marrowick::directory_selected_until(), until);
    clock.advance(std::chrono::milliseconds(3999));
    EXPECT_TRUE(marrowick::is_directory_selected_recently());
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(marrowick::is_directory_selected_recently()) << "its moment is reached";
    EXPECT_FALSE(marrowick::is_under_way(Activity::DirectoryChoice));
}

TEST(ActivityBoard, AChecksRefusalIsTheFirstOfItsOwnActivitiesWithItsOwnWords) {
    struct Expected {
        const marrowick::BusyCheck* check;
        std::optional<Activity> activity;
    };
    const auto expect = [](std::initializer_list<Expected> all) {
        for (const Expected& e : all) {
            const auto reason = marrowick::busy_reason(*e.check);
            SCOPED_TRACE(e.check->text);
            ASSERT_EQ(reason.has_value(), e.activity.has_value());
            if (!reason) continue;
            EXPECT_EQ(reason->activity, *e.activity);
            EXPECT_EQ(reason->text, e.check->text);
        }
    };
    // Only activities that none of the three checks asks about, one of which holds the player.
    marrowick::publish_home_editor(true);
    marrowick::publish_creation_busy(true);
    marrowick::publish_partner_walk(true);
    expect({{&marrowick::kFreeRoamBusy, std::nullopt},
            {&marrowick::kQuickWarpBusy, std::nullopt},
            {&marrowick::kYardPlayerBusy, std::nullopt}});
    EXPECT_TRUE(marrowick::is_player_held());
    marrowick::publish_home_editor(false);
    EXPECT_FALSE(marrowick::is_player_held()) << "a creation or the partner's walk holds no one";

    // A purchase and a landing: the landing comes first where a check asks about both.
    marrowick::publish_purchase(marrowick::PurchasePhase::Paying, 1);
    marrowick::publish_landing(true);
    expect({{&marrowick::kFreeRoamBusy, Activity::Landing},
            {&marrowick::kQuickWarpBusy, Activity::Purchase},
            {&marrowick::kYardPlayerBusy, Activity::Landing}});
    marrowick::publish_purchase(marrowick::PurchasePhase::None, 0);
    marrowick::publish_landing(false);

    // A home's sale holds back the editor's and the pets' free-roam check only.
    marrowick::publish_home_sale(true);
    expect({{&marrowick::kFreeRoamBusy, Activity::HomeSale},
            {&marrowick::kQuickWarpBusy, std::nullopt},
            {&marrowick::kYardPlayerBusy, std::nullopt}});
}

}  // namespace
