// The sale of the current home and the checks around the open editor: the sale from the lot
// through the settings page's confirmation (the credit, its notice and log line, the layout
// emptied, the registry rebuilt, the signs refreshed, its doors given back, and no Saved notice
// after it), the credit rounded down from a product beyond 32 bits, each refusal with nothing
// changed, and the entrance distance of a home without a lot.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <mutex>

#include "catalogue/catalogue.hpp"
#include "home/home_editor.hpp"
#include "layouts/home_registry.hpp"
#include "lib/activity_board.hpp"
#include "lib/writer.hpp"
#include "lots/lots_table.hpp"
#include "settings/settings.hpp"
#include "support/held_lock.hpp"
#include "support/unit/home_state_world.hpp"
#include "support/unit/queued_notices.hpp"

namespace {

using marrowick::EditorAction;
using marrowick::HomeState;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
namespace action = marrowick::editor_action;
namespace confirmation = marrowick::confirmation;

const std::vector<EditorAction> kSell{EditorAction{action::kToggleSettings},
                                      EditorAction{action::kOpenConfirmation, confirmation::kSell},
                                      EditorAction{action::kConfirm, confirmation::kSell}};

class HomeEditor : public testing_support::HomeStateTest {
protected:
    std::string owned_text() {
        return testing_support::read_text(save.file("marrowick-owned.tsv"));
    }
    // sell_home in a tick: its refusal, or nothing when the sale went to the writer.
    std::string hand_over_sale() {
        std::string answer;
        in_tick([&] {
            EXPECT_TRUE(marrowick::with_home_state([&](HomeState& state) {
                marrowick::Status sold = marrowick::sell_home(state);
                answer = sold ? "" : sold.error();
            }));
        });
        return answer;
    }
    // The sale handed to the writer in the tick before: its end, at the first tick after the
    // writer's answer.
    void finish_sale() {
        EXPECT_TRUE(marrowick::is_home_sale_under_way());
        marrowick::wait_for_writer();
        tick();
        EXPECT_FALSE(marrowick::is_home_sale_under_way());
    }
    // sell_home in a tick, as the session's outcome runs it, and the sale's end: "sold", the
    // refusal, or the failed change as the editor's status shows it.
    std::string sell() {
        const std::string answer = hand_over_sale();
        if (!answer.empty()) return answer;
        finish_sale();
        return is_open() ? status() : "sold";
    }
};

TEST_F(HomeEditor, AHomeSoldFromItsLotIsCreditedAndPutBackOnSale) {
    start();
    stand_at(kEntrance);
    tick();
    press();
    ASSERT_TRUE(is_open());
    queue({EditorAction{action::kToggleSettings}, EditorAction{action::kLockDoors}});
    tick();
    ASSERT_TRUE(wait_until_saved());
    ASSERT_EQ(marrowick::read_home_registry()->size(), 1u);
    (void)marrowick::take_properties_changed();

    // The settings page is open already.
    queue({kSell.begin() + 1, kSell.end()});
    tick();
    finish_sale();
    EXPECT_FALSE(is_open());
    EXPECT_FALSE(marrowick::is_home_editor_open());
    EXPECT_THAT(owned_text(), HasSubstr("# retired\t"));
    EXPECT_THAT(owned_text(), HasSubstr("# credit\t385000\n"));
    EXPECT_THAT(testing_support::queued_notice_lines(),
                Contains("Sold 1a2b0001: Home / $385,000 added to your Marrowick credit."));
    EXPECT_THAT(home_lines(), Contains("home: sold 1a2b0001, credit 385000"));
    EXPECT_THAT(doors_given_back(), ElementsAre(kHome)) << "its doors are the game's again";
    EXPECT_TRUE(look<bool>([](const HomeState& state) {
        return !state.visit && !state.lot_presence.present && !state.scanned_place &&
               state.store->layouts.empty();
    }));
    EXPECT_THAT(*marrowick::read_home_registry(), IsEmpty());
    EXPECT_TRUE(marrowick::take_properties_changed()) << "the signs are rebuilt";

    ASSERT_TRUE(wait_until_saved());
    EXPECT_THAT(testing_support::read_text(save.file("marrowick-layout.tsv")),
                Not(HasSubstr("1a2b0001")));
    EXPECT_THAT(testing_support::queued_notice_lines(), Not(Contains(HasSubstr("Saved"))))
        << "the sold home's changes are no longer saved for the player";
}

// The owned file's change is the writer's: while the writer has not answered, the home is as it
// was, the home tick acts on nothing else (an action queued, the player walking in), and a
// second sale is refused; the sale ends at the tick after the answer.
TEST_F(HomeEditor, WhileTheWriterHasTheSaleTheHalfSoldHomeStaysAsItWas) {
    start();
    stand_at(kEntrance);
    tick();
    press();
    ASSERT_TRUE(is_open());
    const std::string before = owned_text();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    (void)marrowick::hand_to_writer([released] {
        released.wait();
        return marrowick::Status{};
    });

    queue(kSell);
    tick();
    EXPECT_TRUE(marrowick::is_home_sale_under_way());
    queue({EditorAction{action::kClose}});
    stand_at(kRoom);
    tick();
    tick();
    EXPECT_TRUE(is_open()) << "the queued close and the walk in wait for the sale";
    EXPECT_EQ(hand_over_sale(), "Finish the current activity first");
    EXPECT_EQ(owned_text(), before) << "the script thread does not write the owned file";
    EXPECT_THAT(doors_given_back(), IsEmpty());
    EXPECT_THAT(testing_support::queued_notice_lines(), Not(Contains(HasSubstr("Sold"))));
    EXPECT_TRUE(look<bool>([](const HomeState& state) { return state.visit.has_value(); }));

    release.set_value();
    finish_sale();
    EXPECT_FALSE(is_open());
    EXPECT_THAT(home_lines(), Contains("home: sold 1a2b0001, credit 385000"));
    EXPECT_THAT(doors_given_back(), ElementsAre(kHome));
    const std::string after = owned_text();
    EXPECT_EQ(after.find("# retired\t"), after.rfind("# retired\t")) << "sold once";
    EXPECT_THAT(after, HasSubstr("# credit\t385000\n"));
}

TEST_F(HomeEditor, TheCreditIsThePriceTimesThePercentageRoundedDown) {
    save.write("marrowick-owned.tsv",
               "# marrowick owned 1: time, key, price, name\n"
               "1767225600\t1a2b0001\t4000000001\tHome\n");
    marrowick::Settings settings = marrowick::make_default_settings();
    settings.sale_credit_percent = 99;
    marrowick::replace_settings(settings);
    start();
    stand_at(kEntrance);
    tick();
    press();
    queue(kSell);
    tick();
    finish_sale();
    EXPECT_THAT(home_lines(), Contains("home: sold 1a2b0001, credit 3960000000"));
    EXPECT_THAT(testing_support::queued_notice_lines(),
                Contains("Sold 1a2b0001: Home / $3,960,000,000 added to your Marrowick credit."));
    EXPECT_THAT(owned_text(), HasSubstr("# credit\t3960000000\n"));
}

TEST_F(HomeEditor, EachRefusalOfTheSaleChangesNothing) {
    start();
    tick();
    const std::string before = owned_text();
    EXPECT_EQ(sell(), "No home selected");

    stand_at(kRoom);
    tick();
    press();
    ASSERT_TRUE(is_open());
    EXPECT_EQ(sell(), "Step outside to sell");
    queue({EditorAction{action::kClose}});
    tick();
    tick();

    stand_at(kEntrance);
    tick();
    press();
    ASSERT_TRUE(is_open());
    EXPECT_TRUE(marrowick::with_home_state(
        [](HomeState& state) { state.store->status = marrowick::LayoutSaveStatus::Saving; }));
    EXPECT_EQ(sell(), "Wait until your layout is saved");
    EXPECT_TRUE(marrowick::with_home_state(
        [](HomeState& state) { state.store->status = marrowick::LayoutSaveStatus::Saved; }));

    std::ofstream(save.file("marrowick-ledger.tsv"), std::ios::app)
        << fmt::format("1\t{}\t1a2b0001\t00000000\t385000\t1100\tasked to pay\t\n", save.path());
    EXPECT_EQ(sell(), "Review the unfinished payment before selling");
    std::ofstream(save.file("marrowick-ledger.tsv"), std::ios::app)
        << fmt::format("2\t{}\t1a2b0001\t00000000\t385000\t1100\tnot paid\t\n", save.path());

    {
        testing_support::LockHeldElsewhere other_game(save.file("marrowick-owned.lock"));
        ASSERT_TRUE(other_game.held());
        EXPECT_THAT(sell(), HasSubstr("is being written by another game"));
    }
    EXPECT_TRUE(is_open()) << "a sale that failed leaves the editor open";
    EXPECT_EQ(owned_text(), before);
    EXPECT_THAT(doors_given_back(), IsEmpty());
    EXPECT_TRUE(look<bool>([](const HomeState& state) { return state.visit.has_value(); }));
}

TEST_F(HomeEditor, AGarageIsNotSoldHere) {
    constexpr uint32_t kGarage = 0x1a2b0003;
    constexpr uint32_t kItem = 0x242f09fb;
    constexpr marrowick::Vector3 kGarageRoom{-50, -50, 0};
    marrowick::install_property_table(
        {{"Home", kPrice, marrowick::PropertySource::Home, 0, kHome, 0, kEntrance.x, kEntrance.y,
          kEntrance.z},
         {"Garage", 95000, marrowick::PropertySource::Garage, 4, kGarage, kItem, -50, -44, 0}});
    {
        marrowick::LotsTable& lots = marrowick::lots_table();
        std::unique_lock lock(lots.lock);
        lots.rows.push_back({kGarage, marrowick::LotRowKind::Room, false, kGarageRoom});
    }
    const uint32_t garage = game.game->interiors.add(sim::PoolInterior{});
    world.interiors.push_back({{-55, -55, -3}, {-45, -45, 6}, garage});
    world.inventories.inventory_of = {{sim::kFirstProtagonist, 0x51a0},
                                      {sim::kSecondProtagonist, 0x52a0}};
    world.inventories.add(0x51a0, {sim::make_guid(50), kItem, 0, {}, 0, 1});
    start();
    stand_at(kGarageRoom);
    tick();
    press();
    ASSERT_TRUE(is_open());
    EXPECT_EQ(sell(), "Only homes can be sold here");
}

TEST_F(HomeEditor, OutsideAHomeWithoutALotThePlayerStaysWithinTheEntranceDistance) {
    start();
    stand_at(kBungalowEntrance);
    tick();
    press();
    ASSERT_TRUE(is_open());
    stand_at({kBungalowEntrance.x + 5.9f, kBungalowEntrance.y, 0});
    tick();
    EXPECT_TRUE(is_open()) << "5.9 m away";
    stand_at({kBungalowEntrance.x + 6.1f, kBungalowEntrance.y, 0});
    tick();
    EXPECT_FALSE(is_open());
    EXPECT_THAT(home_lines(), Contains("home: Left the property"));
}

}  // namespace
